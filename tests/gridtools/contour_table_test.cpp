// The contour table: regular levels and their labels, the contour-line
// table file, the 280-byte records of the temporary file.
#include "gridtools/contour_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/number_text.h"
#include "core/run_context.h"
#include "tests/gridtools/contour_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/locale_readings.h"

namespace {

using contour_test::contour_fixture;

std::vector<double> levels_of(const std::vector<contour_level_record>& r)
{
    std::vector<double> out;
    for (const auto& x : r) out.push_back(x.level);
    return out;
}

contour_table_options regular(double ci, bool labels = false, double li = 0)
{
    contour_table_options o;
    o.contour_interval = ci;
    o.include_labels = labels;
    o.labelling_interval = li;
    o.unlabelled_type = {0, 1, 100};
    o.labelled_type = {1, 3, 200};
    o.label_decimals = 1;
    return o;
}

TEST(contour_table, regular_levels_start_at_or_below_zmin)
{
    struct row {
        double ci, zmin, zmax;
        std::vector<double> levels;
    };
    // From the interval down to zmin (ending at it when it is a step), or
    // up past zmin and one step back (so an exact zmin above the interval
    // starts one step below it).
    const row rows[] = {
        {1, 3.5, 7.2, {3, 4, 5, 6, 7}},
        {1, 3.0, 5.0, {2, 3, 4, 5}},
        {1, -5.0, -3.5, {-5, -4}},
        {2, -5.0, -1.0, {-6, -4, -2}},
        {0.5, 0.6, 1.6, {0.5, 1.0, 1.5}},
        {10, 1000.2, 1030, {1000, 1010, 1020, 1030}},
    };
    for (const row& r : rows) {
        const auto made = regular_contour_levels(regular(r.ci), r.zmax, r.zmin);
        ASSERT_TRUE(made.ok()) << made.error.text;
        const std::vector<double> got = levels_of(made.value);
        ASSERT_EQ(got.size(), r.levels.size()) << r.zmin;
        for (std::size_t k = 0; k < got.size(); ++k) EXPECT_NEAR(got[k], r.levels[k], 1e-9) << r.zmin;
    }
}

TEST(contour_table, label_levels_and_line_types)
{
    // Levels 3..12 by 1, labels every 4 from the first label level at or
    // above zmin (4): 4, 8, 12.
    const auto made = regular_contour_levels(regular(1, true, 4), 12.5, 3.5);
    ASSERT_TRUE(made.ok());
    std::vector<double> labelled;
    for (const auto& r : made.value) {
        const TLineTypeRec t = r.line_type();
        if (r.labelled) {
            labelled.push_back(r.level);
            EXPECT_EQ(t.style, 1);
            EXPECT_EQ(t.width, 3);
            EXPECT_EQ(t.colour, 200);
        } else {
            EXPECT_EQ(t.colour, 100);
        }
    }
    EXPECT_EQ(labelled, (std::vector<double>{4, 8, 12}));
    // Without labels nothing is labelled, but every record has its text.
    const auto plain = regular_contour_levels(regular(1), 12.5, 3.5);
    for (const auto& r : plain.value) {
        EXPECT_EQ(r.labelled, 0);
        EXPECT_FALSE(r.label.str().empty());
    }
}

TEST(contour_table, refuses_intervals_that_are_not_positive_numbers)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct row {
        double ci, li;
        bool labels;
        const char* names;
    };
    const row rows[] = {
        {0, 5, true, "CONTOUR_INTERVAL"}, {-1, 5, true, "CONTOUR_INTERVAL"},  {nan, 5, true, "CONTOUR_INTERVAL"},
        {1, 0, true, "LABELING_INTERVAL"}, {1, -2, true, "LABELING_INTERVAL"}, {1, nan, true, "LABELING_INTERVAL"},
        {0, 0, true, "CONTOUR_INTERVAL"},
    };
    for (const row& r : rows) {
        const auto made = regular_contour_levels(regular(r.ci, r.labels, r.li), 10, 0);
        ASSERT_FALSE(made.ok());
        EXPECT_EQ(made.error.code, io_error_code::bad_value);
        EXPECT_NE(made.error.text.find(r.names), std::string::npos) << made.error.text;
        EXPECT_TRUE(made.value.empty());
    }
    // Without labels the labelling interval is not used.
    EXPECT_TRUE(regular_contour_levels(regular(1, false, 0), 10, 0).ok());
    // An interval that would make millions of levels is refused too.
    EXPECT_FALSE(regular_contour_levels(regular(1e-9), 10, 0).ok());
}

