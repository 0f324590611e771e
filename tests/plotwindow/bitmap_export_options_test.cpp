// The logic of the "Bitmap Export Options" dialog without a window: the
// kinds' set-up, the linked size and scale edits, the size estimate and
// the options kept in the settings store.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "plotwindow/bitmap_export_options.h"
#include "tests/support/test_env.h"

namespace {

// Turns an edit's text into a number, so the tests compare values and not the way the digits are
// written. A text that does not parse fails the test and is shown in the failure, but the caller
// still goes on with the returned value; v starts at -1 so that it is not read uninitialised.
double number(const std::string& text)
{
    double v = -1;
    EXPECT_TRUE(try_str_to_real(text, v)) << text;
    return v;
}

// Gives each test a settings store of its own and collects the message boxes raised meanwhile. The
// seeded TIFF and PNG values let a test tell a control filled from the store from one left at its
// first item.
struct options_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> messages;
    void SetUp() override
    {
        // The store in use is moved aside first; assigning the new one without that would destroy
        // it.
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_integer("VSK2TIFF", "TIFF_FORMAT", 2);
        settings_store->write_integer("VSK2TIFF", "TIFF_COMPRESSION", 3);
        settings_store->write_integer("VSK2PNG", "PNG_COMPRESSION", 2);
        settings_store->write_bool("VSK2PNG", "PNG_TRANSPARENT", true);
        settings_store->write_integer("VSK2PNG", "PNG_TRANS_COLOR", 0x00FF00);
        settings_store->write_bool("VSK2PNG", "PNG_BG", false);
        settings_store->write_integer("VSK2PNG", "PNG_BG_COLOR", 0x123456);
        settings_store->write_bool("VSK2PNG", "PNG_PROGRESSIVE", true);
        messages = std::make_unique<message_scope>();
    }
    void TearDown() override
    {
        // No test here may raise a message box, not even the one that types text which is no
        // number. gtest evaluates the streamed part only on failure, so front() is not called on
        // an empty list.
        EXPECT_TRUE(messages->messages.empty()) << messages->texts().front();
        messages.reset();
        // The services are reset while the test's store is still in place. The earlier store comes
        // back last, and that move destroys the test's own.
        test_env::reset_services();
        settings_store = std::move(saved_store);
    }
};

TEST_F(options_fixture, each_kind_sets_up_its_caption_panel_and_formats)
{
    struct row {
        int kind;
        const char* caption;
        int help;
        bitmap_export_options::panel_t panel;
        size_t formats;
        int first_item;
    };
    // TIFF alone starts away from item 0, because FormCreate takes the 2 that SetUp stored. JPEG
    // and PNG offer a single format, so 0 is their only item.
    const row rows[] = {
        {1, "BMP Options", 717, bitmap_export_options::bmp_panel, 5, 0},
        {2, "TIFF Options", 720, bitmap_export_options::tiff_panel, 6, 2},  // TIFF_FORMAT
        {3, "JPEG Options", 718, bitmap_export_options::jpeg_panel, 1, 0},
        {4, "PNG Options", 719, bitmap_export_options::png_panel, 1, 0},
    };
    for (const row& r : rows) {
        bitmap_export_options o(r.kind, 8, 5.25, 1);
        o.FormCreate();
        EXPECT_EQ(o.caption(), r.caption);
        EXPECT_EQ(o.help_context(), r.help);
        EXPECT_EQ(o.panel(), r.panel);
        EXPECT_EQ(o.pixel_format_items().size(), r.formats);
        EXPECT_EQ(o.pixel_format_item, r.first_item) << r.kind;
    }
    bitmap_export_options tiff(2, 8, 5.25, 1);
    tiff.FormCreate();
    EXPECT_EQ(tiff.pixel_format_items().front(), "Black/White (1 b/p)");
    EXPECT_EQ(tiff.tiff_compression_item, 3);
    bitmap_export_options png(4, 8, 5.25, 1);
    png.FormCreate();
    EXPECT_EQ(png.png_compression_item, 2);
    EXPECT_TRUE(png.png_transparent);
    EXPECT_EQ(png.png_transparent_colour, 0x00FF00);
    EXPECT_FALSE(png.png_background);
    EXPECT_EQ(png.png_background_colour, 0x123456);
    EXPECT_TRUE(png.png_progressive);
}

