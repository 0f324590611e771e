// The solid morphs on small models: MORPH_SOLIDS' element lines, the
// steps of the listed models (a model that does not load, names leading
// outside the folder, nothing to list) and the scene it writes, read back
// by Python's XML parser; SOLID_MORPH's blends of five and two frames
// read back from the frame models, the frame pictures, the datasheet list
// and the refusals.
#include "gridtools/solid_morph.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "core/solid_model.h"
#include "gridtools/grid_morph.h"
#include "gridtools/solid_tool_options.h"
#include "tests/gridding/scene_capture.h"
#include "tests/gridding/solid_test_support.h"
#include "tests/gridtools/sheet_fixture.h"
#include "tests/support/grid_nulls.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using strings = std::vector<std::string>;
using grid_nulls::null_voxel;

datasheet_cells morph_cells(const std::vector<strings>& rows)
{
    // The rows are copied into the callback, so a list written directly in the call may go away
    // while the sheet is still used. Rows and columns count from 1, with row 0 left for headings,
    // and a position outside the list reads as empty.
    datasheet_cells cells;
    cells.row_count = int(rows.size()) + 1;
    cells.cell = [rows](int column, int row) {
        if (row < 1 || row > int(rows.size()) || column < 1 || column > int(rows[size_t(row - 1)].size()))
            return std::string();
        return rows[size_t(row - 1)][size_t(column - 1)];
    };
    return cells;
}

std::string test_escape(const std::string& text)
{
    std::string out;
    // Only the quote and the less-than sign are replaced. An ampersand passes unchanged, so this
    // stands in for the scene writer's escaping just as far as the element test needs it.
    for (char c : text) out += c == '"' ? "&quot;" : c == '<' ? "&lt;" : std::string(1, c);
    return out;
}

// The fixture keeps a private settings store and collects messages for the whole test. The model
// helper writes to whatever folder is current, so a test can redirect later models by changing
// that member.
class SolidMorphs : public ::testing::Test {
protected:
    std::unique_ptr<ini_store> saved;
    std::unique_ptr<message_scope> messages;
    std::string folder;

    void SetUp() override
    {
        folder = test_env::fresh_user_folder();
        // File names are appended directly to the folder, so it has to end with a slash.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        saved = std::move(settings_store);
        settings_store = std::make_unique<ini_store>();
        solid_test::write_creation_options(*settings_store);
        messages = std::make_unique<message_scope>();
    }
    void TearDown() override
    {
        // The message scope is closed first, before the settings and services it ran with are put
        // back.
        messages.reset();
        settings_store = std::move(saved);
        test_env::reset_services();
    }
    // A 2 x 1 x 2 model of the voxels (column 0 bottom, top, column 1 ...).
    std::string model(const std::string& name, const std::vector<float>& v)
    {
        solid_model_object m;
        m.x_min = 0, m.x_spacing = 1, m.nx = 2, m.x_max = 1;
        m.y_min = 0, m.y_spacing = 1, m.ny = 1, m.y_max = 0;
        m.z_min = 0, m.z_spacing = 1, m.nz = 2, m.z_max = 1;
        EXPECT_FALSE(m.initialize(0));
        // The voxels are assigned after initialize so that they replace its contents. The list
        // must hold exactly 2 x 1 x 2 = 4 values, each column from bottom to top.
        m.voxels = v;
        EXPECT_FALSE(m.save_to_file(folder + name));
        return folder + name;
    }
    std::vector<float> voxels(const std::string& file)
    {
        solid_model_object m;
        EXPECT_FALSE(m.load_from_file(file)) << file;
        return m.voxels;
    }
};

