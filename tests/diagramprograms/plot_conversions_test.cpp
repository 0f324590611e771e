// The plot file conversions of the command routines: the picture size
// and scales from each raster section (the 10 x 5 example worked by
// hand), bad settings, a missing plot, and the metafile conversions with
// their shared page and AUTOVIEW.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/raster/raster.h"
#include "core/settings_store.h"
#include "diagramprograms/plot_conversions.h"
#include "diagramprograms/routine_ids.h"
#include "plotfile/compound_writer.h"
#include "plotfile/plot_export.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// A raster conversion's request with its options read as its command
// starts.
io_result<plot_image_request> request(int format)
{
    // The section is read anew on each call, so a test can change one key and call again to see
    // its effect.
    return plot_conversions::image_request_of(plot_conversions::read_raster_options(format));
}

// A conversion as its command runs it: the options read as it starts, a
// failure shown.
bool converted(io_error failure)
{
    // Called on success as well, so it has to stay silent then: later tests expect an empty
    // message list after conversions that worked.
    show_io_error(failure);
    return !failure.failed();
}
bool raster(int format) { return converted(plot_conversions::plot_to_image(plot_conversions::read_raster_options(format))); }
bool metafile(const char* section, bool enhanced)
{
    // The section gives only the input and output names. It does not choose the format, so a
    // caller must pair VS2D_EMF with true and VS2D_WMF with false.
    return converted(plot_conversions::plot_to_metafile(plot_conversions::read_metafile_options(section), enhanced));
}

// Table names are appended directly, so the closing slash has to stay.
const std::string system_folder = std::string(OV_SOURCE_DIR) + "/System/";

// Gives each test its own settings store, message list and plot file. The raster sections start
// out valid, so a test writes just the keys it is about; the metafile sections are left for the
// tests that need them.
struct conversions_fixture : ::testing::Test {
    std::unique_ptr<ini_store> saved_store;
    std::unique_ptr<message_scope> messages;
    std::string folder;
    std::string plot;

    void SetUp() override
    {
        folder = test_env::make_folder("conversions");
        // The shared store is moved aside before a new one takes its place, so nothing a test
        // writes reaches it.
        saved_store = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        settings_store->write_string("TABLES", "PATTERN_TABLE", system_folder + "ov_pat.pat");
        settings_store->write_string("TABLES", "SYMBOL_TABLE", system_folder + "ov_sym.sym");
        messages = std::make_unique<message_scope>();
        // A 10 x 5 unit plot: a frame on its extents.
        plot = folder + "/ten_by_five.vs6";
        // Uses the same two tables as the TABLES section above, so the plot is written and
        // converted with matching patterns and symbols.
        g_object w(system_folder + "ov_pat.pat", system_folder + "ov_sym.sym");
        w.begin_plot(plot);
        rectangle_fields frame;
        // The corners 0, 0 and 10, 5 become the extents that the size tests expect back as x_max
        // 10 and y_max 5.
        w.write_rectangle(0, 0, 0, 10, 5, frame, true);
        // The conversions open the plot by its file name, so it has to be complete before a test
        // body runs.
        w.finish();
        for (const char* s : {"VSK2BMP", "VSK2JPG", "VSK2PNG", "VSK2TIFF"}) {
            // Compared as std::string because == on two char pointers would compare addresses.
            // Whatever matches none of the first three gets TIFF_, so a section added to the list
            // needs a branch of its own.
            const std::string p = std::string(s) == "VSK2BMP"    ? "BMP_"
                                  : std::string(s) == "VSK2JPG" ? "JPG_"
                                  : std::string(s) == "VSK2PNG" ? "PNG_"
                                                                : "TIFF_";
            settings_store->write_string(s, "VSK_FILE_NAME", plot);
            // The name gets no extension: the bitmap is out_BMP_, which is the name the registry
            // test reads back.
            settings_store->write_string(s, p + "FILE_NAME", folder + "/out_" + p);
            settings_store->write_float(s, p + "SCALE", 1);
            settings_store->write_float(s, p + "VERT_EXAG", 2);
            settings_store->write_integer(s, p + "RESOLUTION", 100);
        }
        // An item number counted from 0, not a bit depth: item 4 is pf_24bit in the table of the
        // options test.
        settings_store->write_integer("VSK2BMP", "BMP_PIXEL_FORMAT", 4);
        settings_store->write_integer("VSK2JPG", "JPG_QUALITY", 70);
        settings_store->write_integer("VSK2TIFF", "TIFF_COMPRESSION", 4);
        settings_store->write_integer("VSK2TIFF", "TIFF_FORMAT", 5);
        for (const char* k : {"PNG_TRANSPARENT", "PNG_BG", "PNG_PROGRESSIVE"}) settings_store->write_bool("VSK2PNG", k, false);
        settings_store->write_integer("VSK2PNG", "PNG_COMPRESSION", 1);
        settings_store->write_integer("VSK2PNG", "PNG_TRANS_COLOR", 0xFFFFFF);
        settings_store->write_integer("VSK2PNG", "PNG_BG_COLOR", 0xFFFFFF);
    }
    void TearDown() override
    {
        messages.reset();
        test_env::reset_services();
        // A test may register a lambda that holds references to its own locals. Those are gone
        // once the body ends, so the routine must not outlive the test.
        clear_registered_routines();
        // Comes last, so the resets above still run with the test's store in place; the assignment
        // then destroys that store.
        settings_store = std::move(saved_store);
    }
};

