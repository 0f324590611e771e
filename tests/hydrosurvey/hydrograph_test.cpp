// HYDROGRAPH: the value-tick table, the date steps with their fallbacks,
// the sort, and whole runs read back by the outside plot decoder.
#include <gtest/gtest.h>

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>

#include "core/date_text.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/variable_table.h"
#include "core/datasheet_grid.h"
#include "hydrosurvey/hydrograph.h"
#include "tests/hydrosurvey/hydrosurvey_test_support.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Midnight of the given date as a day number, so whole days compare exactly and a time of day can
// be added as a fraction.
double day_of(int y, int m, int d) { return date_time_to_days(QDateTime(QDate(y, m, d), QTime(0, 0))); }

}  // namespace

TEST(HydrographScale, ValueTickTable)
{
    struct {
        // The upper end of a band keeps the finer interval: 1000 gives 100, but 1000.0001 gives
        // 200. The table does not repeat by powers of ten, since 5 gives 0.5 while 0.5 gives 0.1.
        double span, interval;
    } cases[] = {{6000, 500}, {1000, 100}, {1000.0001, 200}, {5.2, 1}, {5, 0.5}, {0.5, 0.1}, {0.51, 0.2}, {100, 10}};
    for (const auto& c : cases) EXPECT_EQ(value_tick_interval(c.span), c.interval) << c.span;
    EXPECT_EQ(day_of(1899, 12, 30), 0);
    EXPECT_EQ(day_of(2020, 1, 1), 43831) << "the day number of spreadsheets";
}

TEST(HydrographDates, StepsAndTheirFallbacks)
{
    const std::vector<hydrograph_record> none;
    const double d0 = day_of(2021, 3, 1) + 0.3, d1 = d0 + 30;
    // date_steps takes the style by reference and may change it, so the variable is set again
    // before a call that needs a certain style.
    int style = 2;
    auto hourly = date_steps(style, 60, d0, d1, none);
    EXPECT_EQ(style, 2);
    ASSERT_FALSE(hourly.empty());
    // A fraction of 0.3 day is 07:12, so the first whole hour is 08:00. From there to 07:00 thirty
    // days later there are 720 hourly steps.
    EXPECT_NEAR(hourly.front(), std::trunc(d0) + 8.0 / 24, 1e-9) << "the first whole hour at or after d0";
    EXPECT_NEAR(hourly[1] - hourly[0], 1.0 / 24, 1e-9);
    EXPECT_EQ(hourly.size(), 720u);
    style = 2;
    // One-minute steps over 30 days would be 43200, above the limit. The style moves on to hours
    // and the number 1 stays, which gives the same 720 steps as the 60 minutes above.
    const auto fallback = date_steps(style, 1, d0, d1, none);
    EXPECT_EQ(style, 3) << "more than 10000 minutes: the 1 is taken as one hour";
    EXPECT_EQ(fallback.size(), 720u);
    style = 4;
    // For days the interval grows and the style is not the way out: 38000 steps, then 19000, then
    // 9500, which is within 10000, so the step is 4 days.
    const auto days = date_steps(style, 1, 0, 38000, none);
    ASSERT_GT(days.size(), 1u);
    EXPECT_EQ(days[1] - days[0], 4) << "doubled twice";
    style = 5;
    // Month steps fall on the first of a month. From 10 January the first one inside the range is
    // 1 February, and the one after November would be in the next year.
    const auto months = date_steps(style, 3, day_of(2020, 1, 10), day_of(2020, 12, 31), none);
    EXPECT_EQ(months, (std::vector<double>{day_of(2020, 2, 1), day_of(2020, 5, 1), day_of(2020, 8, 1),
                                          day_of(2020, 11, 1)}));
    style = 5;
    EXPECT_TRUE(date_steps(style, 0.4, 0, 400, none).empty()) << "a month step that rounds below 1 steps nothing";
    style = 4;
    EXPECT_TRUE(date_steps(style, 0, 0, 400, none).empty());
    // Label style 3 adds the time to the date of style 4 but drops it at midnight; at noon, half a
    // day later, the two differ.
    EXPECT_EQ(date_label(4, nullptr, day_of(2020, 5, 1)), date_label(3, nullptr, day_of(2020, 5, 1)))
        << "no time at midnight";
    EXPECT_NE(date_label(3, nullptr, day_of(2020, 5, 1) + 0.5), date_label(4, nullptr, day_of(2020, 5, 1)));
}

