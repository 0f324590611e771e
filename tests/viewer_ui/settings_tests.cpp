// The viewer's settings file: first-start defaults, values from outside
// that do not read as their type, the two spellings of "Data on Right",
// the recent files and Reset Defaults.
#include <gtest/gtest.h>

#include <QSettings>
#include <filesystem>

#include "core/number_text.h"
#include "tests/support/test_env.h"
#include "tests/viewer_ui/viewer_ui_support.h"
#include "viewer/window/ui/viewer_settings.h"

namespace {

// Checks how the viewer's settings survive a trip through an INI file: what is read when keys are
// absent or malformed, and what text is written. The tests put values in either through the
// settings class or behind its back as raw text, then read them through the grouped read functions
// or search the file itself. Separators are shared by the whole process and the file outlives each
// settings object, so the fixture empties the file before a test and restores the separators after
// it. Text written through the class is flushed, or its object destroyed, before the file is
// searched.
class ViewerSettings : public ::testing::Test {
protected:
    void SetUp() override { viewer_test::clear_settings(); }
    void TearDown() override
    {
        // Some tests switch to a decimal comma, which would otherwise carry over into the next
        // test.
        set_locale_separators({".", ","});
        test_env::reset_services();
    }
    // Writes raw INI values, as a user or another program might.
    static void raw(const char* key, const char* value)
    {
        // The part of the key before the slash becomes the INI section, so Program/Left is Left
        // under [Program].
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "Quenmark", "Vistral3D");
        settings.setValue(key, value);
        // Forces the value to disk, so that a settings object created afterwards finds it.
        settings.sync();
    }
};

TEST_F(ViewerSettings, FirstStartGivesTheDefaults)
{
    const TRegistryIniFile settings;
    const viewer_window_settings window = read_window_settings(settings);
    EXPECT_EQ(window.left, 20);
    EXPECT_EQ(window.top, 20);
    EXPECT_EQ(window.width, 620);
    EXPECT_EQ(window.height, 460);
    EXPECT_FALSE(window.data_on_right);
    // This default belongs to data on the left; with data on the right it is 400, as a later test
    // expects.
    EXPECT_EQ(window.splitter, 220);
    EXPECT_TRUE(window.reference_expanded);
    EXPECT_FALSE(window.demo_mode);
    EXPECT_EQ(window.label_texts, (std::array<std::string, 6>{"E", "W", "N", "S", "Top", "Base"}));

    const viewer_reference_settings reference = read_reference_settings(settings);
    EXPECT_EQ(reference.background, 0xC0C0C0);
    // Only the Base wall of the six is checked, and only it is filled.
    EXPECT_EQ(reference.checked, (std::array<bool, 10>{true, true, true, false, true, false, false, false, false, true}));
    // Index 1 is the Base wall, the one filled; the colours, opacity and row count are the same
    // for all six.
    for (size_t w = 0; w < 6; ++w) {
        EXPECT_EQ(reference.walls[w].fill_enabled, w == 1) << w;
        EXPECT_EQ(gl_color_to_rgb(reference.walls[w].line_color), 0xFF0000);
        EXPECT_EQ(gl_color_to_rgb(reference.walls[w].fill_color), 0x00FFFF);
        EXPECT_DOUBLE_EQ(reference.walls[w].fill_opacity, 0.2);
        EXPECT_EQ(reference.walls[w].rows, 10);
    }
    const viewer_light_values lights = read_light_settings(settings);
    // The component is -1/sqrt(3), that of a unit vector with three parts of equal size.
    EXPECT_NEAR(lights.above[0], -0.57735026919, 1e-9);
    EXPECT_NEAR(lights.below[2], -0.57735026919, 1e-9);
    EXPECT_TRUE(read_generic_driver_choice());
}

// The first call finds no stored value, writes false and leaves the separators alone. Once true is
// stored, the call returns true and switches to point and comma.
TEST_F(ViewerSettings, NumberFormatIsCreatedFalseAndThenTheStoredValueRules)
{
    // The reverse of the US separators, so that keeping them and replacing them give different
    // results.
    set_locale_separators({",", "."});
    {
        // The inner block ends this object's life before the file is searched as text and written
        // by raw().
        TRegistryIniFile settings;
        EXPECT_FALSE(apply_number_format_setting(settings));
    }
    EXPECT_EQ(current_locale_separators().decimal, ",");
    // Spaces in keys are stored percent-encoded, so the search uses the encoded form.
    EXPECT_NE(viewer_test::settings_text().find("Use%20US%20Number%20Format=false"), std::string::npos);

    raw("Program/Use US Number Format", "true");
    TRegistryIniFile settings;
    EXPECT_TRUE(apply_number_format_setting(settings));
    EXPECT_EQ(current_locale_separators().decimal, ".");
    EXPECT_EQ(current_locale_separators().thousand, ",");
}

TEST_F(ViewerSettings, KeysWrittenByHandWithPlainSpacesAreRead)
{
    // The temporary object serves only to learn the path. The folder may not exist yet, since
    // nothing has been written in this test.
    const std::string file = TRegistryIniFile().file_name();
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    test_env::write_file(file, "[Program]\nUse US Number Format=true\nEast Text=Ost\n[Options]\nData on Right=true\n");
    const TRegistryIniFile settings;
    EXPECT_TRUE(settings.ReadBool("Program", "Use US Number Format", false));
    const viewer_window_settings window = read_window_settings(settings);
    EXPECT_EQ(window.label_texts[0], "Ost");
    EXPECT_TRUE(window.data_on_right);
}

