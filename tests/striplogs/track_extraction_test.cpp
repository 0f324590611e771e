// The I-Data and P-Data track handlers over a small project: records on
// the borehole path, the three resamplers against hand-worked values, the
// windows and cutoffs at their limits, single-log mode by a name typed in
// another case, and the report and datasheet they write.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "core/datasheet_grid.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/utilities_datasheet.h"
#include "gridding/grid_dimensions.h"
#include "platform/record_set.h"
#include "platform/safe_file_write.h"
#include "striplogs/track_extraction.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/striplogs/extractor_test_support.h"

namespace {

using extractor_test::cos30;

// Each test builds a handler over the project that SetUp fills, sets its public option fields and
// then calls extract, write_report or write_datasheet. Tests therefore share the settings store,
// the data module and the locale separators, which are global, while handlers are local to a test.
// Message box texts are collected in the scope, so a test can check both that a message came and
// that none did.
struct TrackExtraction : ::testing::Test {
    std::unique_ptr<message_scope> messages;
    std::string folder;
    // Taken when the fixture is constructed, before a test body can switch to decimal commas, so
    // TearDown has the original separators to put back for the tests that follow.
    locale_separators separators = current_locale_separators();

    // The data module is started before the rows are inserted, and the message scope opens after
    // it. TearDown undoes these in the opposite order.
    void SetUp() override
    {
        project_test::prepare_user_folder();
        folder = project_test::new_project_folder("Tracks");
        project_test::start_data_module(folder);
        messages = std::make_unique<message_scope>();
        extractor_test::let_every_point_through(*settings_store);
        // Both report names point into this test's own project folder, which is why the report
        // tests can read back report_name without setting it.
        extractor_test::write_track_handler_settings(*settings_store, "IDATA_EXPORT", folder + "/idata.txt");
        extractor_test::write_track_handler_settings(*settings_store, "PDATA_EXPORT", folder + "/pdata.txt");
        // Listed Alpha, Beta, Gamma, Twin, Twin. Alpha is vertical; Beta
        // runs east 30 degrees down; Gamma is disabled; the two Twins share
        // a name.
        extractor_test::run_sql(
            "INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, Enabled, Orientation) VALUES "
            "(1, 'Beta', 300, 100, 30, 40, 1, 2), (2, 'Alpha', 100, 200, 50, 25, 1, 1),"
            " (3, 'Gamma', 0, 0, 0, 10, 0, 1), (4, 'Twin', 10, 10, 10, 10, 1, 1), (5, 'Twin', 20, 20, 20, 10, 1, 1);"
            "INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (1, 0, 90, -30);"
            "INSERT INTO IntervalType (IntervalTypeId, Name, RangeChecking) VALUES (1, 'Cu', 0), (2, 'Zn', 0);"
            "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
            "(2, 1, 0, 4, 2.0), (2, 1, 6, 25, 4.0), (2, 1, 4, 6, NULL), (1, 1, 0, 20, 1234.5), (3, 1, 0, 10, 9.0),"
            " (4, 1, 0, 2, 7.0), (5, 1, 0, 2, 8.0), (3, 2, 0, 10, 1.0);"
            "INSERT INTO PointType (PointTypeId, Name) VALUES (1, 'Gamma'), (2, 'Res');"
            "INSERT INTO Point (BhId, PointTypeId, Depth, Value) VALUES "
            "(2, 1, 0, 1.0), (2, 1, 10, 3.0), (2, 1, 20, NULL), (1, 1, 10, -2.5), (3, 1, 1, 9.0);");
    }
    // The separators are restored here rather than at the end of a test body, because a failed
    // ASSERT leaves the body early and would otherwise pass the changed locale on.
    void TearDown() override
    {
        set_locale_separators(separators);
        messages.reset();
        project_test::end_data_module();
    }
    // A fatal ASSERT needs a function returning void, so a failed read is recorded with EXPECT and
    // the caller still goes on to compare whatever bytes came back.
    std::string read(const std::string& file)
    {
        std::string bytes;
        EXPECT_TRUE(read_whole_file(file, bytes)) << file;
        return bytes;
    }
};

void expect_position(double x, double y, double z, double ex, double ey, double ez)
{
    EXPECT_NEAR(x, ex, 1e-9);
    EXPECT_NEAR(y, ey, 1e-9);
    EXPECT_NEAR(z, ez, 1e-9);
}

// Alpha gives two records, Beta one and the Twins one each, which makes the five. Gamma also has
// an interval on this track, so a handler that ignored Enabled would return six.
TEST_F(TrackExtraction, IntervalRecordsOnThePath)
{
    idata_handler_object h;
    // 104 bytes is thirteen values of eight bytes, which fits the three depths, the nine
    // coordinates and g that the tests read.
    EXPECT_EQ(h.record_size, 104);
    ASSERT_TRUE(h.extract());
    // Enabled holes in list order, the null interval left out; each Twin
    // once.
    ASSERT_EQ(h.count, 5);
    const interval_record& a = h.records[0];
    EXPECT_EQ(a.depth1, 0);
    EXPECT_EQ(a.depth2, 4);
    EXPECT_EQ(a.mid_depth, 2);
    expect_position(a.x1, a.y1, a.z1, 100, 200, 50);
    expect_position(a.x2, a.y2, a.z2, 100, 200, 46);
    expect_position(a.xm, a.ym, a.zm, 100, 200, 48);
    EXPECT_EQ(h.records[1].g, 4.0);
    const interval_record& b = h.records[2];
    // Beta falls 30 degrees, so 20 along the hole moves it east by 20 * cos 30 = 17.32 and down by
    // 20 * 0.5 = 10, from elevation 30 to 20. The mid at depth 10 gets half of both.
    expect_position(b.x2, b.y2, b.z2, 300 + 20 * cos30, 100, 20);
    expect_position(b.xm, b.ym, b.zm, 300 + 10 * cos30, 100, 25);
    // The Twins are told apart although their names match: looking values up by name would give
    // the same g twice instead of 7 and 8.
    EXPECT_EQ(h.records[3].g, 7.0);
    EXPECT_EQ(h.records[4].g, 8.0);
    EXPECT_TRUE(messages->texts().empty());
}

TEST_F(TrackExtraction, ResamplersAgainstHandWorkedValues)
{
    // Alpha (total depth 25) with interval 10: samples at 5, 15 and 25,
    // the last interval record spanning 20 to 30.
    const double w = 1e-6;
    // Samples sit in the middle of each step, so a step of 10 starts at 5. The weighted values use
    // one over the squared distance: at 5 the mids 2 and 15.5 are 3 and 10.5 away, giving weights
    // 1/9 and 1/110.25 and a result of about 2.15.
    const struct {
        const char* name;
        bool weighted;
        // Expected sample depths, which also set the expected record count: a sample without a
        // containing value is dropped, not stored with a filler.
        std::vector<double> depths;
        std::vector<double> values;
    } cases[] = {
        // Containing: 5 lies in the gap 4..6 (its interval has no value).
        {"containing", false, {15, 25}, {4.0, 4.0}},
        // Mid depths 2 (g 2) and 15.5 (g 4).
        {"weighted",
         true,
         {5, 15, 25},
         {(2 / 9.0 + 4 / 110.25) / (1 / 9.0 + 1 / 110.25), (2 / 169.0 + 4 / 0.25) / (1 / 169.0 + 1 / 0.25),
          (2 / 529.0 + 4 / 90.25) / (1 / 529.0 + 1 / 90.25)}},
    };
    for (const auto& c : cases) {
        idata_handler_object h;
        h.single_log = true;
        h.log_name = "Alpha";
        h.resample = true;
        h.resample_interval = 10;
        h.weighted_average = c.weighted;
        ASSERT_TRUE(h.extract());
        // This has to be fatal, since the loop below indexes records by the expected count.
        ASSERT_EQ(h.records.size(), c.depths.size()) << c.name;
        for (size_t n = 0; n < c.depths.size(); ++n) {
            const interval_record& r = h.records[n];
            EXPECT_EQ(r.mid_depth, c.depths[n]) << c.name;
            // The record spans half a step to each side of its sample and is not clipped to the
            // hole, so the sample at 25 ends at 30 although Alpha stops at 25.
            EXPECT_EQ(r.depth1, c.depths[n] - 5);
            EXPECT_EQ(r.depth2, c.depths[n] + 5);
            // Alpha is vertical from elevation 50, so z is simply 50 minus the depth.
            EXPECT_NEAR(r.zm, 50 - c.depths[n], 1e-9);
            EXPECT_NEAR(r.g, c.values[n], 1e-12) << c.name << " " << n;
        }
    }

    // A sample that meets a source depth exactly counts it with d2 = 1e-6.
    pdata_handler_object p;
    p.single_log = true;
    p.log_name = "alpha";
    p.resample = true;
    p.resample_interval = 20;  // samples at 10 and 30 (past 25: none)
    p.weighted_average = true;
    ASSERT_TRUE(p.extract());
    ASSERT_EQ(p.records.size(), 1u);
    // The points at 0 and 10 lie 10 and 0 away from the sample. The result is about 2.99999998,
    // and the tolerance of 1e-12 is tight enough to tell it from a plain 3.0 copied from the
    // matching point.
    EXPECT_NEAR(p.records[0].g, (1 / 100.0 + 3 / w) / (1 / 100.0 + 1 / w), 1e-12);
    EXPECT_EQ(p.records[0].depth, 10);
    expect_position(p.records[0].x, p.records[0].y, p.records[0].z, 100, 200, 40);

    // Nearest: 5 is halfway between 0 and 10, and the earlier point wins;
    // 15 and 25 take 10 (the null point at 20 is no source).
    p.weighted_average = false;
    // The same handler runs again with its other options kept. Finding three records, not four,
    // also shows that extract starts from an empty list instead of adding to the last run's.
    p.resample_interval = 10;
    ASSERT_TRUE(p.extract());
    ASSERT_EQ(p.records.size(), 3u);
    EXPECT_EQ(p.records[0].g, 1.0);
    EXPECT_EQ(p.records[1].g, 3.0);
    EXPECT_EQ(p.records[2].g, 3.0);

    // A hole without values of the track gives no samples.
    p.log_name = "Twin";
    // Having nothing to resample is a success with no records, unlike a bad interval, which makes
    // extract return false.
    ASSERT_TRUE(p.extract());
    EXPECT_TRUE(p.records.empty());
}

TEST_F(TrackExtraction, RefusesAnIntervalThatNeverMovesOn)
{
    // A step of zero or less would never carry the sample depth past the end of the hole, so
    // extract must refuse before it starts sampling.
    for (const double interval : {0.0, -1.0}) {
        idata_handler_object h;
        h.resample = true;
        h.resample_interval = interval;
        EXPECT_FALSE(h.extract());
        EXPECT_TRUE(h.records.empty());
        ASSERT_FALSE(messages->texts().empty());
        EXPECT_NE(messages->texts().back().find("RESAMPLE_INTERVAL"), std::string::npos);
    }
    // The interval is left as the constructor set it, and the refusal has to come through
    // write_report as its own false result.
    pdata_handler_object p;
    p.resample = true;
    EXPECT_FALSE(p.write_report());
}

TEST_F(TrackExtraction, AHandlerRunsOnTheOptionsItIsGivenAndReportsOnlyToItsContext)
{
    // The options are read before the run; the section changed afterwards
    // does not reach the handler.
    track_export_options o = read_idata_export_options();
    // Had the handler read the section again, it would name track 2 in its status text below. The
    // expected text still says track # 1.
    settings_store->write_integer("IDATA_EXPORT", "TRACK", 2);
    settings_store->delete_key("IDATA_EXPORT", "RESAMPLE_INTERVAL");
    o.resample = true;
    o.resample_interval = 0;
    collecting_run_context context;
    {
        idata_handler_object h(o, context);
        EXPECT_FALSE(h.extract());
    }
    // Whole lists are compared, so a second status line or a repeated error would fail as well.
    EXPECT_EQ(context.texts(report_severity::status), std::vector<std::string>{"Extracting I-Data for track # 1"});
    EXPECT_EQ(context.texts(report_severity::error),
              std::vector<std::string>{"The resampling interval (RESAMPLE_INTERVAL) must be greater than zero."});

    // A report that cannot be written is the context's error too.
    o.resample = false;
    o.report_name = folder + "/no/such/folder/idata.txt";
    // Without this the interval error of the first run would still be in the list and the count of
    // one below would fail.
    context.reports.clear();
    {
        idata_handler_object h(o, context);
        EXPECT_FALSE(h.write_report());
        EXPECT_EQ(h.records.size(), 0u) << "released after the report";
    }
    const std::vector<std::string> errors = context.texts(report_severity::error);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The reason after the colon is left open.
    EXPECT_EQ(errors[0].rfind("Unable to create " + o.report_name + ": ", 0), 0u) << errors[0];
    // The text after << is evaluated only when the check fails, so front() is not called on the
    // empty list.
    EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
}

TEST_F(TrackExtraction, WindowsAndCutoffsAtTheirLimits)
{
    // Every P-Data value of the enabled holes: 1 and 3 (Alpha), -2.5
    // (Beta), each run through store_record's windows and cutoffs.
    const struct {
        const char* name;
        // The lambdas capture nothing and so convert to plain function pointers. Each one sets its
        // options on a new handler, which keeps one case's options out of the next.
        void (*set)(pdata_handler_object&);
        std::vector<double> values;
    } cases[] = {
        {"x window ends included",
         [](pdata_handler_object& h) {
             // Alpha's x is 100 all the way down, so a window of zero width still keeps both of
             // its points. Beta's point at 308.66 falls out.
             h.filter_data = true, h.filter_x = true, h.x_min = 100, h.x_max = 100;
         },
         {1.0, 3.0}},
        {"windows need filter data",
         [](pdata_handler_object& h) { h.filter_x = true, h.x_min = 500, h.x_max = 600; },
         {1.0, 3.0, -2.5}},
        {"z window at the sample",
         [](pdata_handler_object& h) { h.filter_data = true, h.filter_z = true, h.z_min = 40, h.z_max = 50; },
         {1.0, 3.0}},
        {"g window before truncation",
         [](pdata_handler_object& h) {
             // The window keeps 1 and -2.5 and drops 3, then the cutoff replaces both with 0.5.
             // With truncation first, all three would have become 0.5 and passed the window.
             h.filter_data = true, h.filter_g = true, h.g_min = -3, h.g_max = 1;
             h.truncate_data = true, h.minimum_filter = true, h.minimum_cutoff = 5, h.minimum_replacement = 0.5;
         },
         {0.5, 0.5}},
        {"the minimum cutoff itself stays",
         [](pdata_handler_object& h) {
             // The value 1 equals the cutoff and is kept, so the comparison is strictly less than.
             // Only -2.5 becomes 99.
             h.truncate_data = true, h.minimum_filter = true, h.minimum_cutoff = 1, h.minimum_replacement = 99;
         },
         {1.0, 3.0, 99}},
        {"the maximum sees the replaced minimum",
         [](pdata_handler_object& h) {
             // -2.5 is below 0 and becomes 10, which is above 5 and becomes 6. Testing the
             // original value against the maximum would have left 10.
             h.truncate_data = true, h.minimum_filter = true, h.minimum_cutoff = 0, h.minimum_replacement = 10;
             h.maximum_filter = true, h.maximum_cutoff = 5, h.maximum_replacement = 6;
         },
         {1.0, 3.0, 6}},
        {"cutoffs need truncate data",
         [](pdata_handler_object& h) {
             h.maximum_filter = true, h.maximum_cutoff = 0, h.maximum_replacement = 6;
         },
         {1.0, 3.0, -2.5}},
    };
    for (const auto& c : cases) {
        pdata_handler_object h;
        EXPECT_EQ(h.record_size, 40);
        c.set(h);
        ASSERT_TRUE(h.extract());
        std::vector<double> values;
        for (const point_record& r : h.records) values.push_back(r.g);
        EXPECT_EQ(values, c.values) << c.name;
    }
    // The I-Data X window tests the mid: Beta's (308.66) lies inside,
    // its ends (300 and 317.32) outside.
    idata_handler_object i;
    // A test of either end would find no record here, because Alpha and the Twins lie far to the
    // west and Beta's ends miss the window too.
    i.filter_data = true, i.filter_x = true, i.x_min = 305, i.x_max = 310;
    ASSERT_TRUE(i.extract());
    ASSERT_EQ(i.records.size(), 1u);
    EXPECT_EQ(i.records[0].g, 1234.5);
}

TEST_F(TrackExtraction, SingleLogByNameInAnyCase)
{
    ASSERT_TRUE(dm->qLocation.locate("Name", db_value(std::string("Beta"))));
    idata_handler_object h;
    h.single_log = true;
    // Gamma's 9 is its value on track 1, since its 1.0 belongs to track 2. An unknown name such as
    // Delta is not an error: extract succeeds with no records.
    for (const auto& [name, values] : {std::pair{"ALPHA", std::vector<double>{2.0, 4.0}},
                                       std::pair{"gamma", std::vector<double>{9.0}},  // disabled, but named
                                       std::pair{"twin", std::vector<double>{7.0}},   // the first in the list
                                       std::pair{"Delta", std::vector<double>{}}}) {
        h.log_name = name;
        ASSERT_TRUE(h.extract());
        std::vector<double> got;
        for (const interval_record& r : h.records) got.push_back(r.g);
        EXPECT_EQ(got, values) << name;
        EXPECT_EQ(h.count, int32_t(values.size()));
    }
    // The borehole list stays where it was.
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "Beta");
}