TEST(HydrographSort, SortsByDateInPlace)
{
    // A fixed seed gives the same records in every run. With 50 possible dates for 1000 records,
    // equal dates are frequent, which is the harder case for the partition.
    std::mt19937 random(7);
    std::vector<hydrograph_record> records(1000);
    for (size_t i = 0; i < records.size(); ++i) {
        records[i].date = static_cast<double>(random() % 50);
        records[i].value = static_cast<double>(i);
    }
    // Both bounds are inclusive, so the last index is size - 1.
    hydrograph_sort(records, 0, static_cast<int>(records.size()) - 1);
    for (size_t i = 1; i < records.size(); ++i) EXPECT_LE(records[i - 1].date, records[i].date);
    // Equal dates come out in the pivot's order: worked by hand for four.
    std::vector<hydrograph_record> four(4);
    const double dates[4] = {2, 1, 2, 1};
    for (int i = 0; i < 4; ++i) {
        four[i].date = dates[i];
        four[i].value = i;
    }
    hydrograph_sort(four, 0, 3);
    // Pivot date(1) = 1: i stays at 0, j at 3, swap (0, 3); then j runs down to 1 and swaps (1, 1).
    // The part (2, 3) has pivot date(2) = 2 and swaps its two records.
    std::vector<double> values;
    for (const auto& r : four) values.push_back(r.value);
    // The values are the starting positions, so this fixes the order among equal dates too. The
    // sort is not stable: a stable one would give 1, 3, 0, 2.
    EXPECT_EQ(values, (std::vector<double>{3, 1, 0, 2}));
}

namespace {

class Hydrograph : public hydrosurvey_fixture {
protected:
    void SetUp() override
    {
        hydrosurvey_fixture::SetUp();
        // Ticks stand at every day and labels at every fifth, unless a test writes other settings
        // before draw().
        settings_store->write_integer("HYDROGRAPH", "TICK_STYLE", 4);
        settings_store->write_float("HYDROGRAPH", "TICK_INTERVAL", 1);
        settings_store->write_integer("HYDROGRAPH", "LABEL_STYLE", 4);
        settings_store->write_float("HYDROGRAPH", "LABEL_INTERVAL", 5);
    }
    std::vector<std::string> decoded(const std::string& kind, const std::string& fields)
    {
        // The name hides the base class function, so the call has to be qualified; without that it
        // would not find the version with three arguments.
        return hydrosurvey_fixture::decoded(folder_ + "Hydr1.tmp", kind, fields);
    }
    // One run with the options as the command reads them as it starts.
    io_error draw() { return run_hydrograph(read_hydrograph_options(), grid, context); }
    datasheet_grid grid{10, 20};
    collecting_run_context context;
};

}  // namespace

TEST_F(Hydrograph, TicksAtTheDaysOfTheDates)
{
    const char* dates[] = {"2020-01-01", "2020-01-05", "2020-01-03", "2020-01-09", "2020-01-11"};
    const char* values[] = {"10", "12", "15", "11", "13"};
    for (int i = 0; i < 5; ++i) {
        grid.SetCell(1, i + 1, dates[i]);
        grid.SetCell(2, i + 1, values[i]);
    }
    // Row 6 makes the last date 43842 instead of 43841, so a tick for it must appear. Row 7 has
    // text in the value column and no date, and adds neither a tick nor a warning.
    grid.SetCell(1, 6, "2020-01-12");  // a date without a value widens the dates only
    grid.SetCell(2, 7, "x");
    ASSERT_FALSE(draw().failed());
    ASSERT_TRUE(fs::exists(folder_ + "Hydr1.tmp"));
    // The widened dates of 43831 .. 43842: d0 = 43831 - 0.11 - 0.1122, D = 11.4444.
    double d0 = 43831, d1 = 43842;
    // The second pass takes 1 percent of the span already widened: 11 gives 0.11, then 11.22 gives
    // 0.1122. A single pass of 2 percent would miss the tolerance of 1e-9.
    for (int pass = 0; pass < 2; ++pass) {
        const double by = (d1 - d0) * 0.01;
        d0 -= by;
        d1 += by;
    }
    const double width = 10;
    std::vector<double> expected;
    // The days 43831 to 43842 give 12 ticks. The first stands at 0.2222 / 11.4444 * 10 = 0.194, a
    // little inside the frame.
    for (double c = 43831; c < d1; ++c) expected.push_back((c - d0) / (d1 - d0) * width);
    // Date ticks are the default-type lines from y 0 down to -h.
    std::vector<double> ticks;
    for (const std::string& line : decoded("line", "x1,y1,y2")) {
        std::istringstream in(line);
        double x = 0, y1 = 0, y2 = 0;
        in >> x >> y1 >> y2;
        if (y1 == 0 && y2 < 0) ticks.push_back(x);
    }
    ASSERT_EQ(ticks.size(), expected.size());
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], expected[i], 1e-9) << i;
    EXPECT_EQ(context.texts(report_severity::warning), std::vector<std::string>{})
        << "the blank second series reports nothing";
}