TEST_F(conversions_fixture, picture_size_and_scales_of_each_format)
{
    struct row {
        int format;
        int width, height;
    };
    // At scale 1, resolution 100 and exaggeration 2 the drawing is
    // 1000 x 1000 pixels at 1 unit an inch across and 0.5 up; every
    // format holds all of it, PNG one pixel wider.
    const row rows[] = {{image_bmp, 1000, 1000}, {image_tiff, 1000, 1000}, {image_jpeg, 1000, 1000},
                        {image_png, 1001, 1000}};
    for (const row& r : rows) {
        const io_result<plot_image_request> q = request(r.format);
        // Stops here on a failure, since the fields below mean nothing without a request.
        ASSERT_TRUE(q.ok()) << q.error.text;
        EXPECT_EQ(q.value.kind, r.format);
        EXPECT_EQ(q.value.width_pixels, r.width) << r.format;
        EXPECT_EQ(q.value.height_pixels, r.height) << r.format;
        EXPECT_DOUBLE_EQ(q.value.x_scale, 1);
        // The scale 1 divided by the exaggeration 2. The height follows from it: 5 units / 0.5 x
        // 100 pixels = 1000.
        EXPECT_DOUBLE_EQ(q.value.y_scale, 0.5);
        EXPECT_EQ(q.value.pixels_per_inch, 100);
        EXPECT_DOUBLE_EQ(q.value.vertical_exaggeration, 2);
        EXPECT_DOUBLE_EQ(q.value.x_max, 10);
        EXPECT_DOUBLE_EQ(q.value.y_max, 5);
    }
    // Without exaggeration the vertical scale is 1 as well, so the height halves to 5 / 1 x 100 =
    // 500 while the width keeps its 1001.
    settings_store->write_float("VSK2PNG", "PNG_VERT_EXAG", 1);
    const io_result<plot_image_request> flat = request(image_png);
    EXPECT_EQ(flat.value.width_pixels, 1001);
    EXPECT_EQ(flat.value.height_pixels, 500);
}