TEST_F(TrackExtraction, ReportsUseFixedNotationWhateverTheLocale)
{
    // The decimal separator comes first, then the grouping one. Under these, a report that
    // followed the locale would write 100,00, which would also clash with the comma delimiter used
    // further down.
    set_locale_separators({",", "."});
    int opened = 0;
    // Opening a document is replaced by a counter, which lets the test see whether edit_file was
    // obeyed.
    gridding_hooks().open_document = [&](const std::string&) { ++opened; };
    pdata_handler_object p;
    p.include_titles = true;
    ASSERT_TRUE(p.write_report());
    EXPECT_EQ(read(p.report_name),
              "X\tY\tZ\tG\r\n"
              "100.00\t200.00\t50.00\t1.00\r\n"
              "100.00\t200.00\t40.00\t3.00\r\n"
              "308.66\t100.00\t25.00\t-2.50\r\n");
    // The records are released once the report is written, so a caller that needs them must use
    // extract instead.
    EXPECT_TRUE(p.records.empty());
    EXPECT_EQ(opened, 0);

    idata_handler_object i;
    i.single_log = true;
    i.log_name = "beta";
    // The delimiter is given as a character code, and 44 is the comma.
    i.delimiter = 44;
    i.include_titles = true;
    // Verbose writes the positions of both interval ends in place of the mid.
    i.verbose = true;
    i.decimals = 1;
    i.edit_file = true;
    ASSERT_TRUE(i.write_report());
    EXPECT_EQ(read(i.report_name), "X1,Y1,Z1,X2,Y2,Z2,G\r\n300.0,100.0,30.0,317.3,100.0,20.0,1234.5\r\n");
    EXPECT_EQ(opened, 1);

    // Without titles and verbose: the mid positions only.
    i.include_titles = false, i.verbose = false, i.edit_file = false;
    // The second report replaces the first: the file holds just the new line, with x 308.66
    // rounded to one decimal.
    ASSERT_TRUE(i.write_report());
    EXPECT_EQ(read(i.report_name), "308.7,100.0,25.0,1234.5\r\n");
}

