/*
 * Builds the default settings and the binary lookup table from a menu-definition file and checks
 * them on disk and through lookups. The fixture class points the global program and user folders
 * at test copies and installs an empty settings store; each test then calls a builder and compares
 * what was stored, reported or returned. Some table tests create the defaults first, because the
 * builder needs the colour table's name from the settings. Others cover export and import, and the
 * last ones limit the file size to show that a failed write leaves the old files and settings as
 * they were.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/ini_store.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/startup.h"
#include "core/variable_table.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::string fixture_menus_file() { return test_env::data_folder() + "variable_table/menus.txt"; }

// At file scope because the hook gets only a file name and has no other way to reach the test.
// SetUp empties it, so names from an earlier test do not count.
std::vector<std::string> viewed_files;
void record_viewed_file(const std::string& file) { viewed_files.push_back(file); }

// A program folder whose menu-definition file is the fixture, spelt in
// another case than the program asks for, a user folder with a colour
// table, and an empty settings store.
class VariableTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Comes first, because the colour table and the settings file below are placed in
        // user_folder.
        test_env::fresh_user_folder();
        program_folder = test_env::make_folder("program");
        fs::create_directories(program_folder + "tables");
        menus_file_ = program_folder + "tables/Menus.TXT";
        fs::copy_file(fixture_menus_file(), menus_file_);
        // RED is 255, which is what the item COLOUR_NAME must store.
        test_env::write_file(user_folder + "color_names.tab", "RED\t255\r\nBLACK\t0\r\n");
        settings_store = std::make_unique<ini_store>();
        // Only names the file; nothing is written until a test calls save.
        settings_store->set_file_name(user_folder + "MenuSettings.ini");
        // Has no slash at the end, so the expected paths add their own.
        samples_ = documents_folder() + "/Orvane2006/Samples";
        viewed_files.clear();
        // Takes the place of the viewer that would open the list of import errors.
        core_hooks().view_import_errors = record_viewed_file;
    }

    void TearDown() override
    {
        test_env::reset_services();
        settings_store.reset();
        test_env::reset_services();
    }

    std::string value(const std::string& section, const std::string& key) const
    {
        // The fallback text tells a key that is absent from one that is stored empty.
        return settings_store->read_string(section, key, "<missing>");
    }

    std::string menus_file_;
    std::string samples_;
};

// Compared byte for byte with the written list, including the empty line at its end. The list of
// variables follows directly after it.
const char* const import_errors_header = "The following variables were not imported because\n"
                                         "they were generated from an earlier version of the\n"
                                         "program.  Do not be alarmed; the program will\n"
                                         "simply use the default values if the settings have\n"
                                         "been renamed.\n"
                                         "\n";

// Reads MenuItems.tmp back with Python's struct module, one line per
// record: section|key|the two zero bytes in hex|kind.
std::vector<std::string> records_read_by_python(const std::string& file)
{
    // The record layout is described a second time here, outside the C++ code, so that a change of
    // packing or byte order there cannot go unseen. The "<" asks for little-endian without
    // padding: 1 + 40 + 1 + 40 + 2 + 4 = 88 bytes. The two single bytes are the lengths of the
    // names, and only that many characters are printed.
    const std::string script = user_folder + "read_menu_items.py";
    test_env::write_file(script,
                         "import struct, sys\n"
                         "fmt = '<B40sB40s2si'\n"
                         "assert struct.calcsize(fmt) == 88\n"
                         "data = open(sys.argv[1], 'rb').read()\n"
                         "if len(data) % 88:\n"
                         "    print('SIZE %d' % len(data))\n"
                         "for off in range(0, len(data) - len(data) % 88, 88):\n"
                         "    sl, sec, kl, key, zero, kind = struct.unpack_from(fmt, data, off)\n"
                         "    print('%s|%s|%s|%d' % (sec[:sl].decode(), key[:kl].decode(), zero.hex(), kind))\n");
    std::vector<std::string> lines;
    int rc = 0;
    // Error output is joined to the normal output, so a Python message turns up in the returned
    // lines and in the failed comparison.
    const std::string out = test_env::command_output("python3 '" + script + "' '" + file + "' 2>&1", &rc);
    size_t pos = 0;
    while (pos < out.size()) {
        size_t end = out.find('\n', pos);
        // The last line may lack a line end; it then runs to the end of the text.
        if (end == std::string::npos) end = out.size();
        lines.push_back(out.substr(pos, end - pos));
        pos = end + 1;
    }
    // Adds a line that no expected list holds, so a script that fails without output cannot pass
    // for an empty table.
    if (rc != 0) lines.push_back("python3 exit status " + std::to_string(rc));
    return lines;
}

} // namespace

// ------------------------------------------------------------ next_field

TEST(VariableTableNextField, TakesTheTrimmedTextBeforeTheFirstComma)
{
    // line goes in; field and rest are what must come out after one call.
    struct row { const char* line; const char* field; const char* rest; };
    const row rows[] = {
        {"a,b", "a", "b"},
        {"  BOOLEAN  ,  0 , 0 ,Caption ", "BOOLEAN", "0 , 0 ,Caption"},
        {"no comma at all ", "no comma at all", ""},
        {"", "", ""},
        {",x", "", "x"},
        {"a,", "a", ""},
        {"\ta\t,\tb\t", "a", "b"},
    };
    for (const row& r : rows) {
        // The start value "stale" shows that an empty field really clears the output.
        std::string rest = r.line, field = "stale";
        // Cuts the field off the front of rest, so repeated calls walk along the line. The
        // remainder is trimmed at its ends only: "0 , 0 ,Caption" keeps its inner blanks until
        // later calls reach them.
        var_object::next_field(rest, field);
        EXPECT_EQ(field, r.field) << "line \"" << r.line << "\"";
        EXPECT_EQ(rest, r.rest) << "line \"" << r.line << "\"";
    }
}

// ------------------------------------------------------------ defaults

TEST_F(VariableTable, DefaultsOfEveryItemKind)
{
    message_scope messages;
    var_ini_object v;
    // Without a successful build every row below would fail, so the test stops here.
    ASSERT_FALSE(v.build().failed());
    EXPECT_EQ(v.base_folder(), samples_ + "/");

    struct row { const char* section; const char* key; std::string expected; };
    // Covers each item kind with the text that the settings store must hold afterwards. Booleans
    // become 1 or 0, colours become numbers, and relative file names get the samples folder in
    // front.
    const row rows[] = {
        // flags: the first character decides, so OFF reads as true
        {"TEST", "BOOL_ON", "1"},
        {"TEST", "BOOL_OFF", "1"},
        {"TEST", "BOOL_YES", "1"},
        {"TEST", "BOOL_ONE", "1"},
        {"TEST", "BOOL_NO", "0"},
        {"TEST", "BOOL_EMPTY", "0"},
        {"TEST", "BOOL_LOWER", "1"},
        // radio groups: the last line's default stays
        {"TEST", "BCH", "1"},
        {"TEST", "BCH_LAST", "0"},
        {"TEST", "CH", "1"},
        // colours: a name of the colour table (named under TABLES, which
        // is written before the items) or a number
        {"TEST", "COLOUR_NAME", "255"},
        {"TEST", "COLOUR_NUMBER", "16711680"},
        // files are relative to the samples folder; a folder is that folder
        {"TEST", "IN_FILE", samples_ + "/in.dat"},
        {"TEST", "OUT_FILE", samples_ + "/out.dat"},
        {"TEST", "IN_PICT", samples_ + "/picture.jpg"},
        {"TEST", "OUT_PICT", samples_ + "/picture.bmp"},
        {"TEST", "FOLDER", samples_ + "/"},
        {"TEST", "FPICK", "Second line"},
        {"TEST", "PATTERN", "1/3.0/White/Black/1"},
        // a TABLE item leaves the fixed TABLES value alone
        {"TABLES", "XY_TABLE", samples_ + "/xy.tab"},
        {"TEST", "INTEGER", "-12"},
        {"TEST", "INT_WORD", "5"},
        {"TEST", "INT_YES", "1"},
        {"TEST", "UINT", "7"},
        {"TEST", "UINT_EMPTY", "0"},
        {"TEST", "ITRACK", "3"},
        {"TEST", "PTRACK", "4"},
        {"TEST", "COLUMN", "5"},
        {"TEST", "STRAT", "6"},
        {"TEST", "CM", "-117"},
        {"TEST", "REAL", "2.5"},
        {"TEST", "UREAL", "-0.125"},
        {"TEST", "ANGLE", "90"},
        // texts are the whole rest of the line, commas included
        {"TEST", "STRING", "Hello,  world"},
        {"TEST", "FONT2D", "Arial/5.0/Black/-90"},
        {"TEST", "FONT3D", "Arial/10/Black"},
        {"TEST", "LTYPE", "DASH/2/Red"},
        {"TEST", "SYMBOL", "14/Red"},
        {"TEST", "FONTNAME", "Times New Roman"},
        {"TEST", "INCOL", "3"},
        {"TEST", "OUTCOL", "4"},
        {"A_SECTION_NAME_OF_MORE_THAN_FORTY_CHARACTERS", "A_KEY_NAME_OF_MORE_THAN_FORTY_CHARACTERS_TOO", "x"},
        // a sub-block's items are walked where they stand
        {"SUB", "VALUE", "1.5"},
    };
    for (const row& r : rows) EXPECT_EQ(value(r.section, r.key), r.expected) << r.section << "/" << r.key;

    // Lines that carry no item write nothing; the unknown kind is reported
    // and the walk goes on (the lines after it are written above).
    EXPECT_FALSE(settings_store->value_exists("TEST", "WIDGET"));
    EXPECT_FALSE(settings_store->section_exists("SPECIAL_EDITOR"));
    EXPECT_FALSE(settings_store->section_exists("TEST_MENU"));
    // The whole list is compared, so any further message from the build would fail too.
    EXPECT_EQ(messages.texts(), (std::vector<std::string>{"Error: Missing Integer", "Unrecognized Command = WIDGET"}));
}

TEST_F(VariableTable, FixedGeneralAndTablesValues)
{
    // Uses the free function and not a var_ini_object, so the values are checked the way a caller
    // gets them.
    create_default_settings();
    const std::string u = user_folder;
    struct row { const char* section; const char* key; std::string expected; };
    // The first rows point into the samples folder and the later ones, from COLOR_NAME_TABLE on,
    // into the user folder.
    const row rows[] = {
        {"GENERAL", "PROJECT_FOLDER", samples_},
        {"TABLES", "BOREHOLE_SURVEY_TABLE", samples_ + "/borehole_survey.tab"},
        {"TABLES", "COLORFILL_TABLE", samples_ + "/color_fill.tab"},
        {"TABLES", "COLOR_INDEX_TABLE", samples_ + "/color_index.tab"},
        {"TABLES", "CONTOUR_LINE_TABLE", samples_ + "/contours.tab"},
        {"TABLES", "IDATA_1_SCALE_TABLE", samples_ + "/custom_benzene_scale.tab"},
        {"TABLES", "IDATA_2_SCALE_TABLE", samples_ + "/custom_porosity_scale.tab"},
        {"TABLES", "IDATA_3_SCALE_TABLE", samples_ + "/custom_gold_scale.tab"},
        {"TABLES", "IDATA_4_SCALE_TABLE", samples_ + "/custom_sand_scale.tab"},
        {"TABLES", "IDWTB_SECTOR_TABLE", samples_ + "/idwtb_sectors.tab"},
        {"TABLES", "LAND_GRID_TABLE", samples_ + "/land_grid.tab"},
        {"TABLES", "LINE_STYLE_INDEX_TABLE", samples_ + "/line_index.tab"},
        {"TABLES", "PATTERN_INDEX_TABLE", samples_ + "/pattern_index.tab"},
        {"TABLES", "POLYGON_TABLE", samples_ + "/polygon.tab"},
        {"TABLES", "SYMBOL_INDEX_TABLE", samples_ + "/symbol_index.tab"},
        {"TABLES", "SYMBOL_RANGE_TABLE", samples_ + "/symbol_range.tab"},
        {"TABLES", "XY_TABLE", samples_ + "/xy.tab"},
        {"TABLES", "XY_PAIR_TABLE", samples_ + "/x1y1x2y2.tab"},
        {"TABLES", "COLOR_NAME_TABLE", u + "color_names.tab"},
        {"TABLES", "DENSITY_TABLE", u + "density.tab"},
        {"TABLES", "DESCRIPTOR_TABLE", u + "Descriptors/Petroleum_Geology.tab"},
        {"TABLES", "DLG_TABLE", u + "dlg_attributes.tab"},
        {"TABLES", "PATTERN_TABLE", u + "ov_pat.pat"},
        {"TABLES", "SYMBOL_TABLE", u + "ov_sym.sym"},
        {"TABLES", "WELL_STATUS_TABLE", u + "well_status.tab"},
    };
    for (const row& r : rows) EXPECT_EQ(value(r.section, r.key), r.expected) << r.section << "/" << r.key;
    // Pins the path itself; elsewhere samples_ is taken from documents_folder, which would hide a
    // change in that function.
    EXPECT_EQ(samples_, test_env::home() + "/Documents/Orvane2006/Samples");
    // 17 tables in the samples folder and 7 in the user folder; an additional key would go
    // unnoticed by the rows above.
    EXPECT_EQ(settings_store->key_names("TABLES").size(), 24u);
}

TEST_F(VariableTable, DecimalCommaLocale)
{
    // Covers just the building of the defaults and is set back before the checks, as the
    // separators are global.
    set_locale_separators({",", "."});
    create_default_settings();
    set_locale_separators({".", ","});
    // The settings file holds numbers in the file form in every locale.
    EXPECT_EQ(value("TEST", "PATTERN"), "1/3.0/White/Black/1");
    EXPECT_EQ(value("TEST", "REAL"), "2.5");
    EXPECT_EQ(value("TEST", "STRING"), "Hello,  world");
    EXPECT_EQ(value("TEST", "FONT2D"), "Arial/5.0/Black/-90");
}

TEST_F(VariableTable, RestoreKeepsKeysThatNoItemMentions)
{
    // The first two keys are named by no item and must survive. The next two hold values other
    // than their defaults and must be overwritten: one comes from an item, the other from the
    // fixed tables.
    settings_store->write_string("TEST", "EXTRA", "kept");
    settings_store->write_string("OTHER", "KEY", "also kept");
    settings_store->write_string("TEST", "BOOL_NO", "1");
    settings_store->write_string("TABLES", "XY_TABLE", "/somewhere/else.tab");
    core_hooks().create_default_settings = [] { create_default_settings(); };
    restore_default_settings();
    // The hook is global and is cleared so that it does not reach later tests.
    core_hooks().create_default_settings = nullptr;
    EXPECT_EQ(value("TEST", "EXTRA"), "kept");
    EXPECT_EQ(value("OTHER", "KEY"), "also kept");
    EXPECT_EQ(value("TEST", "BOOL_NO"), "0");
    EXPECT_EQ(value("TABLES", "XY_TABLE"), samples_ + "/xy.tab");
    EXPECT_EQ(value("TEST", "REAL"), "2.5");
}

TEST_F(VariableTable, MissingMenuFileIsReportedAndChangesNothing)
{
    fs::remove(menus_file_);
    // The default is 0, so a build that wrote anything before noticing the missing file would
    // change the text compared below.
    settings_store->write_string("TEST", "BOOL_NO", "1");
    const std::string before = settings_store->to_text();
    message_scope messages;
    var_ini_object v;
    const io_error failure = v.build();
    // The failure comes back as a value and the store stays untouched, so the caller can show the
    // error and go on with the old settings.
    EXPECT_EQ(failure.code, io_error_code::cannot_open);
    EXPECT_EQ(settings_store->to_text(), before);
    EXPECT_TRUE(messages.messages.empty()) << "the caller shows the error";
    EXPECT_NE(failure.text.find("menus.txt"), std::string::npos) << failure.text;

    // The lookup table is rebuilt empty: no stale kinds are found.
    var_bin_object b;
    EXPECT_TRUE(b.build().failed());
    // The failed build has still made the file, with no records in it. A lookup therefore answers
    // "none" and gives no error.
    EXPECT_EQ(fs::file_size(var_bin_object::file_name()), 0u);
    EXPECT_EQ(b.lookup("TEST", "BOOL_ON").value, var_kind_none);
}

// ------------------------------------------------------------ MenuItems.tmp

TEST_F(VariableTable, LookupTableRecordsReadByPython)
{
    // Catches the reports of the builds, such as the one for the unknown item kind; they are not
    // checked here.
    message_scope messages;
    create_default_settings(); // the colour table's name for the COLOR items
    // A second build starts the file from scratch.
    build_variable_lookup_table();
    // A build that appended would give each record twice.
    build_variable_lookup_table();

    // The two zero bytes between the key and the kind, printed in hex.
    const std::string z = "|0000|";
    // One record per item line, in the order of the menu file. The kinds are 1 boolean, 2 colour,
    // 3 file, 4 integer, 5 real and 6 text.
    std::vector<std::string> expected;
    // BCH and BCH_LAST appear twice because each line of a radio group writes its own record;
    // duplicates are not merged.
    for (const char* k : {"BOOL_ON", "BOOL_OFF", "BOOL_YES", "BOOL_ONE", "BOOL_NO", "BOOL_EMPTY", "BOOL_LOWER",
                          "BCH", "BCH", "BCH_LAST", "BCH_LAST"})
        expected.push_back(std::string("TEST|") + k + z + "1");
    for (int i = 0; i < 3; ++i) expected.push_back("TEST|CH" + z + "4");
    for (const char* k : {"COLOUR_NAME", "COLOUR_NUMBER"}) expected.push_back(std::string("TEST|") + k + z + "2");
    for (const char* k : {"IN_FILE", "OUT_FILE", "IN_PICT", "OUT_PICT"})
        expected.push_back(std::string("TEST|") + k + z + "3");
    for (const char* k : {"FOLDER", "FPICK", "PATTERN"}) expected.push_back(std::string("TEST|") + k + z + "6");
    // The item's own record has kind 6, although other names in TABLES that no item mentions are
    // looked up as files.
    expected.push_back("TABLES|XY_TABLE" + z + "6");
    for (const char* k : {"INTEGER", "INT_WORD", "INT_YES", "UINT", "UINT_EMPTY", "ITRACK", "PTRACK", "COLUMN",
                          "STRAT", "CM"})
        expected.push_back(std::string("TEST|") + k + z + "4");
    for (const char* k : {"REAL", "UREAL", "ANGLE"}) expected.push_back(std::string("TEST|") + k + z + "5");
    for (const char* k : {"STRING", "FONT2D", "FONT3D", "LTYPE", "SYMBOL", "FONTNAME"})
        expected.push_back(std::string("TEST|") + k + z + "6");
    for (const char* k : {"INCOL", "OUTCOL"}) expected.push_back(std::string("TEST|") + k + z + "4");
    // Cut to 40 characters.
    expected.push_back("A_SECTION_NAME_OF_MORE_THAN_FORTY_CHARAC|A_KEY_NAME_OF_MORE_THAN_FORTY_CHARACTERS" + z + "6");
    expected.push_back("SUB|VALUE" + z + "5");

    EXPECT_EQ(records_read_by_python(var_bin_object::file_name()), expected);
    // 47 records of 88 bytes make 4136, so nothing follows the last record and no header comes
    // before the first.
    EXPECT_EQ(fs::file_size(var_bin_object::file_name()), 88u * expected.size());
}

TEST_F(VariableTable, LookupMatchesSectionAndKeyExactly)
{
    create_default_settings();
    build_variable_lookup_table();
    // The command-file processor looks up through an object of its own.
    var_bin_object v;
    struct row { const char* section; const char* key; int32_t kind; };
    // Both names must match in full and in case: "BOOL_O" does not find "BOOL_ON". The tables
    // without an item are known only under the exact section TABLES, and XY_TABLE keeps the kind
    // of its record.
    const row rows[] = {
        {"TEST", "BOOL_ON", var_kind_boolean},
        {"TEST", "COLOUR_NAME", var_kind_colour},
        {"TEST", "IN_FILE", var_kind_file},
        {"TEST", "INCOL", var_kind_integer},
        {"SUB", "VALUE", var_kind_real},
        {"TABLES", "XY_TABLE", var_kind_text},
        // Tables that commands read though no item names them.
        {"TABLES", "XY_PAIR_TABLE", var_kind_file},
        {"TABLES", "DESCRIPTOR_TABLE", var_kind_file},
        {"TABLES", "LITHOLOGY_TABLE", var_kind_file},
        {"TABLES", "NO_SUCH_TABLE", var_kind_none},
        {"tables", "XY_PAIR_TABLE", var_kind_none},
        {"TEST", "XY_PAIR_TABLE", var_kind_none},
        {"TEST", "FONTNAME", var_kind_text},
        {"test", "BOOL_ON", var_kind_none},
        {"TEST", "bool_on", var_kind_none},
        {"TEST", "BOOL_O", var_kind_none},
        {"TEST", "WIDGET", var_kind_none},
        {"", "", var_kind_none},
        // names longer than 40 characters are stored cut, so the full
        // name is not found and the cut one is
        {"A_SECTION_NAME_OF_MORE_THAN_FORTY_CHARACTERS", "A_KEY_NAME_OF_MORE_THAN_FORTY_CHARACTERS_TOO",
         var_kind_none},
        {"A_SECTION_NAME_OF_MORE_THAN_FORTY_CHARAC", "A_KEY_NAME_OF_MORE_THAN_FORTY_CHARACTERS", var_kind_text},
    };
    for (const row& r : rows) EXPECT_EQ(v.lookup(r.section, r.key).value, r.kind) << r.section << "/" << r.key;
}

TEST_F(VariableTable, LookupIgnoresAShortRecordAtTheEnd)
{
    create_default_settings();
    build_variable_lookup_table();
    // Cut the last record (SUB/VALUE) short.
    const auto size = fs::file_size(var_bin_object::file_name());
    // 78 of the last 88 bytes remain. A reader that took them as a record could give a kind from
    // bytes that are no longer there.
    fs::resize_file(var_bin_object::file_name(), size - 10);
    var_bin_object v;
    EXPECT_EQ(v.lookup("SUB", "VALUE").value, var_kind_none);
    // The whole records before the cut one still count.
    EXPECT_EQ(v.lookup("TEST", "INCOL").value, var_kind_integer);

    // A table that is not there is an error naming it, not a kind.
    fs::remove(var_bin_object::file_name());
    // Callers have to look at the error before the value: a missing table is a different case from
    // a name that the table lacks.
    const io_result<int32_t> missing = var_bin_object().lookup("TEST", "INCOL");
    EXPECT_EQ(missing.error.code, io_error_code::cannot_open);
    EXPECT_NE(missing.error.text.find(var_bin_object::file_name()), std::string::npos);
}

TEST_F(VariableTable, ALookupSeesTheTableAsItIsNow)
{
    // A reader that has read the table answers from it until the table is
    // rebuilt (replaced under its name), rewritten in place or deleted.
    create_default_settings();
    build_variable_lookup_table();
    var_bin_object reader;
    // Makes the reader load the table first; otherwise the later lookups would not show that it
    // notices changes.
    ASSERT_EQ(reader.lookup("TEST", "INCOL").value, var_kind_integer);

    // Rebuilt from a menu file without that variable.
    test_env::write_file(menus_file_, "[ONLY] One Option,only.htm\nREAL,0,F,Size,ONLY,SIZE,1.5\nEND\n");
    ASSERT_FALSE(build_variable_lookup_table().failed());
    // Needs no wait: a rebuild in the same program is seen at once, while changes made from
    // outside are found only at the next check.
    EXPECT_EQ(reader.lookup("TEST", "INCOL").value, var_kind_none);
    EXPECT_EQ(reader.lookup("ONLY", "SIZE").value, var_kind_real);

    // Changes by another program are looked for ten times a second.
    const auto after_a_check_interval = [] { std::this_thread::sleep_for(std::chrono::milliseconds(150)); };
    // Rewritten in place, one record shorter: the cut record is gone.
    fs::resize_file(var_bin_object::file_name(), fs::file_size(var_bin_object::file_name()) - 1);
    // 150 ms is longer than the 100 ms between two checks. Without the wait the reader could still
    // answer from the table it holds.
    after_a_check_interval();
    // The file held one record of 88 bytes; at 87 there is no whole record left, which means
    // "none" and not an error.
    EXPECT_EQ(reader.lookup("ONLY", "SIZE").value, var_kind_none);

    fs::remove(var_bin_object::file_name());
    after_a_check_interval();
    // A deleted table must not be answered from memory.
    EXPECT_EQ(reader.lookup("ONLY", "SIZE").error.code, io_error_code::cannot_open);
}

TEST_F(VariableTable, NumberDefaultsReadTheFileFormInEveryLocale)
{
    // Defaults of INTEGER and REAL items are numbers of a file: "." is the
    // decimal point whatever the locale (a comma ends the field); a
    // text that is not a number of the kind reads 0 (an integer's goes on
    // to the option words and is reported there).
    struct row { const char* kind; const char* text; const char* stored; };
    // 2147483647 is the largest 32-bit integer and is kept; one more reads as 0. Reals beyond the
    // range of a double, such as 1e400, read as 0 as well, and so does 1e-400, which is too small.
    const row rows[] = {
        {"INTEGER", "+5", "5"},        {"INTEGER", "-12", "-12"},    {"INTEGER", "+-5", "0"},
        {"INTEGER", "2147483647", "2147483647"},                     {"INTEGER", "2147483648", "0"},
        {"INTEGER", "1.5", "0"},       {"INTEGER", "1e3", "0"},
        {"REAL", "+2.5", "2.5"},       {"REAL", "-.5", "-0.5"},      {"REAL", "5.", "5"},
        {"REAL", "1.5e3", "1500"},     {"REAL", "1 000", "0"},        {"REAL", "1.2.3", "0"},
        {"REAL", "+-2", "0"},          {"REAL", "inf", "0"},         {"REAL", "nan", "0"},
        {"REAL", "1e400", "0"},        {"REAL", "1e-400", "0"},
    };
    std::string menus = "[NUMS] Numbers,nums.htm\n";
    // Each row becomes an item line with a key of its own, K0, K1 and so on, such as
    // "INTEGER,0,F,Item,NUMS,K0,+5". The row's number is then enough to find its value.
    for (size_t i = 0; i < std::size(rows); ++i)
        menus += std::string(rows[i].kind) + ",0,F,Item,NUMS,K" + std::to_string(i) + "," + rows[i].text + "\n";
    menus += "END\n";
    test_env::write_file(menus_file_, menus);
    // Runs once per locale, each time with a new store and without the old file, so that the
    // second run cannot find values left by the first.
    const auto build = [&] {
        message_scope messages;
        fs::remove(user_folder + "MenuSettings.ini");
        settings_store = std::make_unique<ini_store>();
        settings_store->set_file_name(user_folder + "MenuSettings.ini");
        var_ini_object v;
        EXPECT_FALSE(v.build().failed());
        std::vector<std::string> stored;
        for (size_t i = 0; i < std::size(rows); ++i) stored.push_back(value("NUMS", "K" + std::to_string(i)));
        // Returns the messages together with the values, so the comparison of the two locales
        // covers both.
        return std::pair{stored, messages.texts()};
    };
    const auto [point, comma] = test_locales::read_in_both_locales(build);
    EXPECT_EQ(comma, point) << "the comma locale stores the same";
    for (size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(point.first[i], rows[i].stored) << rows[i].kind << " \"" << rows[i].text << '"';
    // Only the four integers that cannot be read are reported, in file order. A real that cannot
    // be read becomes 0 without a message.
    EXPECT_EQ(point.second, (std::vector<std::string>{"Error: \"+-5\" is an unrecognized constant.",
                                                      "Error: \"2147483648\" is an unrecognized constant.",
                                                      "Error: \"1.5\" is an unrecognized constant.",
                                                      "Error: \"1e3\" is an unrecognized constant."}));
}

// ------------------------------------------------------------ export and import

TEST_F(VariableTable, ExportCopiesTheFileAsLastSaved)
{
    const std::string destination = user_folder + "exported.ini";
    // The destination is itself a setting, so export_settings takes no argument.
    settings_store->write_string("MENU_EXPORT", "FILE_NAME", destination);
    settings_store->write_string("TEST", "VALUE", "saved");
    ASSERT_TRUE(settings_store->save());
    const std::string on_disk = test_env::read_file(settings_store->file_name());
    // Changes the store but not the file, so the two differ when the export runs. An export
    // written from memory would carry this value.
    settings_store->write_string("TEST", "VALUE", "not saved yet");
    EXPECT_FALSE(export_settings().failed());
    EXPECT_EQ(test_env::read_file(destination), on_disk);
    // Makes sure that the file compared above really held the saved value.
    EXPECT_NE(on_disk.find("VALUE=saved"), std::string::npos);
}

TEST_F(VariableTable, ImportListsUnknownVariablesAndOpensTheList)
{
    const std::string file = user_folder + "import.ini";
    settings_store->write_string("MENU_IMPORT", "FILE_NAME", file);
    // Import sets only variables that the store already holds, so the two keys that should arrive
    // have to exist first.
    settings_store->write_string("TEST", "BOOL_ON", "1");
    settings_store->write_string("TEST", "STRING", "old");
    // Mixes the cases in one file: other letter case, an unknown key, an unknown section, blanks
    // around a section line, a line without an equals sign, and a value that starts with a
    // bracket.
    test_env::write_file(file, "[test]\r\n"
                               "bool_on=0\r\n"
                               "UNKNOWN_KEY=5\r\n"
                               "\r\n"
                               "[NOSUCH]\r\n"
                               "A=1\r\n"
                               "  [TEST]  \r\n"
                               "a line without an equals sign\r\n"
                               "STRING=[bracketed], text\r\n");
    ASSERT_FALSE(import_settings().failed());
    // Sections and keys are found without regard to case; a value that
    // holds brackets is no section line.
    EXPECT_EQ(value("TEST", "BOOL_ON"), "0");
    EXPECT_EQ(value("TEST", "STRING"), "[bracketed], text");
    EXPECT_FALSE(settings_store->value_exists("TEST", "UNKNOWN_KEY"));
    EXPECT_FALSE(settings_store->section_exists("NOSUCH"));
    // Names are listed as the file spells them, so "test" stays in small letters. The line without
    // an equals sign appears as its section with an empty key.
    EXPECT_EQ(test_env::read_file(import_errors_file_name()),
              std::string(import_errors_header) + "test,UNKNOWN_KEY\nNOSUCH,A\nTEST,\n");
    EXPECT_EQ(viewed_files, std::vector<std::string>{user_folder + "Menu_Import_Errors.txt"});
}

TEST_F(VariableTable, ImportOfKnownKeysWritesOnlyTheHeader)
{
    const std::string file = user_folder + "import.ini";
    settings_store->write_string("MENU_IMPORT", "FILE_NAME", file);
    // The key has to be there already, or the import would list it as unknown.
    settings_store->write_string("TEST", "REAL", "1.0");
    test_env::write_file(import_errors_file_name(), "an old list that is replaced\n");
    // Lone CR line ends, as an old Macintosh editor writes them.
    test_env::write_file(file, "[TEST]\rREAL=2.5\r");
    ASSERT_FALSE(import_settings().failed());
    EXPECT_EQ(value("TEST", "REAL"), "2.5");
    // The old list is replaced even though nothing is wrong, so it cannot be taken for the result
    // of this import.
    EXPECT_EQ(test_env::read_file(import_errors_file_name()), import_errors_header);
    // The list is opened only when it names a variable.
    EXPECT_TRUE(viewed_files.empty());
}

TEST_F(VariableTable, ImportOfAMissingFileIsReported)
{
    settings_store->write_string("MENU_IMPORT", "FILE_NAME", user_folder + "no_such_file.ini");
    settings_store->write_string("TEST", "REAL", "1.0");
    const std::string before = settings_store->to_text();
    const io_error failure = import_settings();
    EXPECT_EQ(failure.code, io_error_code::cannot_open);
    EXPECT_NE(failure.text.find("no_such_file.ini"), std::string::npos) << failure.text;
    // Compares the whole store, since the import must fail before it changes any value.
    EXPECT_EQ(settings_store->to_text(), before);
    EXPECT_TRUE(viewed_files.empty());
}

// ------------------------------------------------------------ replacing the files whole

TEST_F(VariableTable, ARebuildReplacesTheTableAndAReaderKeepsTheOldOne)
{
    create_default_settings(); // the colour table's name for the COLOR items
    build_variable_lookup_table();
    const std::string table = var_bin_object::file_name();
    // Read before the rebuild, as the name leads to the new table afterwards.
    const std::string old_table = test_env::read_file(table);
    ASSERT_FALSE(old_table.empty());
    // Another program has the table of its run open while this one starts
    // a command file with other menus.
    std::ifstream reader(table, std::ios::binary);
    // This menu has a single item, so the new table is one record long and cannot be mistaken for
    // the old one.
    test_env::write_file(menus_file_, "REAL,0,0,Caption,SUB,VALUE,1.5\r\n");
    build_variable_lookup_table();

    std::ostringstream seen;
    seen << reader.rdbuf();
    // The stream was opened before the rebuild and still gives every old byte. This holds only if
    // the new table is written as a separate file and put under the name; writing into the old
    // file would change it under the reader.
    EXPECT_EQ(seen.str(), old_table);
    EXPECT_EQ(records_read_by_python(table), (std::vector<std::string>{"SUB|VALUE|0000|5"}));
}

TEST_F(VariableTable, ATableThatCannotBeWrittenLeavesTheOldOne)
{
    create_default_settings(); // the colour table's name for the COLOR items
    build_variable_lookup_table();
    const std::string old_table = test_env::read_file(var_bin_object::file_name());
    message_scope messages;
    var_bin_object v;
    // The full table has 4136 bytes, so the write has to break off partway.
    file_size_limit limit(100); // the table is longer
    const io_error built = v.build();
    // Lifted before the checks, so that only the build runs under the limit.
    limit.lift();

    EXPECT_EQ(built.code, io_error_code::cannot_write);
    EXPECT_EQ(test_env::read_file(var_bin_object::file_name()), old_table);
    // The message ends with the system's own text for EFBIG, so the error number has to be kept
    // until the message is made.
    EXPECT_EQ(built.text, "Cannot create file \"" + var_bin_object::file_name() + "\". " + std::strerror(EFBIG));
    // The object whose build failed still answers from the old table. SUB/VALUE is its last
    // record, so the table is whole to the end.
    EXPECT_EQ(v.lookup("SUB", "VALUE").value, var_kind_real);
}

TEST_F(VariableTable, AnImportListThatCannotBeWrittenLeavesTheSettingsAndTheOldList)
{
    const std::string file = user_folder + "import.ini";
    settings_store->write_string("MENU_IMPORT", "FILE_NAME", file);
    settings_store->write_string("TEST", "REAL", "1.0");
    test_env::write_file(import_errors_file_name(), "the old list\n");
    // Holds a known and an unknown variable: the first would change the settings, the second would
    // have to be listed.
    test_env::write_file(file, "[TEST]\nREAL=2.5\nUNKNOWN=1\n");
    message_scope messages;
    file_size_limit limit(100); // the list's header is longer
    const io_error imported = import_settings();
    limit.lift();

    EXPECT_EQ(imported.code, io_error_code::cannot_write);
    EXPECT_NE(imported.text.find(import_errors_file_name()), std::string::npos) << imported.text;
    // REAL keeps its old value although the import file names it, so a list that cannot be written
    // must stop the import before any setting changes.
    EXPECT_EQ(value("TEST", "REAL"), "1.0");
    EXPECT_EQ(test_env::read_file(import_errors_file_name()), "the old list\n");
    EXPECT_TRUE(messages.messages.empty()) << "the caller shows the error";
    // The old list is still there, but it does not belong to this import and is not opened.
    EXPECT_TRUE(viewed_files.empty());
}