TEST_F(SolidMorphs, ElementLinesAsTheViewerReadsThem)
{
    morph_model_scene s;
    s.minimum = -50, s.maximum = 50, s.isolevel = -40, s.cap_interval = 1;
    // The second name holds a quote and a less-than sign, which would break the attribute if the
    // writer skipped the escape function it is given.
    s.steps = {{"a.mod", 10}, {"q\"<.mod", 0}};
    const strings expected{
        "         <DRAW_TYPE Draw_Type=\"dsSolid\">",
        "            <LINE_WIDTH>1</LINE_WIDTH>",
        "         </DRAW_TYPE>",
        "         <COLOR_SCHEME Scheme=\"gcCold2Hot\">",
        "            <FILENAME></FILENAME>",
        "            <COLOR Red=\"255\" Green=\"0\" Blue=\"0\"/>",
        "            <MIN_MAX_INTERVAL>",
        "               <MINIMUM_VALUE>-50.000000</MINIMUM_VALUE>",
        "               <MAXIMUM_VALUE>50.000000</MAXIMUM_VALUE>",
        "            </MIN_MAX_INTERVAL>",
        "         </COLOR_SCHEME>",
        "         <SMOOTH_FILL Enabled=\"y\"/>",
        "         <ISOLEVEL>-40.000000</ISOLEVEL>",
        "         <CAP_SCHEME Style=\"csContoured\">1.000000</CAP_SCHEME>",
        "         <TRANSPARENCY>1</TRANSPARENCY>",
        "         <MODEL_STEP MNAME=\"a.mod\" STEPS=\"10\"/>",
        "         <MODEL_STEP MNAME=\"q&quot;&lt;.mod\" STEPS=\"0\"/>",
    };
    EXPECT_EQ(morph_model_lines(s, test_escape), expected);
}

TEST_F(SolidMorphs, ListedModelsAndTheirSteps)
{
    model("low.mod", {-50, -10, 0, -20});
    model("high.mod", {0, 50, 10, 20});
    model("mid.mod", {null_voxel, 10, 20, 15});
    morph_solids_options o;
    o.file_column = 2, o.group_name = "Morph", o.increments = 10;

    // The blank row is skipped and the spaces around the second name are trimmed. Each model gets
    // the increments towards its successor, and the last one gets 0 as nothing follows it.
    const io_result<morph_model_scene> three =
        morph_solids_scene(morph_cells({{"x", "low.mod"}, {"x", ""}, {"x", "  high.mod "}, {"x", "mid.mod"}}), o, program_run_context());
    ASSERT_TRUE(three.ok()) << three.error.text;
    EXPECT_EQ(three.value.steps,
              (std::vector<morph_model_step>{{"low.mod", 10}, {"high.mod", 10}, {"mid.mod", 0}}));
    EXPECT_EQ(three.value.group_name, "Morph");
    // The range covers all three models and ignores the null: low.mod gives -50 and high.mod gives
    // 50. The isolevel sits a tenth of the way up, -50 + 0.1 x 100 = -40, and the cap interval is
    // a hundredth of the range.
    EXPECT_DOUBLE_EQ(three.value.minimum, -50);
    EXPECT_DOUBLE_EQ(three.value.maximum, 50);
    EXPECT_DOUBLE_EQ(three.value.isolevel, -40);
    EXPECT_DOUBLE_EQ(three.value.cap_interval, 1);
    EXPECT_TRUE(messages->texts().empty());

    // The last listed model does not load: it is listed, with the steps,
    // and the last one that loaded ends the play.
    const io_result<morph_model_scene> failing =
        morph_solids_scene(morph_cells({{"", "mid.mod"}, {"", "high.mod"}, {"", "gone.mod"}}), o, program_run_context());
    ASSERT_TRUE(failing.ok());
    EXPECT_EQ(failing.value.steps,
              (std::vector<morph_model_step>{{"mid.mod", 10}, {"high.mod", 0}, {"gone.mod", 10}}));
    // Only models that loaded enter the range: mid.mod holds 10 to 20 and high.mod 0 to 50, giving
    // 0 to 50.
    EXPECT_DOUBLE_EQ(failing.value.minimum, 0);
    EXPECT_DOUBLE_EQ(failing.value.maximum, 50);
    // One unreadable model is reported once but does not stop the others from being listed.
    ASSERT_EQ(messages->texts().size(), 1u);
    EXPECT_NE(messages->texts()[0].find("gone.mod"), std::string::npos) << messages->texts()[0];

    // Names that lead outside the folder are left out.
    const std::string outside = (fs::path(folder).parent_path().parent_path() / "low.mod").string();
    // A real, loadable model is placed there, so the names can only be left out because of where
    // they lead and not because the file is absent.
    fs::copy_file(folder + "low.mod", outside, fs::copy_options::overwrite_existing);
    const io_result<morph_model_scene> guarded =
        morph_solids_scene(morph_cells({{"", "../low.mod"}, {"", outside}, {"", "sub/../mid.mod"}, {"", "low.mod"}}), o, program_run_context());
    ASSERT_TRUE(guarded.ok());
    // A name that goes down and back up still ends inside the folder, so it is accepted and listed
    // exactly as written.
    EXPECT_EQ(guarded.value.steps,
              (std::vector<morph_model_step>{{"sub/../mid.mod", 10}, {"low.mod", 0}}));
    // The copy lies outside the test's own folder and has to be removed separately.
    fs::remove(outside);

    // Nothing to play.
    EXPECT_FALSE(morph_solids_scene(morph_cells({{"", " "}, {"low.mod"}}), o, program_run_context()).ok()) << "an empty column";
    // One listed name is not enough: if no model loads there is no value range to build a scene
    // from, and the result is an error.
    EXPECT_FALSE(morph_solids_scene(morph_cells({{"", "gone.mod"}}), o, program_run_context()).ok()) << "no model loads";
}

