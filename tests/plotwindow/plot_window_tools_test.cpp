// The plot window tools' rules without widgets: the nearest datasheet
// row, the column lists of the search options, the paint program form's
// linked edits and size estimate, the clip dialog's texts and the paste
// offset. Expected values are worked by hand.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "plotwindow/plot_window_tools.h"

namespace {

// A datasheet as rows of cells, row 0 the titles; column 0 the row number.
struct sheet {
    std::vector<std::vector<std::string>> rows;
    std::string cell(int column, int row) const
    {
        if (row < 0 || row >= static_cast<int>(rows.size())) return "";
        const auto& r = rows[static_cast<size_t>(row)];
        return column >= 0 && column < static_cast<int>(r.size()) ? r[static_cast<size_t>(column)] : "";
    }
    int nearest(double x, double y) const
    {
        return nearest_datasheet_row(static_cast<int>(rows.size()) - 1, 1, 2,
                                     [this](int c, int r) { return cell(c, r); }, x, y);
    }
};

struct settings_scope {
    std::unique_ptr<ini_store> saved = std::move(settings_store);
    settings_scope() { settings_store = std::make_unique<ini_store>(); }
    ~settings_scope() { settings_store = std::move(saved); }
};

} // namespace

TEST(NearestDatasheetRow, PicksTheClosestFilledRowAndTheUpperOfTwoEqualOnes)
{
    const sheet s{{{"", "X", "Y"},
                   {"1", "10", "10"},
                   {"2", "", "0.5"},       // no X: skipped although it would be nearest
                   {"3", "3", "4"},        // distance 5 from the origin
                   {"4", "-4", "3"},       // distance 5 as well: row 3 stays
                   {"5", "east", "0"},     // no number: lies far away
                   {"6", "0.5", ""}}};     // no Y: skipped
    EXPECT_EQ(s.nearest(0, 0), 3);
    EXPECT_EQ(s.nearest(-4, 3), 4);
    EXPECT_EQ(s.nearest(11, 9), 1);
    // Cells that are not numbers lie too far away to be found at all.
    const sheet words{{{"", "X", "Y"}, {"1", "east", "north"}, {"2", "", ""}}};
    EXPECT_EQ(words.nearest(0, 0), 0);
    const sheet none{{{"", "X", "Y"}, {"1", "", "1"}, {"2", "1", ""}}};
    EXPECT_EQ(none.nearest(0, 0), 0);
}

TEST(NearestDatasheetRow, ReadsNumbersWithTheLocalesSeparators)
{
    const locale_separators saved = current_locale_separators();
    set_locale_separators({",", "."});
    const sheet s{{{"", "X", "Y"}, {"1", "1.000,5", "0"}, {"2", "999,5", "0"}}};
    EXPECT_EQ(s.nearest(1000.4, 0), 1);
    set_locale_separators(saved);
}

TEST(PointOpsColumns, TitlesOrColumnNumbersAndTheStoredChoice)
{
    const std::map<int, std::string> titles{{1, "Easting"}, {2, ""}, {3, "Northing"}};
    auto title = [&](int c) { return titles.at(c); };
    const point_ops_columns c = point_ops_column_items(3, title, 3, 1);
    EXPECT_EQ(c.items, (std::vector<std::string>{"Easting", "Column 2", "Northing"}));
    EXPECT_EQ(c.x_item, 2);
    EXPECT_EQ(c.y_item, 0);
    // Settings beyond the list (or never written) fall back to the first
    // two items.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {4, 9}, {-1, 17}}) {
        const point_ops_columns d = point_ops_column_items(3, title, x, y);
        EXPECT_EQ(d.x_item, 0) << x;
        EXPECT_EQ(d.y_item, 1) << y;
    }
}

TEST(PaintExportOptions, StartsAtTheScaleThatFitsEightByTenAndAHalfInches)
{
    settings_scope settings;
    settings_store->write_bool("VSK2PAINT", "CUSTOM_PROGRAM", true);
    settings_store->write_string("VSK2PAINT", "PROGRAM_NAME", "/opt/paint/bin/paint");
    // A view 1600 wide and 1050 tall with VE 2: h = 2100; s = max(2100 /
    // 10.5, 1600 / 8) = 200, so the image is 8 by 5.25 inches.
    paint_export_options m(0, 0, 1600, 1050, 2);
    m.FormCreate();
    EXPECT_TRUE(m.custom_program);
    EXPECT_EQ(m.program_name, "/opt/paint/bin/paint");
    EXPECT_DOUBLE_EQ(str_to_real_def(m.sizes.edit_text[2], 0), 200);
    EXPECT_DOUBLE_EQ(str_to_real_def(m.sizes.edit_text[3], 0), 100);
    EXPECT_DOUBLE_EQ(str_to_real_def(m.sizes.edit_text[0], 0), 8);
    EXPECT_DOUBLE_EQ(str_to_real_def(m.sizes.edit_text[1], 0), 10.5);
    // A tall view: the height decides.
    paint_export_options tall(0, 0, 100, 2100, 1);
    tall.FormCreate();
    EXPECT_DOUBLE_EQ(str_to_real_def(tall.sizes.edit_text[2], 0), 200);
    EXPECT_DOUBLE_EQ(str_to_real_def(tall.sizes.edit_text[1], 0), 10.5);
    EXPECT_DOUBLE_EQ(str_to_real_def(tall.sizes.edit_text[0], 0), 0.5);
}

