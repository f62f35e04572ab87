/*
 * Tests the calendar logic. They check how the grid is laid out: the first shown date taken from
 * the shown date and the week count, and column widths and row heights that fill the client area
 * with one pixel left for each grid line. They also check month steps, the texts built from
 * FormatSettings and the legend flags, the order of a day's sessions, and how the found list is
 * kept up when entries are removed or replaced. Settings, At and Session build the inputs, and
 * each test makes its own CalendarModel, so no state passes between tests.
 */
#include "windows/files/calendar_logic.h"

#include <gtest/gtest.h>

#include <numeric>

#include "core/untFiles.h"

namespace pelm {
namespace {

// Dutch-looking conventions with English names: "dd-MM-yyyy", 24-hour times.
FormatSettings Settings() {
    // Day and month names stay at the defaults, so the English texts expected below, such as
    // "Monday" and "September", come from FormatSettings::Default.
    FormatSettings s = FormatSettings::Default();
    s.DateSeparator = "-";
    s.ShortDateFormat = "dd-MM-yyyy";
    s.LongDateFormat = "dddd d mmmm yyyy";
    s.LongTimeFormat = "hh:nn:ss";
    return s;
}

// Whole days are the integer part of a TDateTime, so the tests step days by adding plain numbers
// such as 13 or 42.
TDateTime At(int y, int m, int d, int hour = 0, int minute = 0) { return EncodeDate(y, m, d) + EncodeTime(hour, minute, 0, 0); }

// Name, description and type are fixed to "Ann", "Steady" and "Row" so the legend texts below can
// be written out in full.
CalendarEntry Session(TDateTime date, const std::string& title, const std::string& path = "/data/x.vtg") {
    TVtgHeader h{};
    h.Date = date;
    h.Title.set(title);
    h.Name.set("Ann");
    h.Description.set("Steady");
    h.Type.set("Row");
    return MakeCalendarEntry(h, path);
}

TEST(CalendarGrid, TheFirstDateIsTheMondayBeforeTheMonthMovedByWholeWeeksForMoreOrFewerWeeks) {
    // 1 September 2025 is a Monday, 1 October 2025 a Wednesday.
    const struct {
        const char* name;
        TDateTime shown;
        int weeks;
        TDateTime first;
    } cases[] = {
        {"Monday first, 6 weeks: one week before", At(2025, 9, 17), 6, At(2025, 8, 25)},
        {"Monday first, 5 weeks: as 6", At(2025, 9, 1), 5, At(2025, 8, 25)},
        {"Monday first, 7 weeks: as 6", At(2025, 9, 30), 7, At(2025, 8, 25)},
        {"Monday first, 8 weeks: one more before", At(2025, 9, 17), 8, At(2025, 8, 18)},
        {"Monday first, 9 weeks: as 8", At(2025, 9, 17), 9, At(2025, 8, 18)},
        {"Monday first, 4 weeks: one week later", At(2025, 9, 17), 4, At(2025, 9, 1)},
        {"Wednesday first, 6 weeks: that week's Monday", At(2025, 10, 31), 6, At(2025, 9, 29)},
        {"Sunday first, 6 weeks: six days before", At(2026, 2, 1), 6, At(2026, 1, 26)},
        {"Wednesday first, 26 weeks: ten weeks before", At(2025, 10, 2), 26, At(2025, 9, 29) - 70},
    };
    // Each case goes through both the free function and the model. CellDate is 1-based, so cell
    // (7, 2) is the 14th cell, first + 13.
    for (const auto& c : cases) {
        EXPECT_EQ(CalendarFirstDate(c.shown, c.weeks), c.first) << c.name;
        CalendarModel model(Settings());
        model.ShownDate = c.shown;
        model.Weeks = c.weeks;
        EXPECT_EQ(model.CellDate(1, 1), c.first) << c.name;
        EXPECT_EQ(model.CellDate(7, 2), c.first + 13) << c.name;
        // Day names always run Monday to Sunday, whatever the first date is.
        EXPECT_EQ(model.DayName(1), "Monday") << c.name;
        EXPECT_EQ(model.DayName(7), "Sunday") << c.name;
    }
}

// "/" in a format means DateSeparator, and the year is dropped with the separator next to it, so
// "yyyy-MM-dd" gives "MM-dd".
TEST(CalendarGrid, TheDayMonthFormatIsTheShortDateFormatWithoutTheYear) {
    const struct {
        const char* shortDate;
        const char* separator;
        const char* dayMonth;
    } cases[] = {
        {"dd-MM-yyyy", "-", "dd-MM"},
        {"M/d/yyyy", "/", "M/d"},
        {"yyyy-MM-dd", "-", "MM-dd"},
        {"dd.MM.yy", ".", "dd.MM"},
        {"d/M/YYYY", "-", "d-M"},  // "/" stands for the separator in a format
    };
    for (const auto& c : cases) {
        FormatSettings s = Settings();
        s.ShortDateFormat = c.shortDate;
        s.DateSeparator = c.separator;
        EXPECT_EQ(DayMonthFormat(s), c.dayMonth) << c.shortDate;
    }
}

// Day columns get (width - weekColumn - 9) / 7, rounded down, and column 7 takes what is left of
// width - weekColumn - 8. For 500 and 41: 450 / 7 = 64, and the last column gets 451 - 6 * 64 =
// 67.
TEST(CalendarGrid, ColumnsAndRowsFillTheClientExactlyOnePixelPerGridLine) {
    const struct {
        int width;
        int weekColumn;
        int evenDay;  // columns 1..6
        int lastDay;  // column 7
    } columns[] = {
        {700, 60, 90, 92},  // 700 - 60 - 9 = 631 = 7 * 90 + 1
        {695, 60, 89, 93},  // 626 = 7 * 89 + 3
        {639, 0, 90, 91},   // 630 = 7 * 90: the last column still takes the ninth pixel
        {500, 41, 64, 67},
    };
    for (const auto& c : columns) {
        const auto widths = CalendarColumnWidths(c.width, c.weekColumn);
        EXPECT_EQ(widths[0], c.weekColumn);
        for (int col = 1; col <= 6; ++col) EXPECT_EQ(widths[static_cast<std::size_t>(col)], c.evenDay) << c.width;
        EXPECT_EQ(widths[7], c.lastDay) << c.width;
        EXPECT_EQ(std::accumulate(widths.begin(), widths.end(), 0) + 8, c.width) << c.width;
    }
    const struct {
        int height;
        int dayRow;
        int rows;
        int evenWeek;
        int lastWeek;
    } rows[] = {
        {400, 22, 7, 61, 67},   // (400 - 22 - 2 - 6) = 6 * 61 + 4
        {402, 22, 7, 62, 64},   // divides exactly: the last row takes the 2 pixels
        {300, 23, 27, 9, 26},   // 26 weeks
        {200, 22, 5, 43, 45},   // 4 weeks
    };
    for (const auto& c : rows) {
        // Week rows get (height - dayRow - 2 - (rows - 1)) / (rows - 1), rounded down, and the
        // last row takes the rest. For 300, 23 and 27 rows: 249 / 26 = 9, and the last row gets
        // 251 - 25 * 9 = 26.
        const std::vector<int> heights = CalendarRowHeights(c.height, c.dayRow, c.rows);
        ASSERT_EQ(heights.size(), static_cast<std::size_t>(c.rows));
        EXPECT_EQ(heights[0], c.dayRow);
        // Only the rows between the day row and the last week row have to be even.
        for (int r = 1; r < c.rows - 1; ++r) EXPECT_EQ(heights[static_cast<std::size_t>(r)], c.evenWeek) << c.height;
        EXPECT_EQ(heights.back(), c.lastWeek) << c.height;
        EXPECT_EQ(std::accumulate(heights.begin(), heights.end(), 0) + c.rows - 1, c.height) << c.height;
    }
}

TEST(CalendarGrid, WeekRowsAreNeverLowerThanALineOfTextAndThenOutgrowTheWindow) {
    // 26 weeks under a day row of 23 pixels, each week row at least 17 high.
    const struct {
        int height;
        int evenWeek;
        int lastWeek;
        int total;  // the rows with their grid lines
    } rows[] = {
        {493, 17, 19, 493},  // (493 - 23 - 2 - 26) / 26 = 17 exactly: filled as ever
        {492, 17, 18, 492},  // one pixel less: every week row keeps 17, the last the pixel left
        {300, 17, 17, 491},  // far too low: 17 each, taller than the window, to scroll
    };
    for (const auto& c : rows) {
        // The fourth argument is the lowest a week row may be. For 492: 441 / 26 = 16, which is
        // raised to 17, and the last row gets 443 - 25 * 17 = 18. For 300 the rows add up to 491
        // and no longer fit the height.
        const std::vector<int> heights = CalendarRowHeights(c.height, 23, 27, 17);
        ASSERT_EQ(heights.size(), 27u);
        EXPECT_EQ(heights[0], 23);
        for (int r = 1; r < 26; ++r) EXPECT_EQ(heights[static_cast<std::size_t>(r)], c.evenWeek) << c.height;
        EXPECT_EQ(heights.back(), c.lastWeek) << c.height;
        EXPECT_EQ(std::accumulate(heights.begin(), heights.end(), 0) + 26, c.total) << c.height;
    }
}

// The day is cut to the length of the target month, so 31 March 2024 minus one month is 29
// February in the leap year. The year rolls over, and the time of day stays the same.
TEST(CalendarGrid, MonthStepsKeepTheDayWhereTheMonthAllowsAndTheTimeOfDay) {
    const struct {
        TDateTime from;
        int months;
        TDateTime to;
    } cases[] = {
        {At(2025, 1, 31, 7, 30), 1, At(2025, 2, 28, 7, 30)},
        {At(2024, 3, 31), -1, At(2024, 2, 29)},
        {At(2025, 12, 15), 1, At(2026, 1, 15)},
        {At(2026, 1, 15), -1, At(2025, 12, 15)},
        {At(2025, 5, 30), 1, At(2025, 6, 30)},
    };
    // EXPECT_DOUBLE_EQ is used because a TDateTime is a floating value that carries the time of
    // day.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(IncMonth(c.from, c.months), c.to) << c.from << " " << c.months;
}

// Without the date flag, the week column shows the week number and the day-month of that row's
// Monday. With the flag, the corner and the week column keep only the week number.
TEST(CalendarTexts, WeekColumnCornerCellsAndMonthNamesFollowTheDateItem) {
    CalendarModel model(Settings());
    model.ShownDate = At(2025, 9, 17);
    model.Weeks = 6;
    model.Legend = kCalendarLegendDefault;  // no date: the week column carries it
    EXPECT_EQ(model.CornerText(), "wk : date");
    EXPECT_EQ(model.WeekColumnSample(), "52 : 23-12");
    EXPECT_EQ(model.WeekText(1), "35 : 25-08");
    EXPECT_EQ(model.WeekText(6), "40 : 29-09");
    EXPECT_EQ(model.MonthCaption(), "September 2025");
    EXPECT_EQ(model.PreviousMonthName(), "August");
    EXPECT_EQ(model.NextMonthName(), "October");
    model.Legend = kCalendarLegendDefault | kCalendarLegendDate;
    EXPECT_EQ(model.CornerText(), "wk");
    EXPECT_EQ(model.WeekColumnSample(), "52");
    EXPECT_EQ(model.WeekText(1), "35");
    // GridText takes column then row, where row 0 holds the day names and column 0 the week
    // numbers. Row 2 starts on 1 September, which is week 36.
    EXPECT_EQ(model.GridText(3, 0), "Wednesday");
    EXPECT_EQ(model.GridText(0, 2), "36");
    // Only the month of ShownDate counts, so the August days shown in the first row are outside
    // it.
    EXPECT_TRUE(model.InShownMonth(At(2025, 9, 30)));
    EXPECT_FALSE(model.InShownMonth(At(2025, 8, 31)));
}

// Entries get indices 0 to 5 in the order they are appended.
TEST(CalendarTexts, ADaysSessionsGoByTimeEqualTimesKeepTheSearchOrder) {
    CalendarModel model(Settings());
    model.ShownDate = At(2025, 9, 17);
    model.Append(Session(At(2025, 9, 17, 18, 0), "Evening"));
    model.Append(Session(At(2025, 9, 18, 6, 0), "Next day"));
    model.Append(Session(At(2025, 9, 17, 7, 0), "Morning"));
    model.Append(Session(At(2025, 9, 17, 12, 30), "Noon"));
    model.Append(Session(At(2025, 9, 17, 7, 0), "Morning too"));
    model.Append(Session(At(2025, 9, 16, 23, 59), "Day before"));
    // Sessions at the same time, 2 and 4 at 07:00, keep their append order. Sessions at 23:59 the
    // day before or 06:00 the day after are left out.
    EXPECT_EQ(model.ItemsOfDay(At(2025, 9, 17)), (std::vector<int>{2, 4, 3, 0}));
    // The time part of the queried date makes no difference.
    EXPECT_EQ(model.ItemsOfDay(At(2025, 9, 17, 15, 0)), (std::vector<int>{2, 4, 3, 0}));
    EXPECT_TRUE(model.ItemsOfDay(At(2025, 9, 19)).empty());

    // The default legend: title, description and type.
    model.Legend = kCalendarLegendDefault;
    // Fields are joined by "; " and sessions by "\r\n", in time order.
    EXPECT_EQ(model.DayText(At(2025, 9, 18)), "Next day; Steady; Row");
    EXPECT_EQ(model.DayText(At(2025, 9, 17)),
              "Morning; Steady; Row\r\nMorning too; Steady; Row\r\nNoon; Steady; Row\r\nEvening; Steady; Row");
    // Row 4 starts on 15 September (25 August + 21), so column 4 is 18 September.
    EXPECT_EQ(model.CellText(4, 4), model.DayText(At(2025, 9, 18)));  // Thursday of week 4
    // The date item puts the day-month date in front and is never part of the day text.
    model.Legend = kCalendarLegendDefault | kCalendarLegendDate;
    // The date is followed by three spaces. A day without sessions still shows its date and those
    // spaces.
    EXPECT_EQ(model.CellText(4, 4), "18-09   Next day; Steady; Row");
    EXPECT_EQ(model.CellText(5, 4), "19-09   ");
    model.Legend = kCalendarLegendDate | DescribeTime;
    // With only the date and time flags, the day text holds only the time in LongTimeFormat.
    EXPECT_EQ(model.DayText(At(2025, 9, 18)), "06:00:00");

    // Each DayList line has the time and then every field, with empty ones kept, whatever the
    // legend set just before.
    const std::vector<std::string> list = model.DayList(At(2025, 9, 17));
    EXPECT_EQ(list, (std::vector<std::string>{"07:00:00 Morning; Ann; Steady; Row; ; ;",
                                              "07:00:00 Morning too; Ann; Steady; Row; ; ;",
                                              "12:30:00 Noon; Ann; Steady; Row; ; ;",
                                              "18:00:00 Evening; Ann; Steady; Row; ; ;"}));
    EXPECT_EQ(model.DayLabel(At(2025, 9, 17)), "4 training session(s) for Wednesday 17 September 2025");
    // An empty day gives a single placeholder line, and the label counts 0 and uses
    // LongDateFormat.
    EXPECT_EQ(model.DayList(At(2025, 9, 19)), std::vector<std::string>{"... none ..."});
    EXPECT_EQ(model.DayLabel(At(2025, 9, 19)), "0 training session(s) for Friday 19 September 2025");
    // The count covers all six found entries, not only the ones in the shown grid.
    EXPECT_EQ(model.FoundLabel("/home/ann/rows"), "6 file(s) in \"/home/ann/rows\" and below");
}

// Multi-byte UTF-8 in the title, and the path's bytes, come back unchanged through the header and
// the entry.
TEST(CalendarTexts, TextsOutsideAsciiComeBackAsTheHeaderHeldThem) {
    const std::string title = "Ruder\xc3\xbc" "bung \xe2\x82\xac" "5";  // a u umlaut and the euro sign
    CalendarModel model(Settings());
    model.Append(Session(At(2025, 9, 17, 9, 0), title, "/data/caf\xe9.vtg"));
    EXPECT_EQ(model.SessionLine(0), "09:00:00 " + title + "; Ann; Steady; Row; ; ;");
    EXPECT_EQ(model.DayText(At(2025, 9, 17)), title + "; Steady; Row");
    EXPECT_EQ(model.Found[0].Header().Title.str(), title);
    EXPECT_EQ(model.Found[0].path, "/data/caf\xe9.vtg");
}

// A default entry matches no cell across the default Weeks.
TEST(CalendarTexts, AZeroedEntryBelongsToNoShownDay) {
    CalendarModel model(Settings());
    model.ShownDate = At(2025, 9, 17);
    model.Append(CalendarEntry{});
    for (int row = 1; row <= model.Weeks; ++row)
        for (int col = 1; col <= 7; ++col) EXPECT_TRUE(model.ItemsOfDay(model.CellDate(col, row)).empty());
}

// Removing an entry before the copied one moves the copied index down by one, removing the copied
// one itself sets it to -1, and removing one after it leaves it alone. For example, copied 2 with
// 0 removed gives 1.
TEST(CalendarChanges, TheCopiedEntryFollowsADeletionAndNeverPointsPastTheList) {
    const struct {
        const char* name;
        int copied;
        int removed;
        int after;
    } cases[] = {
        {"copied before the removed one stays", 0, 1, 0},
        {"the copied one itself is cleared", 1, 1, -1},
        {"copied after the removed one moves up", 2, 1, 1},
        {"the last one copied, the first removed", 2, 0, 1},
        {"nothing copied stays so", -1, 0, -1},
        {"a position past the list removes nothing", 2, 3, 2},
    };
    for (const auto& c : cases) {
        CalendarModel model(Settings());
        // Each case starts from three entries at indices 0 to 2.
        for (const char* title : {"a", "b", "c"}) model.Append(Session(At(2025, 9, 17), title));
        model.CopiedEntry = c.copied;
        model.Remove(c.removed);
        EXPECT_EQ(model.CopiedEntry, c.after) << c.name;
        EXPECT_LT(model.CopiedEntry, static_cast<int>(model.Found.size())) << c.name;
    }
    CalendarModel model(Settings());
    model.Append(Session(At(2025, 9, 17), "a"));
    model.CopiedEntry = 0;
    // Replace clears the copy mark, even when given an empty list.
    model.Replace({});
    EXPECT_EQ(model.CopiedEntry, -1);
}

// Six weeks from 25 August makes the range 25 August to first + 42, both ends included. An offset
// of 0.001 of a day past either end is enough to leave an entry out.
TEST(CalendarChanges, TheVisibleEntriesRunFromTheFirstDateToSevenTimesTheWeeksLaterBothIncluded) {
    CalendarModel model(Settings());
    model.ShownDate = At(2025, 9, 17);
    model.Weeks = 6;
    const TDateTime first = model.FirstDate();  // 25 August 2025
    model.Append(Session(first, "first instant"));
    model.Append(Session(first - 0.001, "just before"));
    model.Append(Session(first + 42, "last instant"));
    model.Append(Session(first + 42.001, "just after"));
    model.Append(Session(At(2025, 9, 17, 12, 0), "inside"));
    // The result lists indices in append order.
    EXPECT_EQ(model.VisibleEntries(), (std::vector<int>{0, 2, 4}));
}

}  // namespace
}  // namespace pelm