TEST_F(conversions_fixture, options_of_each_format_pass_through)
{
    // Indexed by the BMP_PIXEL_FORMAT item, so the order of the entries is what is being tested.
    const int bmp_formats[] = {pf_4bit, pf_8bit, pf_15bit, pf_16bit, pf_24bit, pf_32bit};
    for (int item = 0; item < 6; ++item) {
        settings_store->write_integer("VSK2BMP", "BMP_PIXEL_FORMAT", item);
        EXPECT_EQ(request(image_bmp).value.bmp_pixel_format, bmp_formats[item]);
    }
    EXPECT_EQ(request(image_jpeg).value.jpeg_quality, 70);
    settings_store->write_integer("VSK2TIFF", "TIFF_COMPRESSION", 2);
    settings_store->write_integer("VSK2TIFF", "TIFF_FORMAT", 1);
    // Unlike the bitmap's item, both TIFF items arrive as the numbers stored, with no translation
    // to another constant.
    const plot_image_request tiff = request(image_tiff).value;
    EXPECT_EQ(tiff.tiff_compression_item, 2);
    EXPECT_EQ(tiff.tiff_format_item, 1);
    // SetUp wrote false, so a true in the request can only come from this write.
    settings_store->write_bool("VSK2PNG", "PNG_PROGRESSIVE", true);
    EXPECT_TRUE(request(image_png).value.png.progressive);
}

TEST_F(conversions_fixture, bad_settings_are_refused_by_name)
{
    struct row {
        const char* section;
        const char* key;
        // Scale and exaggeration are reals, but their bad values are whole numbers, so
        // write_integer serves for every row.
        int value;
        int format;
    };
    const row rows[] = {
        {"VSK2BMP", "BMP_SCALE", 0, image_bmp},        {"VSK2BMP", "BMP_VERT_EXAG", -1, image_bmp},
        {"VSK2BMP", "BMP_RESOLUTION", 0, image_bmp},   {"VSK2BMP", "BMP_PIXEL_FORMAT", 6, image_bmp},
        {"VSK2TIFF", "TIFF_COMPRESSION", 5, image_tiff}, {"VSK2TIFF", "TIFF_FORMAT", -1, image_tiff},
        {"VSK2JPG", "JPG_QUALITY", 0, image_jpeg},
    };
    for (const row& r : rows) {
        // Kept as text whatever the key's type and put back after the checks. Otherwise a
        // BMP_SCALE left at 0 could be the setting refused in the next row, in place of
        // BMP_VERT_EXAG.
        auto old = settings_store->read_string(r.section, r.key, "");
        settings_store->write_integer(r.section, r.key, r.value);
        const io_result<plot_image_request> q = request(r.format);
        // EXPECT rather than ASSERT, so that a failed check still reaches the line that restores
        // the setting.
        EXPECT_EQ(q.error.code, io_error_code::bad_value) << r.key;
        // The text has to hold section and key with one space between them, such as "VSK2BMP
        // BMP_SCALE".
        EXPECT_NE(q.error.text.find(std::string(r.section) + " " + r.key), std::string::npos) << q.error.text;
        settings_store->write_string(r.section, r.key, old);
    }
}

TEST_F(conversions_fixture, a_missing_plot_fails_with_an_error_naming_it)
{
    const std::string missing = folder + "/missing.vs6";
    for (const char* s : {"VSK2BMP", "VSK2JPG", "VSK2PNG", "VSK2TIFF"}) settings_store->write_string(s, "VSK_FILE_NAME", missing);
    settings_store->write_string("VS2D_WMF", "INPUT_FILE", missing);
    settings_store->write_string("VS2D_WMF", "OUTPUT_FILE", folder + "/missing.wmf");
    // The page is valid, which leaves the missing plot as the reason for the metafile to fail.
    settings_store->write_float("WMF", "PAGE_WIDTH", 8);
    settings_store->write_float("WMF", "PAGE_HEIGHT", 8);
    // No routine for opening files is registered in this test.
    settings_store->write_bool("WMF", "AUTOVIEW", false);
    EXPECT_FALSE(raster(image_bmp));
    EXPECT_FALSE(raster(image_jpeg));
    EXPECT_FALSE(raster(image_png));
    EXPECT_FALSE(raster(image_tiff));
    EXPECT_FALSE(metafile("VS2D_WMF", false));
    // One message for each failure, four raster and one metafile. The count comes first because
    // the loop below would pass on an empty list.
    ASSERT_EQ(messages->messages.size(), 5u);
    for (const std::string& text : messages->texts())
        EXPECT_EQ(text, "The plot file [" + missing + "] does not exist.");
    EXPECT_TRUE(fs::is_empty(folder) || !fs::exists(folder + "/out_BMP_"));
    EXPECT_FALSE(fs::exists(folder + "/missing.wmf"));
}