TEST_F(options_fixture, initial_scales_fit_four_by_five_and_a_quarter_inches)
{
    // 8 / 4 = 2 is larger than 5.25 / 5.25 = 1: both scales become 2.
    bitmap_export_options o(1, 8, 5.25, 1);
    // The edits are indexed 0 width, 1 height, 2 x scale and 3 y scale, and are filled without a
    // call of FormCreate. A size is the plot's size divided by the scale: 8 / 2 = 4 and 5.25 / 2 =
    // 2.625.
    EXPECT_DOUBLE_EQ(number(o.edit_text[2]), 2);
    EXPECT_DOUBLE_EQ(number(o.edit_text[3]), 2);
    EXPECT_DOUBLE_EQ(number(o.edit_text[0]), 4);
    EXPECT_DOUBLE_EQ(number(o.edit_text[1]), 2.625);
    const bitmap_export_options::result r = o.accept();
    EXPECT_FLOAT_EQ(r.x_scale, 2);
    EXPECT_FLOAT_EQ(r.y_scale, 2);

    // With vertical exaggeration 2 the y edit shows half the y scale
    // given back.
    bitmap_export_options e(1, 8, 5.25, 2);
    EXPECT_DOUBLE_EQ(number(e.edit_text[3]), 1);
    // accept() multiplies the exaggeration back in: the 1 in the edit times 2 gives the y scale 2.
    EXPECT_FLOAT_EQ(e.accept().y_scale, 2);
}

TEST_F(options_fixture, linked_edits_follow_the_edited_one)
{
    // The tag is the index of the edit typed into, and text is what was typed. Where equal is
    // false, the axis that was not edited keeps its start values.
    struct row {
        double exaggeration;
        bool equal;
        int tag;
        const char* text;
        double width, height, x_scale, y_scale;  // the four edits afterwards
    };
    // Plot 8 x 5.25; start: 4 x 2.625 inches, x scale 2, y edit 2 / v.
    const row rows[] = {
        {1, true, 0, "2", 2, 1.3125, 4, 4},
        {1, false, 0, "2", 2, 2.625, 4, 2},  // only the x scale follows
        {1, true, 1, "5.25", 8, 5.25, 1, 1},
        {1, false, 2, "1", 8, 2.625, 1, 2},
        {2, true, 1, "5.25", 8, 5.25, 1, 0.5},
        {2, true, 3, "2", 2, 1.3125, 4, 2},
        {2, false, 3, "2", 4, 1.3125, 2, 2},
        {2, true, 2, "4", 2, 1.3125, 4, 2},
    };
    // The text goes into the edit before ScaleReChange, which is told only the tag. Take the row
    // with exaggeration 2 and height 5.25: the y scale is 5.25 / 5.25 = 1, shown as 1 / 2 = 0.5;
    // the linked x scale becomes 1 and the width 8 / 1 = 8.
    for (const row& r : rows) {
        bitmap_export_options o(1, 8, 5.25, r.exaggeration);
        o.equal_scale = r.equal;
        o.edit_text[r.tag] = r.text;
        o.ScaleReChange(r.tag);
        SCOPED_TRACE(testing::Message() << "v " << r.exaggeration << " tag " << r.tag << " equal " << r.equal);
        EXPECT_DOUBLE_EQ(number(o.edit_text[0]), r.width);
        EXPECT_DOUBLE_EQ(number(o.edit_text[1]), r.height);
        EXPECT_DOUBLE_EQ(number(o.edit_text[2]), r.x_scale);
        EXPECT_DOUBLE_EQ(number(o.edit_text[3]), r.y_scale);
    }
}

TEST_F(options_fixture, a_value_that_does_not_parse_zeroes_what_it_computes)
{
    bitmap_export_options o(1, 8, 5.25, 1);
    o.edit_text[0] = "abc";
    // The bad width makes the x scale 0. The axes are linked from the start, so the y scale
    // becomes 0 as well, and the height comes out as 0 instead of a division by zero.
    o.ScaleReChange(0);
    EXPECT_EQ(o.edit_text[2], "0");
    EXPECT_EQ(o.edit_text[3], "0");
    EXPECT_EQ(o.edit_text[1], "0");
    EXPECT_EQ(o.size_text, "Size =");
}

TEST_F(options_fixture, checking_the_proportions_box_sets_the_y_scale)
{
    bitmap_export_options o(1, 8, 5.25, 2);
    o.equal_scale = false;
    o.edit_text[2] = "3";
    o.ScaleReChange(2);
    EXPECT_DOUBLE_EQ(number(o.edit_text[3]), 1);  // unchanged
    o.equal_scale = true;
    // Setting equal_scale alone moves no edit; the click handler does it. The x scale 3 over the
    // exaggeration 2 gives 1.5.
    o.EqualScaleCbClick();
    EXPECT_DOUBLE_EQ(number(o.edit_text[3]), 1.5);
}