TEST(PaintExportOptions, LinkedEditsFollowEachOther)
{
    settings_scope settings;
    // w = 1000, h = 500 * VE 2 = 1000. Values after each edit: width,
    // height, x scale, y scale.
    struct row {
        int tag;
        const char* text;
        bool keep;
        double width, height, x_scale, y_scale;
    };
    const row rows[] = {
        {0, "4", true, 4, 4, 250, 125},     // width: x = 1000 / 4; y = x / 2; height = 1000 / y / 2
        {1, "5", true, 5, 5, 200, 100},     // height: y = 1000 / 5 / 2; x = y * 2; width = 1000 / x
        {2, "500", true, 2, 2, 500, 250},   // x scale: width = 2; y = 250; height = 1000 / 250 / 2
        {3, "20", true, 25, 25, 40, 20},    // y scale: height = 1000 / 20 / 2; x = 40; width = 25
        // Proportions not kept: only the edit's partner follows.
        {0, "4", false, 4, -1, 250, -1},
        {1, "5", false, -1, 5, -1, 100},
        {2, "500", false, 2, -1, 500, -1},
        {3, "20", false, -1, 25, -1, 20},
    };
    for (const row& r : rows) {
        paint_export_options m(0, 0, 1000, 500, 2);
        m.FormCreate();
        m.sizes.equal_scale = r.keep;
        const std::string before[4] = {m.sizes.edit_text[0], m.sizes.edit_text[1], m.sizes.edit_text[2],
                                       m.sizes.edit_text[3]};
        m.sizes.edit_text[r.tag] = r.text;
        m.sizes.ScaleReChange(r.tag);
        const double expected[4] = {r.width, r.height, r.x_scale, r.y_scale};
        for (int t = 0; t < 4; ++t) {
            if (expected[t] < 0) EXPECT_EQ(m.sizes.edit_text[t], before[t]) << "tag " << r.tag << " edit " << t;
            else EXPECT_NEAR(str_to_real_def(m.sizes.edit_text[t], -1), expected[t], 1e-4) << "tag " << r.tag << " edit " << t;
        }
    }
    // A text that is not a number makes the dependent edits "0".
    paint_export_options m(0, 0, 1000, 500, 2);
    m.FormCreate();
    m.sizes.edit_text[0] = "wide";
    m.sizes.ScaleReChange(0);
    EXPECT_EQ(m.sizes.edit_text[2], "0");
    EXPECT_EQ(m.sizes.size_text, "Size =");
}

TEST(PaintExportOptions, SizeEstimateAndTheMegabyteQuestion)
{
    settings_scope settings;
    // 1000 by 500 units at 100 units an inch is 10 by 5 inches; at 96
    // pixels an inch that is 960 x 480 = 460800 pixels.
    paint_export_options m(0, 0, 1000, 500, 1);
    m.FormCreate();
    m.sizes.edit_text[2] = "100";
    m.sizes.ScaleReChange(2);
    ASSERT_DOUBLE_EQ(str_to_real_def(m.sizes.edit_text[3], 0), 100);
    // 16 colours: half a byte a pixel, 230400 bytes = 225k + 1.
    m.sizes.PixelFormatCmbChange(0);
    EXPECT_DOUBLE_EQ(m.estimated_bytes(), 230400);
    EXPECT_EQ(m.sizes.size_text, "File Size = 226k bytes");
    EXPECT_FALSE(m.sizes.size_warning);
    EXPECT_EQ(m.size_question(), "");
    // 24 bits: the item's position, 3 bytes a pixel: 1382400 bytes.
    m.sizes.PixelFormatCmbChange(3);
    EXPECT_DOUBLE_EQ(m.estimated_bytes(), 1382400);
    EXPECT_TRUE(m.sizes.size_warning);
    EXPECT_EQ(m.size_question(),
              "The exported bitmap will be larger than 1MB [1351k bytes].\rDo you want to continue?");

    const paint_export_options::result r = m.accept();
    EXPECT_EQ(r.width_pixels, 960);
    EXPECT_EQ(r.height_pixels, 480);
    EXPECT_EQ(r.pixel_format_item, 3);
    // The default program: no program name is kept.
    EXPECT_FALSE(read_setting_boolean("VSK2PAINT", "CUSTOM_PROGRAM"));
    EXPECT_EQ(read_setting_string("VSK2PAINT", "PROGRAM_NAME"), "");
}

TEST(ClipValues, EightDecimalsInTheLocalesFormAndReadBack)
{
    const locale_separators saved = current_locale_separators();
    for (const auto& [decimal, thousand] : std::vector<std::pair<std::string, std::string>>{{".", ","}, {",", "."}}) {
        set_locale_separators({decimal, thousand});
        EXPECT_EQ(clip_value_text(-12.5), "-12" + decimal + "50000000");
        EXPECT_EQ(clip_value_text(1234567.125), "1234567" + decimal + "12500000");
        double v = 0;
        ASSERT_TRUE(parse_clip_value(clip_value_text(0.123456789), v));
        EXPECT_DOUBLE_EQ(v, 0.12345679);
        EXPECT_FALSE(parse_clip_value("west", v));
        EXPECT_FALSE(parse_clip_value("", v));
        EXPECT_DOUBLE_EQ(v, 0.12345679);
    }
    set_locale_separators(saved);
}

TEST(PasteOffset, RightAndDownByATwentiethOfThePlot)
{
    // The offset is start minus end of the move: a 200 by 100 plot moves
    // objects 10 right and 5 down.
    const paste_offset o = paste_offset_for(0, 0, 200, 100);
    EXPECT_DOUBLE_EQ(o.dx, -10);
    EXPECT_DOUBLE_EQ(o.dy, 5);
    const window_fraction f = window_fraction_of(512, 300, 1024, 600);
    EXPECT_DOUBLE_EQ(f.width, 0.5);
    EXPECT_DOUBLE_EQ(f.height, 0.5);
}