TEST_F(Hydrograph, OneDatedValueDrawsNoSeriesAndABadDateLeavesNoPlot)
{
    grid.SetCell(1, 1, "2020-01-01");
    grid.SetCell(2, 1, "10");
    ASSERT_FALSE(draw().failed());
    ASSERT_TRUE(fs::exists(folder_ + "Hydr1.tmp"));
    EXPECT_TRUE(decoded("symbol", "x").empty());
    EXPECT_EQ(decoded("rectangle", "layer").size(), 2u) << "the frame and the border";
    // The plot of the first run has to go, or the last check would find it and could not tell
    // whether the failed run left one.
    fs::remove(folder_ + "Hydr1.tmp");
    grid.SetCell(1, 2, "31.31.2020");
    const io_error failure = draw();
    EXPECT_TRUE(failure.failed());
    EXPECT_EQ(failure.text, "Row 2: '31.31.2020' is not a valid date and time. The hydrograph is not drawn.");
    EXPECT_TRUE(context.texts(report_severity::error).empty()) << "the command shows the failure";
    EXPECT_FALSE(fs::exists(folder_ + "Hydr1.tmp")) << "no unfinished plot";
}

TEST_F(Hydrograph, ValueTicksOfTenToFifteenAndTitlesBetweenDashesWithBars)
{
    const int values[] = {10, 12, 15, 11, 13};
    for (int i = 0; i < 5; ++i) {
        grid.SetCell(1, i + 1, "2020-01-0" + std::to_string(i + 1));
        grid.SetCell(2, i + 1, std::to_string(values[i]));
    }
    settings_store->write_bool("HYDROGRAPH", "D1_BARGRAPH", true);
    settings_store->write_string("HYDROGRAPH", "D1_TITLE", "Level");
    settings_store->write_bool("HYDROGRAPH", "D2_BARGRAPH", false);
    settings_store->write_string("HYDROGRAPH", "D2_TITLE", "Flow");
    // Without date labels the value labels are the first six texts of the plot, which the slice
    // below relies on.
    settings_store->write_integer("HYDROGRAPH", "LABEL_STYLE", 0);  // no date labels
    ASSERT_FALSE(draw().failed());
    // The two widenings add 0.05 and 0.051 at each end, giving 9.899 to 15.101. That span of 5.202
    // is just past 5, so the interval is 1 and not 0.5.
    const auto texts = decoded("text", "text");
    // 10 .. 15 widens to about 9.9 .. 15.1 (V = 5.2): interval 1, no decimals, the first tick at 10.
    const std::vector<std::string> value_labels(texts.begin(), texts.begin() + 6);
    EXPECT_EQ(value_labels, (std::vector<std::string>{"10", "11", "12", "13", "14", "15"}));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "-Level-"), texts.end()) << "bars on: between dashes";
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Flow"), texts.end()) << "bars off: as stored";
    // The second series has bars off and no values, so all six fills belong to the first: five
    // records and its legend.
    EXPECT_EQ(decoded("polyfill", "layer").size(), 5u + 1) << "a bar per record and the legend bar";
}
