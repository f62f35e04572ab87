#pragma once
// What the calendar window shows, without a screen: the week grid around a shown date,
// the sessions of a day, the texts of the cells, lists and labels, and how the grid's
// columns and rows share the client area. The window binds these to its widgets.
//
// The grid has 8 columns (0: the week, 1..7: Monday to Sunday) and weeks + 1 rows
// (row 0: the day names).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/untTypes.h"
#include "platform/datetime.h"
#include "platform/format.h"

namespace pelm {

// One session file found by the search: what the calendar shows of its header. path holds
// the file's own bytes (the name may not be UTF-8); the texts are the header's own bytes
// (Windows-1252). Kept this small, rather than as whole headers, because a data folder
// may hold many thousands of sessions.
struct CalendarEntry {
    std::string path;
    TDateTime date = 0;  // of the recording; 0 for a file that could not be read
    std::string title;
    std::string name;
    std::string description;
    std::string type;
    std::string event;
    std::string note;

    // A header holding these fields, the path as its file name.
    TVtgHeader Header() const;
};

CalendarEntry MakeCalendarEntry(const TVtgHeader& header, const std::string& path);

// The header of path, read as the calendar reads it (no messages); false when it cannot
// be read, and then the entry is empty but for its path. regularFile: the caller has just
// found path to be a regular file (a folder walk), so it is not looked at again first.
bool ReadCalendarEntry(const std::string& path, CalendarEntry& entry, bool regularFile = false);

// Bit 0 of the legend: the date is shown in the cells and not in the week column.
inline constexpr std::uint8_t kCalendarLegendDate = 1;
inline constexpr std::uint8_t kCalendarLegendDefault = 52;
inline constexpr int kCalendarColumns = 8;

// The short date format without its year: "dd-MM-yyyy" gives "dd-MM". The settings'
// date separator and "/" (which stands for it in a format) both separate the parts.
std::string DayMonthFormat(const FormatSettings& settings);

// The date of row 1, column 1 for a grid of weeks rows around shown: the Monday of the
// week of the month's first day (a week earlier when that day is a Monday), moved back by
// ((weeks - 6) / 2) weeks, the division truncating toward zero.
TDateTime CalendarFirstDate(TDateTime shown, int weeks);

// The same date months later (earlier for negative months), the day kept where the month
// allows, else its last day; the time of day kept.
TDateTime IncMonth(TDateTime date, int months);

// Column widths (index 0..7) that fill clientWidth exactly with one pixel of grid line
// after each column: columns 1..6 share evenly, column 7 takes the rest.
std::array<int, kCalendarColumns> CalendarColumnWidths(int clientWidth, int weekColumnWidth);
// Row heights (index 0..rowCount-1) that fill clientHeight exactly with one pixel of grid
// line between rows: the week rows share evenly, the last takes the rest.
std::vector<int> CalendarRowHeights(int clientHeight, int dayRowHeight, int rowCount);
// The same, but no week row lower than minWeekRow (a line of text): where they would be,
// every week row takes minWeekRow and the rows together outgrow clientHeight, to scroll.
std::vector<int> CalendarRowHeights(int clientHeight, int dayRowHeight, int rowCount, int minWeekRow);

class CalendarModel {
public:
    explicit CalendarModel(const FormatSettings& settings = CurrentFormatSettings());

    // ---- State ----
    std::vector<CalendarEntry> Found;
    // Index into Found of the session copied for pasting; -1 when none. Never past Found.
    int CopiedEntry = -1;
    TDateTime ShownDate = 0;
    int Weeks = 6;  // 4..26
    std::uint8_t Legend = kCalendarLegendDefault;

    void SetFormatSettings(const FormatSettings& settings);
    const FormatSettings& Settings() const { return settings_; }

    // ---- The grid ----
    int RowCount() const { return Weeks + 1; }
    TDateTime FirstDate() const { return CalendarFirstDate(ShownDate, Weeks); }
    // First date + (col - 1) + 7 * (row - 1).
    TDateTime CellDate(int col, int row) const;
    bool DateShown() const { return (Legend & kCalendarLegendDate) != 0; }
    // Cell (0, 0): "wk" or "wk : date".
    std::string CornerText() const;
    // The text the week column's width is measured on ("52" or "52 : 23-12").
    std::string WeekColumnSample() const;
    std::string DayName(int col) const;
    std::string WeekText(int row) const;
    // A day cell: its DayText, after the day-month date and three blanks when the date is
    // shown.
    std::string CellText(int col, int row) const;
    // Any cell: the corner, a day name, a week or a day.
    std::string GridText(int col, int row) const;
    // "%s %d": the shown month's long name and year; the long names of the months before
    // and after it.
    std::string MonthCaption() const;
    std::string PreviousMonthName() const;
    std::string NextMonthName() const;
    // True when date lies in the shown month.
    bool InShownMonth(TDateTime date) const;

    // ---- Sessions ----
    // Indexes into Found of the sessions recorded on date's day, by recording time; equal
    // times keep the search order.
    std::vector<int> ItemsOfDay(TDateTime date) const;
    // The described sessions of the day, one line each (the legend without the date).
    std::string DayText(TDateTime date) const;
    // The recording time, then title, name, description, type, event and note, each
    // followed by "; ", trimmed.
    std::string SessionLine(int index) const;
    // The list under the grid: a session line each, or "... none ...".
    std::vector<std::string> DayList(TDateTime date) const;
    // "%d training session(s) for %s" with the long date.
    std::string DayLabel(TDateTime date) const;
    // "%d file(s) in \"%s\" and below".
    std::string FoundLabel(const std::string& folder) const;

    // ---- Changes ----
    void Append(CalendarEntry entry) { Found.push_back(std::move(entry)); }
    // Takes the entry out; the copied entry follows it, or is cleared when it was this one.
    void Remove(int index);
    // A new search's results replace the found sessions; nothing is copied any more.
    void Replace(std::vector<CalendarEntry> found);
    // The entries whose recording date lies from the first date to 7 * weeks days later,
    // both included: those the grid shows.
    std::vector<int> VisibleEntries() const;

private:
    FormatSettings settings_;
    std::string dayMonth_;
};

}  // namespace pelm
