/*
 * Turns found session headers and the format settings into what the calendar grid shows, and works
 * out the grid's dates and pixel sizes. Free functions do the arithmetic: CalendarFirstDate and
 * CellDate place each day, IncMonth steps the shown month, and the width and height functions
 * share out the client area. CalendarModel holds the found entries, the shown date, the week count
 * and the legend. Its text methods go from a cell to its date, from that date to the matching
 * entries through ItemsOfDay, and from those entries to described lines. dayMonth_ is derived from
 * the settings and is updated only through SetFormatSettings.
 */
#include "windows/files/calendar_logic.h"

#include <algorithm>
#include <numeric>
#include <cmath>

#include "core/qdUtils.h"
#include "core/untFiles.h"
#include "platform/cp1252.h"

namespace pelm {

namespace {

// Blanks and control characters off both ends.
std::string Trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
    return std::string(text.substr(begin, end - begin));
}

std::string Replaced(std::string text, std::string_view from, std::string_view to) {
    // An empty from would be found at every position, so the text comes back unchanged.
    if (from.empty()) return text;
    // The next search starts after the inserted text, so a replacement that contains from, such as
    // a blank for a blank, is never matched again.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// The whole day a recording date falls on.
double DayOf(TDateTime value) { return std::isfinite(value) ? std::trunc(value) : 0.0; }

// Gives 0 when the date cannot be decoded, and MonthName turns 0 into an empty name.
int MonthOf(TDateTime date) {
    int y = 0, m = 0, d = 0;
    return DecodeDate(date, y, m, d) ? m : 0;
}

std::string MonthName(const FormatSettings& settings, int month) {
    return month >= 1 && month <= 12 ? settings.LongMonthNames[static_cast<std::size_t>(month - 1)] : std::string();
}

}  // namespace

// Builds the TVtgHeader that DescribeHeader takes, using the stored bytes unchanged; only the
// first 255 bytes of the path are kept.
TVtgHeader CalendarEntry::Header() const {
    TVtgHeader h{};
    h.FileName.setBytes(std::string_view(path).substr(0, 255));
    h.Date = date;
    h.Title.setBytes(title);
    h.Name.setBytes(name);
    h.Description.setBytes(description);
    h.Type.setBytes(type);
    h.Event.setBytes(event);
    h.Note.setBytes(note);
    return h;
}

CalendarEntry MakeCalendarEntry(const TVtgHeader& header, const std::string& path) {
    CalendarEntry e;
    e.path = path;
    e.date = header.Date;
    e.title = header.Title.bytes();
    e.name = header.Name.bytes();
    e.description = header.Description.bytes();
    e.type = header.Type.bytes();
    e.event = header.Event.bytes();
    e.note = header.Note.bytes();
    return e;
}

bool ReadCalendarEntry(const std::string& path, CalendarEntry& entry, bool regularFile) {
    TVtgHeader header{};
    std::uint32_t version = 0;
    const bool ok = regularFile ? ReadRegularFileHeader(path, header, version, false)
                                : ReadFileHeader(path, header, version, false);
    // path may be the entry's own (a re-read in place).
    CalendarEntry read = ok ? MakeCalendarEntry(header, path) : CalendarEntry{};
    // A failed read still records the path, so the entry left behind names its file, with date 0
    // and empty texts.
    if (!ok) read.path = path;
    // entry is assigned only here, after path has been copied into read, so path may refer to
    // entry.path.
    entry = std::move(read);
    return ok;
}

std::string DayMonthFormat(const FormatSettings& settings) {
    std::string format;
    // Dropping the year letters leaves the separators that stood next to them; the steps below
    // trim those away.
    for (char c : settings.ShortDateFormat) {
        if (c != 'y' && c != 'Y') format += c;
    }
    // Without a separator in the settings, "/" is used, so the last step never replaces blanks
    // with an empty string.
    const std::string separator = settings.DateSeparator.empty() ? "/" : settings.DateSeparator;
    // Example with "dd-MM-yyyy" and separator "-": without the years this is "dd-MM-", the
    // separators become blanks to give "dd MM ", trimming gives "dd MM", and the blanks turn back
    // into "-" to give "dd-MM". With "yyyy/MM/dd" and separator "." the result is "MM.dd".
    format = Replaced(Replaced(format, separator, " "), "/", " ");
    // Any blank in the original format also ends up as the separator.
    return Replaced(Trimmed(format), " ", separator);
}

TDateTime CalendarFirstDate(TDateTime shown, int weeks) {
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(shown, y, m, d)) return 0;
    const TDateTime first = EncodeDate(y, m, 1);
    const int weekday = DayOfWeekIndex(first);  // 1 Monday .. 7 Sunday
    // A month starting on a Wednesday (weekday 3) starts the grid two days earlier, on the Monday.
    // A month starting on a Monday starts it seven days earlier, so row 1 is the week before the
    // month.
    const TDateTime start = weekday == 1 ? first - 7 : first - (weekday - 1);
    // Six weeks is the base. weeks 10 moves the start 14 days earlier, weeks 5 leaves it
    // unchanged, and weeks 4 gives (-2)/2 = -1, which moves it 7 days later.
    return start - ((weeks - 6) / 2) * 7;
}