TEST(contour_table, label_texts_follow_the_decimals_and_the_locale)
{
    const locale_separators saved = current_locale_separators();
    set_locale_separators({",", "."});
    contour_table_options o = regular(500);
    o.label_decimals = 2;
    // zmin 1000 is above the interval: the levels start one step below.
    auto made = regular_contour_levels(o, 1600, 1000);
    ASSERT_TRUE(made.ok());
    ASSERT_EQ(made.value.size(), 3u);
    EXPECT_EQ(made.value[0].label.str(), "500,00");
    EXPECT_EQ(made.value[1].label.str(), "1.000,00");
    EXPECT_EQ(made.value[2].label.str(), "1.500,00");
    // Automatic decimals: format_real's form, trailing zeros cut.
    o.automatic_decimals = true;
    made = regular_contour_levels(o, 1600, 1000);
    EXPECT_EQ(made.value[1].label.str(), "1.000,0");
    o.automatic_decimals = false;
    o.label_decimals = 0;
    made = regular_contour_levels(o, 1600, 1000);
    EXPECT_EQ(made.value[1].label.str(), "1.000");
    set_locale_separators(saved);
}

struct contour_table_file : contour_fixture {};

TEST_F(contour_table_file, reads_levels_line_types_and_labels)
{
    const std::string long_label(300, 'x');
    // A 2-byte character that would straddle byte 255 is left out whole.
    const std::string wide_label = std::string(254, 'y') + "\xC3\xA9" + "z";
    const std::string text = "Level\tType\tLabel\r\n"
                             "10\tDASH/2/Red\tten\textra\tfields\r\n"
                             "\tSOLID/1/Black\tempty first field\n"
                             "20\tWAVY/4/Blue\n"
                             "30\tSOLID/1/255\t" + long_label + "\n"
                             "40\t\t" + wide_label + "\r"
                             "abc\tSOLID/1/0\theading again\n";
    const auto levels = parse_contour_line_table(text);
    ASSERT_EQ(levels.size(), 6u);
    EXPECT_EQ(levels[0].level, undefined_value);  // the heading
    EXPECT_EQ(levels[1].level, 10);
    EXPECT_EQ(levels[1].line_style, 1);
    EXPECT_EQ(levels[1].line_width, 2);
    EXPECT_EQ(levels[1].line_colour, 255);
    EXPECT_EQ(levels[1].label.str(), "ten");
    EXPECT_EQ(levels[1].labelled, 1);
    EXPECT_EQ(levels[2].level, 20);
    EXPECT_EQ(levels[2].line_style, 0);  // unknown style: SOLID
    EXPECT_EQ(levels[2].line_width, 4);
    EXPECT_EQ(levels[2].line_colour, 16711680);
    EXPECT_EQ(levels[2].labelled, 0);
    EXPECT_EQ(levels[3].label.length, 255);
    EXPECT_EQ(levels[3].label.str(), long_label.substr(0, 255));
    EXPECT_EQ(levels[4].label.str(), std::string(254, 'y'));
    EXPECT_EQ(levels[4].line_width, 1);  // empty line type: the defaults
    EXPECT_EQ(levels[5].level, undefined_value);
}

TEST_F(contour_table_file, the_sample_table_reads)
{
    const auto levels = parse_contour_line_table(test_env::read_file(contour_test::source_root + "Tables/contours.tab"));
    ASSERT_EQ(levels.size(), 10u);
    EXPECT_EQ(levels[0].level, undefined_value);
    EXPECT_EQ(levels[1].level, 0);
    EXPECT_EQ(levels[1].label.str(), "Sea level");
    EXPECT_EQ(levels[9].level, 1000);
    EXPECT_EQ(levels[9].line_width, 3);
    // The heading reads as a labelled record of an undefined level, which
    // the level filter removes.
    int labelled = 0;
    for (const auto& l : levels) labelled += l.labelled;
    EXPECT_EQ(labelled, 5);
}