TEST_F(SolidMorphs, TheCommandWritesTheMorphingModelScene)
{
    // The models lie in the project folder, as the command looks for them.
    scene_capture_test::scene_capture scenes;
    // From here the model helper saves into the captured project folder, where the command
    // resolves the relative names in the list.
    folder = scenes.project + "/";
    model("a.mod", {0, 1, 2, 3});
    model("b&c.mod", {4, 5, 6, 7});
    ini_store& s = *settings_store;
    s.write_integer("MORPH_SOLIDS", "FILE_COLUMN", 1);
    s.write_string("MORPH_SOLIDS", "GROUP_NAME", "Steps");
    s.write_integer("MORPH_SOLIDS", "INCREMENTS", 4);
    e4_object e4;
    EXPECT_FALSE(e4.morph_solids(read_morph_solids_options(), morph_cells({{"a.mod"}, {"b&c.mod"}}),
                                 program_run_context())
                     .failed());
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // message to index.
    EXPECT_TRUE(messages->texts().empty()) << messages->texts()[0];
    ASSERT_EQ(scenes.count(), 1u);
    // Python's parser reads the element (the name's "&" escaped by the
    // writer); the range 0 to 7 puts the isolevel at 0.7.
    const strings element = scene_capture_test::element_of(scenes.last(), "MORPH_MODEL Enabled=\"y\"");
    ASSERT_FALSE(element.empty());
    EXPECT_EQ(scene_capture_test::text_of(element, "NAME"), "Steps");
    EXPECT_EQ(scene_capture_test::count_of(element, "MODEL_STEP MNAME=\"a.mod\" STEPS=\"4\""), 1u);
    EXPECT_EQ(scene_capture_test::count_of(element, "MODEL_STEP MNAME=\"b&c.mod\" STEPS=\"0\""), 1u);
    EXPECT_EQ(scene_capture_test::text_of(element, "ISOLEVEL"), "0.700000");
    // The parser has already turned the entity back into a plain ampersand in the element above,
    // so the escaping itself has to be checked in the raw scene text.
    EXPECT_NE(scenes.texts[0].find("MNAME=\"b&amp;c.mod\""), std::string::npos);
    scene_test::expect_valid(scenes.files[0]);

    // With no rows at all the command returns its reason, and the scene count stays at the one
    // from the first call.
    const io_error none = e4.morph_solids(read_morph_solids_options(), morph_cells({}), program_run_context());
    EXPECT_EQ(scenes.count(), 1u) << "an empty list writes no scene";
    EXPECT_NE(none.text.find("names no solid model"), std::string::npos) << none.text;
}

// This fixture replaces the movie's surroundings with recorders: the layout hook notes the names
// asked for, and the registered slide show only counts its calls. Settings, messages and the model
// helper come from the base fixture.
class SolidMorphMovie : public SolidMorphs {
protected:
    std::vector<std::string> layouts;
    int slide_shows = 0;
    // The sheet starts too small for a heading row and five frames, so the command has to grow it
    // while listing.
    datasheet_grid sheet{4, 2};
    solid_morph_options o;