// Covers text that is no number or boolean, a fraction where an integer is due, and integers out
// of range, such as 0 columns or 99999999 rows. Each falls back by itself to the default seen on a
// first start.
TEST_F(ViewerSettings, ValuesOfTheWrongTypeReadAsTheirDefaults)
{
    struct bad_value {
        const char* key;
        const char* value;
    };
    for (const bad_value& v : {bad_value{"Program/Left", "abc"}, bad_value{"Program/Width", "12.5"},
                               bad_value{"Program/WindowState", "7"}, bad_value{"Program/DemoMode", "maybe"},
                               bad_value{"Reference/Base.Alpha", "half"}, bad_value{"Reference/Top.Columns", "0"},
                               bad_value{"Reference/Top.Rows", "99999999"}, bad_value{"Reference/Axes", "2"},
                               bad_value{"OpenGL/Generic", "yes please"}})
        raw(v.key, v.value);
    // Created after the raw writes, so it reads the file with the bad values in it.
    const TRegistryIniFile settings;
    const viewer_window_settings window = read_window_settings(settings);
    EXPECT_EQ(window.left, 20);
    EXPECT_EQ(window.width, 620);
    EXPECT_EQ(window.window_state, 0);
    EXPECT_FALSE(window.demo_mode);
    const viewer_reference_settings reference = read_reference_settings(settings);
    // Walls are indexed with Top at 0 and Base at 1, unlike the label texts, where these two come
    // last.
    EXPECT_DOUBLE_EQ(reference.walls[1].fill_opacity, 0.2);
    EXPECT_EQ(reference.walls[0].columns, 10);
    EXPECT_EQ(reference.walls[0].rows, 10);
    EXPECT_TRUE(reference.checked[1]);
    EXPECT_TRUE(read_generic_driver_choice());
}

TEST_F(ViewerSettings, DataOnRightReadsInEitherSpellingAndIsWrittenInOne)
{
    struct spelling {
        const char* key;
        int splitter;  // the default that follows the side
    };
    for (const spelling& s : {spelling{"Options/Data on Right", 400}, spelling{"Options/Data On Right", 400}}) {
        // The fixture clears the file once per test, so without this the key written in the first
        // round would still be there in the second.
        viewer_test::clear_settings();
        raw(s.key, "true");
        TRegistryIniFile settings;
        viewer_window_settings window = read_window_settings(settings);
        EXPECT_TRUE(window.data_on_right) << s.key;
        EXPECT_EQ(window.splitter, s.splitter) << s.key;
        write_window_settings(settings, window);
        // The text below is read from the file, so pending writes have to reach it first.
        settings.Flush();
        const std::string text = viewer_test::settings_text();
        EXPECT_NE(text.find("Data%20On%20Right=true"), std::string::npos) << text;
        // Writing also removes the other spelling; if both stayed, the file could hold two
        // conflicting answers.
        EXPECT_EQ(text.find("Data%20on%20Right"), std::string::npos) << text;
    }
}

TEST_F(ViewerSettings, RecentFilesKeepOnlyExistingFilesInOrder)
{
    const std::string folder = test_env::make_folder("mru");
    const std::string first = folder + "/first.xml", second = folder + "/second.xml", third = folder + "/third.xml";
    for (const std::string& f : {first, second, third}) test_env::write_file(f, "x");
    // The file is deleted but its name is still passed on, so the writer has to skip it and close
    // the gap: third lands in Item_1, not Item_2.
    std::filesystem::remove(second);
    TRegistryIniFile settings;
    write_recent_files(settings, {first, second, third});
    EXPECT_EQ(settings.ReadString("MRU", "Item_0", "?"), first);
    EXPECT_EQ(settings.ReadString("MRU", "Item_1", "?"), third);
    // The default "?" tells a missing key from an empty one: unused slots are written as empty
    // text.
    for (int i = 2; i <= 9; ++i) EXPECT_EQ(settings.ReadString("MRU", "Item_" + std::to_string(i), "?"), "") << i;
    // Read from 9 down to 0, so that adding each on top leaves Item_0 first.
    settings.WriteString("MRU", "Item_5", second);  // gone: dropped
    // The result runs from the oldest to the newest entry, the reverse of the slot numbers.
    EXPECT_EQ(read_recent_files(settings), (std::vector<std::string>{third, first}));
}

TEST_F(ViewerSettings, ResetErasesEverythingButTheExportAndMovieOptions)
{
    TRegistryIniFile settings;
    // The same made-up key goes into nine sections; seven are to lose it and two are to keep it.
    for (const char* section : {"Lights", "MRU", "OpenGL", "Options", "Program", "Reference", "Spin", "AVI", "Exports"})
        settings.WriteInteger(section, "Probe", 7);
    erase_viewer_settings(settings);
    for (const char* section : {"Lights", "MRU", "OpenGL", "Options", "Program", "Reference", "Spin"})
        EXPECT_FALSE(settings.ValueExists(section, "Probe")) << section;
    // The default 0 differs from the stored 7, so a 7 shows that the key is still there.
    EXPECT_EQ(settings.ReadInteger("AVI", "Probe", 0), 7);
    EXPECT_EQ(settings.ReadInteger("Exports", "Probe", 0), 7);
}

TEST_F(ViewerSettings, RealsAreWrittenWithAPointInEveryLocale)
{
    // With a decimal comma in force, a writer that followed the locale would store 0,35.
    set_locale_separators({",", "."});
    TRegistryIniFile settings;
    viewer_reference_settings reference;
    reference.walls[1].fill_opacity = 0.35;
    write_reference_settings(settings, reference);
    settings.Flush();
    EXPECT_NE(viewer_test::settings_text().find("Base.Alpha=0.35"), std::string::npos);
    // Read back while the comma is still in force, so reading has to ignore the locale as well.
    EXPECT_DOUBLE_EQ(read_reference_settings(settings).walls[1].fill_opacity, 0.35);
}

} // namespace