TEST_F(contour_table_file, temporary_records_have_the_fixed_layout)
{
    contour_table_options o = regular(2.5, true, 5);
    o.labelled_type = {3, 7, 0x123456};
    const std::string out = folder + "table.tmp";
    collecting_run_context context;
    ASSERT_FALSE(build_contour_table(o, out, 5.0, 0.0, context));
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Generating regularly-spaced contour lookup table...",
                                        "Done generating contour table."}));
    const std::string bytes = test_env::read_file(out);
    ASSERT_EQ(bytes.size(), 3 * 280u);  // 0, 2.5, 5
    // The third record (level 5, labelled) by its offsets.
    const char* r = bytes.data() + 2 * 280;
    double level;
    int32_t colour, width;
    std::memcpy(&level, r, 8);
    std::memcpy(&colour, r + 12, 4);
    std::memcpy(&width, r + 20, 4);
    EXPECT_EQ(level, 5.0);
    EXPECT_EQ(r[8], 1);
    EXPECT_EQ(colour, 0x123456);
    EXPECT_EQ(r[16], 3);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(r[24], 3);
    EXPECT_EQ(std::string(r + 25, 3), "5.0");
    const auto back = read_contour_table_file(out);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(levels_of(back.value), (std::vector<double>{0, 2.5, 5}));
    // A file cut inside a record is refused.
    test_env::write_file(out, bytes.substr(0, 300));
    EXPECT_EQ(read_contour_table_file(out).error.code, io_error_code::bad_format);
}

// A table that cannot be written whole leaves the older table as it was
// and no temporary beside it, and the error names the table.
TEST_F(contour_table_file, a_table_that_fails_part_way_keeps_the_older_table)
{
    const std::string out = folder + "kept.tmp";
    test_env::write_file(out, "the older table");
    io_error e;
    {
        const file_size_limit limit(4096);
        collecting_run_context context;
        e = build_contour_table(regular(1), out, 50.0, 0.0, context);  // 51 records of 280 bytes
    }
    EXPECT_EQ(e.code, io_error_code::cannot_write);
    EXPECT_NE(e.text.find(out), std::string::npos) << e.text;
    EXPECT_EQ(test_env::read_file(out), "the older table");
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename(), "kept.tmp");
}

TEST_F(contour_table_file, a_missing_table_file_is_an_error)
{
    contour_table_options o;
    o.regular = false;
    o.table_file = folder + "none.tab";
    collecting_run_context context;
    const io_error e = build_contour_table(o, folder + "out.tmp", 1, 0, context);
    EXPECT_EQ(e.code, io_error_code::not_found);
    EXPECT_NE(e.text.find("none.tab"), std::string::npos);
    // The step is named before it fails; the failure itself is the caller's to tell.
    EXPECT_EQ(context.texts(report_severity::status),
              (std::vector<std::string>{"Loading contour table from " + o.table_file + " ..."}));
    EXPECT_TRUE(context.texts(report_severity::error).empty());
}

// The installed tables and a table of fractional levels read the same
// levels under a point and a comma locale; an older table typed under a
// comma locale reads its levels too, one ambiguous level is none.
TEST_F(contour_table_file, levels_read_the_same_in_both_locales)
{
    struct table_case {
        std::string bytes;
        std::vector<double> levels;
    };
    const double u = undefined_value;
    const table_case cases[] = {
        {test_env::read_file(contour_test::source_root + "Samples/contours.tab"), {0, 100, 200, 500}},
        {test_env::read_file(contour_test::source_root + "Tables/contours.tab"),
         {u, 0, 100, 200, 250, 300, 400, 500, 750, 1000}},
        {"0.5\tSOLID/1/Blue\t\r\n-12.25\tSOLID/1/Blue\t\r\n1e3\tSOLID/1/Blue\t\r\n", {0.5, -12.25, 1000}},
        {"0,5\tSOLID/1/Blue\t\r\n1,250\tSOLID/1/Blue\t\r\n", {0.5, u}},
    };
    for (const table_case& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        const auto [plain, comma] =
            test_locales::read_in_both_locales([&] { return levels_of(parse_contour_line_table(c.bytes)); });
        EXPECT_EQ(plain, c.levels);
        EXPECT_EQ(comma, c.levels);
    }
}

} // namespace