    void SetUp() override
    {
        SolidMorphs::SetUp();
        sheet_access_hooks().setup_layout = [this](datasheet_grid&, const std::string& layout) {
            layouts.push_back(layout);
            return true;
        };
        register_routine(routine::show_picture_slide_show, [this](datasheet_grid&) { ++slide_shows; });
        // The first model is zero except for a null at the bottom of column 1, so a blended voxel
        // is simply the last model's value times the frame's fraction.
        o.initial_model = model("first.mod", {0, 0, null_voxel, 0});
        o.final_model = model("last.mod", {10, 20, 30, 40});
        o.output_folder = folder + "frames";
        o.root_name = "m";
        o.delay = 1500;
        o.save_models = true;
    }
    void TearDown() override
    {
        // Routines go first because the slide show callback refers to this fixture.
        clear_registered_routines();
        SolidMorphs::TearDown();
    }
    std::string listed(int row) { return sheet.Cell(1, row); }
    // The movie, its failure shown as its command shows it.
    io_error movie()
    {
        const io_error e = solid_morph_movie(sheet, o, program_run_context());
        // The movie returns its failure without showing it. Passing the result on puts the text
        // into the collected messages, while a result without failure adds none.
        program_run_context().error(e);
        return e;
    }
};

TEST_F(SolidMorphMovie, FiveFramesBlendByTheFrameFraction)
{
    o.total_frames = 5;
    EXPECT_FALSE(movie().failed());
    EXPECT_TRUE(messages->texts().empty()) << messages->texts()[0];
    // Frame c + 1 is first x (1 - c / 5) + last x c / 5: t = 0.2, 0.4, 0.6;
    // the null stays null.
    const double t[] = {0.2, 0.4, 0.6};
    // Frames 2, 3 and 4 are the computed ones. For frame 2 the fraction is 1 / 5, so the last
    // voxel is 40 x 0.2 = 8. Voxel 2 stays null even though the last model holds 30 there.
    for (int c = 1; c <= 3; ++c) {
        const std::vector<float> v = voxels(solid_frame_model(o, c + 1));
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[0], 10 * t[c - 1], 1e-5) << c;
        EXPECT_NEAR(v[1], 20 * t[c - 1], 1e-5) << c;
        EXPECT_TRUE(is_null_value(v[2])) << c;
        EXPECT_NEAR(v[3], 40 * t[c - 1], 1e-5) << c;
    }
    EXPECT_FALSE(fs::exists(solid_frame_model(o, 1))) << "the end frames are the models themselves";
    EXPECT_FALSE(fs::exists(solid_frame_model(o, 5)));
    // Frame numbers are padded to three digits, so frame 7 is m_007.
    EXPECT_EQ(solid_frame_picture(o, 7), (fs::path(o.output_folder) / "m_007.jpg").string());

    EXPECT_EQ(layouts, strings{"MOVIE"});
    // Row r holds the picture of frame r, including the two end frames, and the delay with its
    // thousands separator. Loading each picture proves that a readable image was written, not just
    // a name.
    for (int r = 1; r <= 5; ++r) {
        EXPECT_EQ(listed(r), solid_frame_picture(o, r)) << r;
        EXPECT_EQ(sheet.Cell(2, r), "1,500") << r;
        EXPECT_FALSE(QImage(QString::fromStdString(listed(r))).isNull()) << listed(r);
    }
    EXPECT_EQ(listed(6), "");
    EXPECT_EQ(sheet.RowCount(), 1002) << "grown once, by the datasheet's step";
    EXPECT_EQ(sheet.Tag, 1);
    // The slide show takes its columns from its own settings section, so the movie must store the
    // two columns it has just filled: pictures in 1, delays in 2.
    EXPECT_EQ(settings_store->read_integer("PICSHOW", "FILE_COLUMN", 0), 1);
    EXPECT_EQ(settings_store->read_integer("PICSHOW", "DELAY_COLUMN", 0), 2);
    EXPECT_EQ(slide_shows, 1);
    // The working files are still there after the movie ends. The frame records are read back from
    // one of them, one for each of the five frames.
    for (const char* left : {"TEMP.A", "TEMP.B", "tmprec.tmp"}) EXPECT_TRUE(fs::exists(folder + left)) << left;
    const io_result<strings> records = read_morph_frame_records(folder + "tmprec.tmp");
    ASSERT_TRUE(records.ok());
    EXPECT_EQ(records.value.size(), 5u);
}