TDateTime IncMonth(TDateTime date, int months) {
    DateTimeParts p;
    if (!DecodeDateTime(date, p)) return date;
    // Counting months from year 0 lets the step carry into the year in both directions: 15 Jan
    // 2024 minus 1 month gives the total 2024 * 12 - 1, which is year 2023, month 12.
    const int total = p.year * 12 + (p.month - 1) + months;
    const int year = total / 12;
    const int month = total % 12 + 1;
    TDateTime result = 0;
    // 31 Jan 2024 plus 1 month gives 29 Feb 2024, the day cut to the month's length. A date that
    // cannot be encoded comes back unchanged.
    if (!TryEncodeDate(year, month, std::min(p.day, DaysInMonth(year, month)), result)) return date;
    return result + TimeOf(date);
}

std::array<int, kCalendarColumns> CalendarColumnWidths(int clientWidth, int weekColumnWidth) {
    std::array<int, kCalendarColumns> widths{};
    widths[0] = weekColumnWidth;
    // Subtracting nine, one more than the eight grid lines, means column 7 gets at least w + 1.
    // Example: clientWidth 800 and weekColumnWidth 60 give w = 731 / 7 = 104 and column 7 = 800 -
    // 60 - 624 - 8 = 108, and 60 + 624 + 108 + 8 = 800.
    const int w = (clientWidth - weekColumnWidth - 9) / 7;
    for (int c = 1; c <= 6; ++c) widths[static_cast<std::size_t>(c)] = w;
    widths[7] = clientWidth - weekColumnWidth - 6 * w - 8;
    return widths;
}

std::vector<int> CalendarRowHeights(int clientHeight, int dayRowHeight, int rowCount) {
    // At least one row is made, so heights[0] exists even when rowCount is 0 or negative.
    std::vector<int> heights(static_cast<std::size_t>(std::max(rowCount, 1)), 0);
    heights[0] = dayRowHeight;
    if (rowCount < 2) return heights;
    // Example: clientHeight 600, dayRowHeight 20 and rowCount 7 give h = 572 / 6 = 95. Rows 1 to 5
    // get 95 and the last row gets 600 - 20 - 475 - 6 = 99, which with the six grid lines adds up
    // to 600.
    const int h = (clientHeight - dayRowHeight - 2 - (rowCount - 1)) / (rowCount - 1);
    for (int r = 1; r < rowCount - 1; ++r) heights[static_cast<std::size_t>(r)] = h;
    heights[static_cast<std::size_t>(rowCount - 1)] = clientHeight - dayRowHeight - (rowCount - 2) * h - (rowCount - 1);
    return heights;
}