TEST_F(conversions_fixture, metafiles_take_their_page_and_autoview_from_the_wmf_section)
{
    std::vector<std::string> opened;
    // Records the names it is given, so AUTOVIEW starts no viewer and the order of the calls can
    // be compared.
    register_routine(routine::open_with_shell, [&](const std::string& f) { opened.push_back(f); });
    settings_store->write_float("WMF", "PAGE_WIDTH", 4);
    settings_store->write_float("WMF", "PAGE_HEIGHT", 4);
    settings_store->write_bool("WMF", "AUTOVIEW", true);
    settings_store->write_string("VS2D_EMF", "INPUT_FILE", plot);
    settings_store->write_string("VS2D_EMF", "OUTPUT_FILE", folder + "/page.emf");
    settings_store->write_string("VS2D_WMF", "INPUT_FILE", plot);
    settings_store->write_string("VS2D_WMF", "OUTPUT_FILE", folder + "/page.wmf");
    // The text is evaluated only on failure, and by then metafile() has shown the error, so there
    // is a first message to print.
    ASSERT_TRUE(metafile("VS2D_EMF", true)) << messages->texts().front();
    ASSERT_TRUE(metafile("VS2D_WMF", false));
    EXPECT_EQ(opened, (std::vector<std::string>{folder + "/page.emf", folder + "/page.wmf"}));
    // 10.1 x 5.05 units on a 4 inch page: 2.525 units an inch, 384 x 192
    // pixels; the EMF header's bounds are inclusive.
    const std::string emf = test_env::read_file(folder + "/page.emf");
    int32_t right = 0, bottom = 0;
    // An EMF header starts with a 4 byte type and a 4 byte size, then the bounds as left, top,
    // right and bottom. Right is therefore at 8 + 8 = 16 and bottom at 20. Copying the bytes
    // avoids an unaligned read.
    std::memcpy(&right, emf.data() + 16, 4);
    std::memcpy(&bottom, emf.data() + 20, 4);
    // 384 pixels over 4 inches is 96 an inch, and 5.05 / 2.525 = 2 inches gives 192 rows. Counted
    // from 0, the last ones are 383 and 191.
    EXPECT_EQ(right, 383);
    EXPECT_EQ(bottom, 191);
    const std::string wmf = test_env::read_file(folder + "/page.wmf");
    // Where char is signed this byte would be negative and never equal 0xD7, hence the cast.
    EXPECT_EQ(static_cast<uint8_t>(wmf[0]), 0xD7);
    EXPECT_TRUE(messages->messages.empty());
}

TEST_F(conversions_fixture, conversions_are_registered_under_their_routine_ids)
{
    // SetUp registers nothing, so the lookups below depend on this call.
    plot_conversions::register_plot_conversions();
    for (const std::string_view id : {routine::e1_object::plot_to_bmp.name, routine::e1_object::plot_to_jpg.name,
                                      routine::e1_object::plot_to_png.name, routine::e1_object::plot_to_tiff.name,
                                      routine::e1_object::plot_to_wmf.name, routine::e1_object::plot_to_emf.name})
        EXPECT_TRUE(routine_registered(id)) << id;
    // Through the registry, as the dispatcher runs them.
    EXPECT_FALSE((*find_routine(routine::e1_object::plot_to_bmp))(plot_conversions::read_raster_options(image_bmp)).failed());
    EXPECT_TRUE(messages->messages.empty());
    const std::string bmp = test_env::read_file(folder + "/out_BMP_");
    // A bitmap's file header takes 14 bytes and its usual info header 40, so more than 54 means
    // that pixel data follows.
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
}

} // namespace