TEST_F(TrackExtraction, DatasheetRowsGrowPastTheFirstThousand)
{
    set_locale_separators({",", "."});
    datasheet_grid& sheet = utilities_datasheet();
    new_datasheet(sheet, 0);
    // Beta sampled every 0.02 down its 40: 2000 samples.
    idata_handler_object h;
    h.single_log = true;
    h.log_name = "Beta";
    h.resample = true;
    h.resample_interval = 0.02;
    h.weighted_average = true;
    h.verbose = true;
    ASSERT_TRUE(h.write_datasheet());
    // One more than the seven titles, because column 0 is kept free and the data starts in column
    // 1.
    EXPECT_EQ(sheet.ColCount(), 8);
    EXPECT_GE(sheet.RowCount(), 2001);
    const char* titles[] = {"X1", "Y1", "Z1", "X2", "Y2", "Z2", "G"};
    for (int c = 0; c < 7; ++c) EXPECT_EQ(sheet.Cell(c + 1, 0), titles[c]);
    // Datasheet cells follow the locale: grouped, with its decimal comma.
    EXPECT_EQ(sheet.Cell(7, 1), "1.234,5");
    // Row 0 holds the titles, so row 2000 is the last sample. It begins at depth 39.98, and Beta
    // drops half of that: 30 - 19.99 = 10.01.
    EXPECT_EQ(sheet.Cell(3, 2000), format_real(2, 30 - (40 - 0.02) / 2));
    // Adding up 0.02 is not exact in binary, so this checks that rounding did not let in one
    // sample too many.
    EXPECT_EQ(sheet.Cell(1, 2001), "");
    EXPECT_EQ(sheet.Tag, 1);
    EXPECT_TRUE(h.records.empty());

    pdata_handler_object p;
    ASSERT_TRUE(p.write_datasheet());
    // The smaller table reshapes the same sheet: X, Y, Z and G plus the free column, and the rows
    // go back down to 1000.
    EXPECT_EQ(sheet.ColCount(), 5);
    EXPECT_EQ(sheet.RowCount(), 1000);
    EXPECT_EQ(sheet.Cell(4, 0), "G");
    EXPECT_EQ(sheet.Cell(4, 3), "-2,5");
}

} // namespace