std::vector<int> CalendarRowHeights(int clientHeight, int dayRowHeight, int rowCount, int minWeekRow) {
    std::vector<int> heights = CalendarRowHeights(clientHeight, dayRowHeight, rowCount);
    // The rowCount test must come first: with a single row the week range is empty and min_element
    // would return the end.
    if (rowCount < 2 || *std::min_element(heights.begin() + 1, heights.end()) >= minWeekRow) return heights;
    std::fill(heights.begin() + 1, heights.end(), minWeekRow);
    // What is left below rows that just fit goes to the last one, as it does above.
    const int total = std::accumulate(heights.begin(), heights.end(), rowCount - 1);
    // The last row grows only when the minimum rows and the lines leave room; otherwise the rows
    // together exceed clientHeight.
    heights.back() += std::max(0, clientHeight - total);
    return heights;
}

// ---- CalendarModel ---------------------------------------------------------------------

CalendarModel::CalendarModel(const FormatSettings& settings) { SetFormatSettings(settings); }

void CalendarModel::SetFormatSettings(const FormatSettings& settings) {
    settings_ = settings;
    // settings_ is private and assigned only here, including from the constructor, so dayMonth_
    // always matches it.
    dayMonth_ = DayMonthFormat(settings_);
}

// Example: row 2, column 3 is FirstDate() + 9, the Wednesday of the second week.
TDateTime CalendarModel::CellDate(int col, int row) const { return FirstDate() + (col - 1) + 7 * (row - 1); }

std::string CalendarModel::CornerText() const { return DateShown() ? "wk" : "wk : date"; }

std::string CalendarModel::WeekColumnSample() const {
    if (DateShown()) return "52";
    // The sample pairs week 52 with a date whose day and month both have two digits.
    return Format("%d : %s", {52, FormatDateTime(dayMonth_, EncodeDate(1972, 12, 23), settings_)});
}

std::string CalendarModel::DayName(int col) const {
    // Row 1, column 1 is a Monday, so column 1 names Monday; LongDayNames is indexed from Sunday,
    // which matches DayOfWeek's numbering.
    const int day = DayOfWeek(CellDate(col, 1));  // 1 Sunday .. 7 Saturday
    return day >= 1 ? settings_.LongDayNames[static_cast<std::size_t>(day - 1)] : std::string();
}

std::string CalendarModel::WeekText(int row) const {
    const TDateTime monday = CellDate(1, row);
    std::uint16_t week = 0;
    std::uint16_t year = 0;
    // The week is that of the row's Monday; the year that WeekOfYear gives back is not used.
    WeekOfYear(monday, week, year);
    if (DateShown()) return std::to_string(week);
    return Format("%d : %s", {static_cast<int>(week), FormatDateTime(dayMonth_, monday, settings_)});
}

std::string CalendarModel::CellText(int col, int row) const {
    const TDateTime date = CellDate(col, row);
    const std::string text = DayText(date);
    if (!DateShown()) return text;
    // Example: "23-12", three blanks, then the described sessions; a day without sessions still
    // shows the date and the blanks.
    return FormatDateTime(dayMonth_, date, settings_) + "   " + text;
}

std::string CalendarModel::GridText(int col, int row) const {
    if (col == 0 && row == 0) return CornerText();
    if (row == 0) return DayName(col);
    if (col == 0) return WeekText(row);
    return CellText(col, row);
}

std::string CalendarModel::MonthCaption() const {
    int y = 0, m = 0, d = 0;
    if (!DecodeDate(ShownDate, y, m, d)) return {};
    return Format("%s %d", {MonthName(settings_, m), y});
}

std::string CalendarModel::PreviousMonthName() const { return MonthName(settings_, MonthOf(IncMonth(ShownDate, -1))); }

std::string CalendarModel::NextMonthName() const { return MonthName(settings_, MonthOf(IncMonth(ShownDate, 1))); }

bool CalendarModel::InShownMonth(TDateTime date) const {
    int y1 = 0, m1 = 0, d1 = 0, y2 = 0, m2 = 0, d2 = 0;
    // Year and month must both match; a date on either side that cannot be decoded gives false.
    return DecodeDate(ShownDate, y1, m1, d1) && DecodeDate(date, y2, m2, d2) && y1 == y2 && m1 == m2;
}