TEST_F(SolidMorphMovie, TwoFramesComputeNothingAndUnsavedFramesGo)
{
    o.total_frames = 2;
    movie();
    EXPECT_EQ(listed(1), (fs::path(o.output_folder) / "m_001.jpg").string());
    EXPECT_EQ(listed(2), (fs::path(o.output_folder) / "m_002.jpg").string());
    // Two frames are just the two given models, so no blending file appears. This has to be
    // checked before the longer movie below, which does blend.
    EXPECT_FALSE(fs::exists(folder + "TEMP.A")) << "no blend";

    o.total_frames = 4;
    o.save_models = false;
    // A new root name keeps this run's files apart from those of the two-frame movie.
    o.root_name = "u";
    movie();
    for (int frame = 1; frame <= 4; ++frame) {
        // Without save_models the frame models are gone once the movie is done, but the pictures
        // made from them stay, as the slide show needs them.
        EXPECT_FALSE(fs::exists(solid_frame_model(o, frame))) << frame;
        EXPECT_TRUE(fs::exists(solid_frame_picture(o, frame))) << frame;
    }
    EXPECT_EQ(listed(4), solid_frame_picture(o, 4));
    EXPECT_EQ(slide_shows, 2);
}

TEST_F(SolidMorphMovie, RefusalsListNothing)
{
    // These totals are the nearest ones outside the permitted range of 2 to 255.
    for (int32_t total : {1, 256}) {
        o.total_frames = total;
        movie();
    }
    // The total is made valid again so that the run gets past the frame check to the models.
    o.total_frames = 3;
    // This model equals the first one, so the lowest and highest values over both are 0 and there
    // is no range to map.
    o.final_model = model("flat.mod", {0, 0, null_voxel, 0});
    movie();
    o.final_model = folder + "gone.mod";
    EXPECT_TRUE(movie().failed());
    const strings texts = messages->texts();
    // The messages arrive in the order of the runs: two for the frame totals, then the flat range,
    // then the missing model. The count is asserted because the texts are indexed next.
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_NE(texts[0].find("between 2 and 255"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[2], "Sorry ... There is nothing to map (g-range = zero).");
    bool caption = false;
    for (const auto& q : messages->questions) caption = caption || q.caption == "ERROR: Nothing To Map";
    EXPECT_TRUE(caption);
    EXPECT_NE(texts[3].find("gone.mod"), std::string::npos) << texts[3];
    // No refusal may get as far as setting up the layout, filling the list or starting the slide
    // show.
    EXPECT_TRUE(layouts.empty());
    EXPECT_EQ(slide_shows, 0);
    EXPECT_EQ(listed(1), "");
}

TEST_F(SolidMorphs, ThePictureShowsEachColumnsHighestVoxel)
{
    // Column 0: its top is null, so the low voxel below shows; column 1
    // shows its top, the high end of the range.
    solid_model_object m;
    // The four values are column 0 bottom and top, then column 1 bottom and top. Seen from above,
    // column 0 shows its bottom 0 through the null, and column 1 shows 10, hiding the 5.
    ASSERT_FALSE(m.load_from_file(model("seen.mod", {0, null_voxel, 5, 10})));
    const std::string picture = folder + "seen.jpg";
    ASSERT_FALSE(save_solid_frame_picture(m, 0, 10, picture));
    const QImage image(QString::fromStdString(picture));
    ASSERT_EQ(image.width(), 400) << "two columns enlarged 200 times";
    ASSERT_EQ(image.height(), 200);
    // Each column covers 200 pixels, so x 100 and x 300 at height 100 are the middles of the two
    // squares, well away from the edge where JPEG compression mixes the colours.
    for (const auto& [x, value] : {std::pair{100, 0.0}, std::pair{300, 10.0}}) {
        // The spectrum colour keeps red in its lowest byte, then green, then blue, so the channels
        // are taken out one by one instead of comparing it with the pixel as a whole. The
        // tolerance of 24 allows for JPEG loss.
        const int32_t c = spectrum_colour(value, 0, 10);
        const QRgb seen = image.pixel(x, 100);
        EXPECT_NEAR(qRed(seen), c & 255, 24) << value;
        EXPECT_NEAR(qGreen(seen), (c >> 8) & 255, 24) << value;
        EXPECT_NEAR(qBlue(seen), (c >> 16) & 255, 24) << value;
    }
}

} // namespace