TEST_F(options_fixture, size_estimate_by_format_and_resolution)
{
    struct row {
        int kind, item, ppi;
        const char* text;
        bool warning;
    };
    // 4 x 2.625 inches at 96 an inch is 96768 pixels: half a byte each
    // for the first item, the item's number of bytes for the others.
    const row rows[] = {
        {1, 0, 96, "File Size = 48k bytes", false},      // 48384 bytes
        {1, 3, 96, "File Size = 284k bytes", false},     // 290304
        {1, 4, 300, "File Size = 3692k bytes", true},    // 3780000
        {2, 5, 96, "File Size = 473k bytes", false},     // 483840
        {4, 0, 1000, "File Size = 5127k bytes", true},   // 5250000
        {3, 0, 96, "", false},
    };
    // The figure shown is the number of bytes over 1024, cut to a whole number, plus 1: 48384 /
    // 1024 = 47.25 shows as 48. JPEG shows neither an estimate nor a warning.
    for (const row& r : rows) {
        bitmap_export_options o(r.kind, 8, 5.25, 1);
        o.FormShow();
        o.PixelFormatCmbChange(r.item);
        o.PixPerInchIeChange(r.ppi);
        EXPECT_EQ(o.size_text, r.text) << r.kind << " " << r.item;
        EXPECT_EQ(o.size_warning, r.warning) << r.kind << " " << r.item;
    }
    // Exactly one megabyte is red.
    bitmap_export_options o(1, 4, 4, 1);
    o.edit_text[2] = "1";
    o.edit_text[3] = "1";
    o.PixelFormatCmbChange(4);  // 4 bytes
    o.PixPerInchIeChange(128);  // 4 * 128 * 128 * 4 * 4 = 1048576
    // 1048576 / 1024 is exactly 1024 and still shows as 1025, so one is added even when nothing is
    // left over; plain rounding up would show 1024.
    EXPECT_EQ(o.size_text, "File Size = 1025k bytes");
    EXPECT_TRUE(o.size_warning);
}

TEST_F(options_fixture, quality_label_follows_the_scroll_bar)
{
    bitmap_export_options o(3, 8, 5.25, 1);
    // 80 is the starting quality, with no stored setting behind it.
    EXPECT_EQ(o.quality_label(), "Compression Quality = 80");
    o.QualitySbChange(55);
    EXPECT_EQ(o.quality_label(), "Compression Quality = 55");
    EXPECT_EQ(o.accept().quality, 55);
}

TEST_F(options_fixture, reopening_the_tiff_options_shows_what_was_saved)
{
    {
        // The 4 and 1 chosen here differ from the 2 and 3 of SetUp, so the checks cannot pass on
        // the seeded values. The first dialog is gone at the end of this scope, which leaves the
        // store as the way its choices reach the second.
        bitmap_export_options o(2, 8, 5.25, 1);
        o.FormCreate();
        o.PixelFormatCmbChange(4);
        o.tiff_compression_item = 1;
        EXPECT_EQ(o.accept().pixel_format_item, 4);
    }
    EXPECT_EQ(read_setting_integer("VSK2TIFF", "TIFF_FORMAT"), 4);
    EXPECT_EQ(read_setting_integer("VSK2TIFF", "TIFF_COMPRESSION"), 1);
    bitmap_export_options again(2, 8, 5.25, 1);
    again.FormCreate();
    EXPECT_EQ(again.pixel_format_item, 4);
    EXPECT_EQ(again.tiff_compression_item, 1);
}

TEST_F(options_fixture, png_options_are_written_on_ok)
{
    bitmap_export_options o(4, 8, 5.25, 1);
    o.FormCreate();
    // These five values are the opposite of, or differ from, what SetUp stored, so an option that
    // accept() fails to write shows up below.
    o.png_compression_item = 0;
    o.png_transparent = false;
    o.png_background = true;
    o.png_background_colour = 0x0000FF;
    o.png_progressive = false;
    o.accept();
    EXPECT_EQ(read_setting_integer("VSK2PNG", "PNG_COMPRESSION"), 0);
    EXPECT_FALSE(read_setting_boolean("VSK2PNG", "PNG_TRANSPARENT"));
    EXPECT_TRUE(read_setting_boolean("VSK2PNG", "PNG_BG"));
    EXPECT_EQ(read_setting_integer("VSK2PNG", "PNG_BG_COLOR"), 0x0000FF);
    EXPECT_FALSE(read_setting_boolean("VSK2PNG", "PNG_PROGRESSIVE"));
    // BMP writes nothing.
    settings_store = std::make_unique<ini_store>();
    bitmap_export_options bmp(1, 8, 5.25, 1);
    bmp.accept();
    // The store was replaced by an empty one just before, so the key seeded by SetUp is gone and
    // could be found only if accept() had written it.
    EXPECT_FALSE(settings_store->value_exists("VSK2TIFF", "TIFF_FORMAT"));
}

} // namespace