std::vector<int> CalendarModel::ItemsOfDay(TDateTime date) const {
    const double day = DayOf(date);
    std::vector<int> items;
    for (std::size_t i = 0; i < Found.size(); ++i) {
        // Dates are compared by whole day, so sessions at any time of that day match. Each call
        // scans the whole of Found.
        if (DayOf(Found[i].date) == day) items.push_back(static_cast<int>(i));
    }
    std::stable_sort(items.begin(), items.end(), [this](int a, int b) {
        return Found[static_cast<std::size_t>(a)].date < Found[static_cast<std::size_t>(b)].date;
    });
    return items;
}

std::string CalendarModel::DayText(TDateTime date) const {
    // The date bit is cleared because CellText puts the date in front of these descriptions.
    const auto parts = static_cast<std::uint8_t>(Legend & ~kCalendarLegendDate);
    std::string text;
    for (int index : ItemsOfDay(date)) {
        // Sessions are separated by CR LF; Trimmed then removes the blanks and line breaks left at
        // either end.
        if (!text.empty()) text += "\r\n";
        text += DescribeHeader(Found[static_cast<std::size_t>(index)].Header(), parts, false, settings_);
    }
    return Trimmed(text);
}

std::string CalendarModel::SessionLine(int index) const {
    // An index outside Found gives an empty line.
    if (index < 0 || static_cast<std::size_t>(index) >= Found.size()) return {};
    const CalendarEntry& e = Found[static_cast<std::size_t>(index)];
    std::string line = FormatDateTime(settings_.LongTimeFormat, e.date, settings_) + " ";
    // The header texts are Windows-1252 bytes and become UTF-8 here. Example: a session with only
    // a title and a name gives "14:05:00 Run; Ann; ; ; ; ;", since the trim removes only the final
    // blank.
    for (const std::string* field : {&e.title, &e.name, &e.description, &e.type, &e.event, &e.note}) {
        line += Cp1252ToUtf8(*field);
        line += "; ";
    }
    return Trimmed(line);
}

std::vector<std::string> CalendarModel::DayList(TDateTime date) const {
    std::vector<std::string> lines;
    for (int index : ItemsOfDay(date)) lines.push_back(SessionLine(index));
    // A day without sessions gets the placeholder, so the list always has at least one line.
    if (lines.empty()) lines.emplace_back("... none ...");
    return lines;
}

std::string CalendarModel::DayLabel(TDateTime date) const {
    return Format("%d training session(s) for %s", {static_cast<int>(ItemsOfDay(date).size()),
                                                    FormatDateTime(settings_.LongDateFormat, date, settings_)});
}

std::string CalendarModel::FoundLabel(const std::string& folder) const {
    return Format("%d file(s) in \"%s\" and below", {static_cast<int>(Found.size()), folder});
}

void CalendarModel::Remove(int index) {
    // An index outside Found changes nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= Found.size()) return;
    Found.erase(Found.begin() + index);
    // CopiedEntry keeps naming the same session: with CopiedEntry 5, removing index 2 makes it 4,
    // removing index 5 clears it, and removing index 7 leaves it alone.
    if (CopiedEntry == index) {
        CopiedEntry = -1;
    } else if (CopiedEntry > index) {
        --CopiedEntry;
    }
}

void CalendarModel::Replace(std::vector<CalendarEntry> found) {
    Found = std::move(found);
    // Indexes into the old list mean nothing in the new one, so the copied entry is cleared.
    CopiedEntry = -1;
}

std::vector<int> CalendarModel::VisibleEntries() const {
    const TDateTime first = FirstDate();
    // The bounds compare full date-times, from midnight of the first cell to midnight 7 * Weeks
    // days later, which is the start of the day after the last cell.
    const TDateTime last = first + 7.0 * Weeks;
    std::vector<int> items;
    for (std::size_t i = 0; i < Found.size(); ++i) {
        const TDateTime date = Found[i].date;
        if (date >= first && date <= last) items.push_back(static_cast<int>(i));
    }
    return items;
}

}  // namespace pelm
