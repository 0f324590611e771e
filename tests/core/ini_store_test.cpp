/*
 * Checks that ini_store keeps sections and keys in the order of their first writing, finds them
 * without regard to case and turns them into CRLF text and back. The tests fill a store by its
 * write calls or from text, then look at it through the typed reads, to_text or the bytes that a
 * save leaves on disk. Those that save work in a folder from test_env, and a second store over the
 * same file shows what the next reader gets. For merged saves two stores load one file before
 * either saves, so each save has to join its own changes to what the file holds by then. The
 * locale separators live outside the store, so tests that change them go through separators_scope.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/ini_store.h"
#include "core/number_text.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Sets the locale separators for one test and puts the English ones back.
struct separators_scope {
    // Scopes don't nest: the end of an inner one sets point and comma, not the separators of the
    // scope around it.
    explicit separators_scope(const locale_separators& s) { set_locale_separators(s); }
    ~separators_scope() { set_locale_separators({".", ","}); }
};

} // namespace

TEST(IniStoreNames, SectionsAndKeysMatchWithoutRegardToCase)
{
    ini_store ini;
    ini.write_string("General", "Project_Folder", "/data/a");
    ini.write_string("GENERAL", "PROJECT_FOLDER", "/data/b");
    // Matching has to fold letters beyond ASCII, here Ä with ä and Ö with ö. The ß is the same in
    // both spellings, so nothing is asked about ß against SS.
    ini.write_string("Äpfel", "Größe", "1");
    ini.write_string("äPFEL", "GRÖßE", "2");

    EXPECT_EQ(ini.read_string("general", "project_folder", "?"), "/data/b");
    EXPECT_EQ(ini.read_string("ÄPFEL", "größe", "?"), "2");
    EXPECT_TRUE(ini.section_exists("gEnErAl"));
    EXPECT_TRUE(ini.value_exists("general", "Project_folder"));
    // One letter short in the key, one too many in the section: names match as a whole, not by
    // their beginning.
    EXPECT_FALSE(ini.value_exists("general", "Project_folde"));
    EXPECT_FALSE(ini.value_exists("generals", "project_folder"));
    // One section and one key each, spelled as first written.
    EXPECT_EQ(ini.section_names(), (std::vector<std::string>{"General", "Äpfel"}));
    EXPECT_EQ(ini.key_names("GENERAL"), (std::vector<std::string>{"Project_Folder"}));
    EXPECT_EQ(ini.key_names("äpfel"), (std::vector<std::string>{"Größe"}));
}

TEST(IniStoreNames, OrderIsKeptAndRewritingKeepsThePosition)
{
    ini_store ini;
    ini.write_string("ZETA", "b", "1");
    ini.write_string("ALPHA", "z", "2");
    ini.write_string("ZETA", "a", "3");
    // This finds ZETA and its key b, so only the value changes: b=4 keeps its first place and its
    // small letter. The blank line in the text stands between sections, with none after the last.
    ini.write_string("zeta", "B", "4");
    ini.write_string("MIDDLE", "k", "5");
    EXPECT_EQ(ini.to_text(), "[ZETA]\r\nb=4\r\na=3\r\n\r\n[ALPHA]\r\nz=2\r\n\r\n[MIDDLE]\r\nk=5\r\n");

    ini.delete_key("zeta", "B");
    ini.erase_section("alpha");
    EXPECT_EQ(ini.to_text(), "[ZETA]\r\na=3\r\n\r\n[MIDDLE]\r\nk=5\r\n");
    ini.delete_key("MIDDLE", "k");
    EXPECT_TRUE(ini.section_exists("MIDDLE")); // an emptied section stays
    EXPECT_EQ(ini.to_text(), "[ZETA]\r\na=3\r\n\r\n[MIDDLE]\r\n");
    ini.clear();
    EXPECT_EQ(ini.to_text(), "");
    EXPECT_TRUE(ini.section_names().empty());
}

TEST(IniStoreLoad, ParsesLinesOfEitherEnding)
{
    ini_store ini;
    // Each dropped line has its own reason: no section is open yet, it is a comment or blank, it
    // lacks an equals sign, or its key is empty. A line is split at its first equals sign, so
    // formula keeps a=b+c as its value. The blanks inside the brackets are trimmed from the
    // section name, and the last line counts though no line break ends it.
    ini.load_from_text("orphan=before any section\n"
                       "; a comment\r\n"
                       "  [ Tables ]  \r\n"
                       "\r\n"
                       "   \t\n"
                       "  COLOR_NAME_TABLE = /t/Colors.txt \r\n"
                       "  ; indented comment\n"
                       "formula=a=b+c\n"
                       "no equals sign here\n"
                       "=no key\n"
                       "empty=\n"
                       "[GENERAL]\n"
                       "x=1\n"
                       "[tables]\r\n"
                       "color_name_table=second\r\n"
                       "extra=3");
    // The key is trimmed, the value kept as it stands; a duplicate key
    // keeps its first place and takes the last value; a duplicate
    // section merges into the first.
    EXPECT_EQ(ini.to_text(), "[Tables]\r\n"
                             "COLOR_NAME_TABLE=second\r\n"
                             "formula=a=b+c\r\n"
                             "empty=\r\n"
                             "extra=3\r\n"
                             "\r\n"
                             "[GENERAL]\r\n"
                             "x=1\r\n");
    // An empty value is still a value: the key exists and reads as empty text, not as the default.
    EXPECT_TRUE(ini.value_exists("TABLES", "EMPTY"));
    EXPECT_EQ(ini.read_string("TABLES", "EMPTY", "?"), "");

    ini.load_from_text("[A]\nk= value with blanks \n");
    EXPECT_EQ(ini.read_string("a", "k", "?"), " value with blanks ");
    EXPECT_FALSE(ini.section_exists("Tables")); // loading replaces the contents

    // Lone CRs end lines too, as in files from old Macintosh editors.
    ini.load_from_text("[A]\rk=1\r\rj=2\r[B]\rx=y");
    // The doubled CR makes an empty line, which is skipped and does not end the section: j still
    // lands in A.
    EXPECT_EQ(ini.to_text(), "[A]\r\nk=1\r\nj=2\r\n\r\n[B]\r\nx=y\r\n");
}

TEST(IniStoreFile, SaveWritesCrLfSectionsAndLoadsBack)
{
    const std::string folder = test_env::make_folder("ini_roundtrip");
    ini_store ini(folder + "Menu.ini");
    ini.write_string("GRID", "FILE", "/home/ü/grid.grd");
    ini.write_integer("GRID", "COLUMNS", -12);
    ini.write_bool("GRID", "SHOW", true);
    ini.write_bool("GRID", "HIDE", false);
    ini.write_string("Plot", "TITLE", "a;b=c [x]");
    // The text is filled beforehand to show that a save that succeeds leaves the caller's string
    // alone.
    std::string error = "untouched";
    ASSERT_TRUE(ini.save(&error));
    EXPECT_EQ(error, "untouched");

    // Values are written without quotes or escapes, even with a semicolon, an equals sign or
    // brackets in them. They read back because the split is at the first equals sign and the line
    // doesn't begin with a semicolon or bracket. Booleans are written as 1 and 0, and text goes
    // out as UTF-8 without a byte order mark.
    EXPECT_EQ(test_env::read_file(folder + "Menu.ini"),
              "[GRID]\r\nFILE=/home/\xC3\xBC/grid.grd\r\nCOLUMNS=-12\r\nSHOW=1\r\nHIDE=0\r\n"
              "\r\n[Plot]\r\nTITLE=a;b=c [x]\r\n");

    // A file name given to the constructor is loaded at once; after set_file_name the tests call
    // load themselves.
    ini_store back(folder + "Menu.ini");
    EXPECT_EQ(back.to_text(), ini.to_text());
    EXPECT_EQ(back.read_integer("grid", "columns", 0), -12);
    EXPECT_TRUE(back.read_bool("grid", "show", false));
    EXPECT_FALSE(back.read_bool("grid", "hide", true));
}

TEST(IniStoreFile, ASettingsFileThatIsALinkStaysALink)
{
    // The user keeps the settings among other configuration files and
    // links them into the user folder.
    const std::string kept = test_env::make_folder("dotfiles") + "MenuSettings.ini";
    test_env::write_file(kept, "[GENERAL]\r\nA=1\r\n");
    const std::string folder = test_env::make_folder("ini_link");
    fs::create_symlink(kept, folder + "MenuSettings.ini");
    ini_store ini(folder + "MenuSettings.ini");
    ini.write_string("GENERAL", "B", "2");
    ASSERT_TRUE(ini.save());
    ini.write_string("GENERAL", "C", "3");
    ASSERT_TRUE(ini.save_merged());
    // Renaming a fresh file over the link's own name would leave a plain file here and the kept
    // file unchanged. Both kinds of save therefore have to write to the link's target, which is
    // why each is run once.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder + "MenuSettings.ini")));
    EXPECT_EQ(test_env::read_file(kept), "[GENERAL]\r\nA=1\r\nB=2\r\nC=3\r\n");
}

TEST(IniStoreFile, DecodesBomAndWindows1252AndMissingFile)
{
    const std::string folder = test_env::make_folder("ini_encoding");
    // The literal is broken before the e because a hex escape takes every hex digit that follows:
    // \x9Fe would be one escape, not a byte and a letter.
    test_env::write_file(folder + "bom.ini", "\xEF\xBB\xBF[GENERAL]\r\nNAME=Gr\xC3\xBC\xC3\x9F" "e\r\n");
    // Lines in Windows-1252 beside lines in UTF-8 (a file edited with two
    // editors): each line is decoded on its own.
    test_env::write_file(folder + "cp1252.ini", "[GENERAL]\r\nNAME=Gr\xFC\xDF" "e \x80\r\n"
                                                "OTHER=Gr\xC3\xBC\xC3\x9F" "e\r\n[M\xC4N]\r\nK=1\r\n");

    ini_store bom(folder + "bom.ini");
    // The byte order mark has to go before the lines are parsed; left in place, it would stand
    // before the opening bracket of the first section.
    EXPECT_EQ(bom.section_names(), (std::vector<std::string>{"GENERAL"}));
    EXPECT_EQ(bom.read_string("GENERAL", "NAME", "?"), "Grüße");

    ini_store cp(folder + "cp1252.ini");
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this line
    // tells the two decodings apart.
    EXPECT_EQ(cp.read_string("GENERAL", "NAME", "?"), "Grüße €");
    EXPECT_EQ(cp.read_string("GENERAL", "OTHER", "?"), "Grüße");
    // Section names are decoded before they are matched: the single byte 0xC4 becomes Ä, which
    // then folds to ä.
    EXPECT_EQ(cp.read_integer("män", "k", 0), 1);

    ini_store missing;
    missing.write_string("OLD", "K", "v");
    missing.set_file_name(folder + "none.ini");
    // A file that doesn't exist counts as empty settings: load succeeds, drops what the store held
    // and creates nothing.
    EXPECT_TRUE(missing.load());
    EXPECT_TRUE(missing.section_names().empty());
    EXPECT_FALSE(fs::exists(folder + "none.ini"));

    fs::create_directory(folder + "dir.ini");
    ini_store unreadable;
    unreadable.set_file_name(folder + "dir.ini");
    // A name that exists but can't be read as a file is a failure, unlike a missing one, so a
    // caller can tell the two cases apart.
    EXPECT_FALSE(unreadable.load());
}

TEST(IniStoreFile, FailedSaveReportsTheFileAndKeepsWhatWasThere)
{
    const std::string folder = test_env::make_folder("ini_fail");
    ini_store ini;
    ini.write_string("A", "K", "v");

    // The folder does not exist.
    const std::string lost = folder + "no_such_folder/Menu.ini";
    ini.set_file_name(lost);
    std::string error;
    EXPECT_FALSE(ini.save(&error));
    // The message is the quoted file name followed by the system's own text for the error code.
    // Since save doesn't create missing folders, that code is ENOENT here.
    EXPECT_EQ(error, "Cannot create file \"" + lost + "\". " + std::strerror(ENOENT));
    EXPECT_FALSE(fs::exists(folder + "no_such_folder"));
    EXPECT_FALSE(ini.save()); // no error text wanted

    // The name is taken by a folder with a file in it.
    const std::string taken = folder + "Taken.ini";
    fs::create_directory(taken);
    // With a file inside, the folder shows whether a failed save removed or replaced anything.
    test_env::write_file(taken + "/keep.txt", "kept");
    ini.set_file_name(taken);
    error.clear();
    EXPECT_FALSE(ini.save(&error));
    // Which error code the system gives for a folder in the file's place is left open: the test
    // asks for the fixed beginning and for some reason after it.
    EXPECT_EQ(error.rfind("Cannot create file \"" + taken + "\". ", 0), 0u) << error;
    EXPECT_GT(error.size(), ("Cannot create file \"" + taken + "\". ").size());
    EXPECT_EQ(test_env::read_file(taken + "/keep.txt"), "kept");
    // No temporary file is left behind.
    int files = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        (void)e;
        ++files;
    }
    // The one entry is the folder Taken.ini itself; a leftover from either failed save would raise
    // the count.
    EXPECT_EQ(files, 1);
}

TEST(IniStoreValues, IntegerAndBooleanTexts)
{
    // The defaults are chosen to show: -99 is the value of no text in the table, so it means that
    // the integer was refused. With true as the boolean default, false can only come from a text
    // that was read as zero.
    struct row {
        const char* text;
        int integer;  // read with default -99
        bool boolean; // read with default true
    };
    // A number outside the range of int is refused, not wrapped or cut to the limit: 2147483647 is
    // read, 2147483648 gives the default, while -2147483648 still fits. A fraction, an exponent or
    // a grouping comma makes the text no integer, and the default is returned rather than the
    // leading digits, so 1.5 doesn't read as 1.
    const row rows[] = {
        {"12", 12, true},     {" 7 ", 7, true},     {"-3", -3, true},      {"0", 0, false},
        {"+5", 5, true},      {"abc", -99, true},   {"", -99, true},       {"1.5", -99, true},
        {"2147483647", 2147483647, true},           {"2147483648", -99, true},
        {"-2147483648", std::numeric_limits<int>::min(), true},             {"1,000", -99, true},
        // A second sign is no number; tabs around it are blanks.
        {"+-5", -99, true},   {"\t9\t", 9, true},   {"1e3", -99, true},
    };
    ini_store ini;
    for (const row& r : rows) {
        ini.write_string("S", "K", r.text);
        EXPECT_EQ(ini.read_integer("s", "k", -99), r.integer) << '"' << r.text << '"';
        EXPECT_EQ(ini.read_bool("s", "k", true), r.boolean) << '"' << r.text << '"';
    }
    // A missing key and a missing section both lead to the default.
    EXPECT_EQ(ini.read_integer("S", "MISSING", 42), 42);
    EXPECT_FALSE(ini.read_bool("MISSING", "K", false));
}

TEST(IniStoreValues, RealsAreWrittenInTheFileFormAndRoundTripInEveryLocale)
{
    // The values strain the number of digits written: 0.1 and -2/3 have no exact binary form,
    // 5e-324 is the smallest positive double, 2.2250738585072014e-308 the smallest normal one, and
    // -1.7e308 lies near the far end of the range. The comparison below is exact, so one digit too
    // few would fail it.
    const double values[] = {0.1, 1234.5, -2.0 / 3.0, 1e20, 1e-300, -1.7e308, 5e-324,
                             0.0, 3.0, 123456789.123456789, 2.2250738585072014e-308};
    for (const auto& seps : {locale_separators{".", ","}, locale_separators{",", "."},
                             locale_separators{",", " "}}) {
        separators_scope scope(seps);
        ini_store ini;
        for (const double v : values) {
            ini.write_float("R", "V", v);
            const std::string text = ini.read_string("R", "V", "");
            // Comma and blank are the separators of the other two locales; either one in the text
            // would mean that the locale had leaked into the file.
            EXPECT_EQ(text.find_first_of(", "), std::string::npos) << text;
            EXPECT_EQ(ini.read_float("R", "V", 99.0), v) << text << " with decimal " << seps.decimal;
        }
        ini.write_float("R", "A", 1234.5);
        ini.write_float("R", "B", 0.1);
        ini.write_float("R", "C", 1e20);
        ini.write_float("R", "D", 3.0);
        // V still holds the last value of the loop and would come first in the text below.
        ini.delete_key("R", "V");
        EXPECT_EQ(ini.to_text(), "[R]\r\nA=1234.5\r\nB=0.1\r\nC=1e+20\r\nD=3\r\n") << seps.decimal;
    }
}

// A settings file written under one locale reads the same under another:
// ELEVATION 100.5 once read 1005 under German settings, and H_MARGIN=7,5
// (as older builds wrote it there) 75 under English ones.
TEST(IniStoreValues, SettingsWrittenUnderOneLocaleReadTheSameUnderAnother)
{
    struct row {
        const char* text;
        double value;  // 7.0: the default, the text is no real
    };
    // A single comma is taken as the decimal sign under both locales, so 7,5 reads as 7.5. With
    // two separators, alike or mixed, the text is refused and the default returned: 1.234,5 gives
    // 7.0, neither 1234.5 nor 1.234.
    const row rows[] = {
        {"100.5", 100.5}, {"7,5", 7.5},   {"-0,25", -0.25}, {"1e+20", 1e20}, {"1234", 1234},
        {"1.234,5", 7.0}, {"1,2,3", 7.0}, {"12.5.1", 7.0},  {"abc", 7.0},    {"", 7.0},
    };
    for (const auto& seps : {locale_separators{".", ","}, locale_separators{",", "."}}) {
        separators_scope scope(seps);
        for (const row& r : rows) {
            ini_store ini;
            // The text is loaded, not written with write_float, because write_float doesn't
            // produce forms such as 7,5.
            ini.load_from_text(std::string("[VS2D_TO_VS3D]\r\nELEVATION=") + r.text + "\r\n");
            EXPECT_EQ(ini.read_float("VS2D_TO_VS3D", "ELEVATION", 7.0), r.value)
                << r.text << " with decimal " << seps.decimal;
        }
    }
}

TEST(IniStoreOutside, PythonConfigparserReadsTheSavedFile)
{
    // The import is tried first, so a machine without Python skips the test instead of failing it.
    if (std::system("python3 -c 'import configparser' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 is not available";
    const std::string folder = test_env::make_folder("ini_python");
    const std::string file = folder + "MenuSettings.ini";
    ini_store ini(file);
    ini.write_string("GENERAL", "PROJECT_FOLDER", "/home/user/Projekte/Grüße");
    ini.write_integer("GENERAL", "COUNT", 42);
    ini.write_string("CONTOUR_GRID", "TITLE", "100% = a;b");
    ini.write_float("CONTOUR_GRID", "INTERVAL", 0.25);
    ini.write_bool("Plot", "SHOW", true);
    ASSERT_TRUE(ini.save());

    // Interpolation is switched off because configparser would otherwise take the percent sign in
    // TITLE for the start of a reference and raise an error. Setting optionxform to str keeps the
    // case of the keys, which it would otherwise turn to small letters.
    const std::string script =
        "import configparser,sys\n"
        "c=configparser.ConfigParser(interpolation=None)\n"
        "c.optionxform=str\n"
        "c.read(sys.argv[1],encoding='utf-8')\n"
        "print('|'.join(c.sections()))\n"
        "print(c['GENERAL']['PROJECT_FOLDER'])\n"
        "print(c.getint('GENERAL','COUNT'))\n"
        "print(c['CONTOUR_GRID']['TITLE'])\n"
        "print(c.getfloat('CONTOUR_GRID','INTERVAL'))\n"
        "print(c.getboolean('Plot','SHOW'))\n";
    const std::string script_file = folder + "read.py";
    test_env::write_file(script_file, script);
    // Error output is joined to the normal output, so a Python traceback shows up in the failed
    // comparison. SHOW was saved as 1, which getboolean reads as True.
    EXPECT_EQ(test_env::command_output("python3 '" + script_file + "' '" + file + "' 2>&1"),
              "GENERAL|CONTOUR_GRID|Plot\n/home/user/Projekte/Grüße\n42\n100% = a;b\n0.25\nTrue\n");
}

// ------------------------------------------------------------ line breaks

TEST(IniStoreLineBreaks, AValueWithALineBreakIsRefusedAndAddsNoKey)
{
    const std::string folder = test_env::make_folder("ini_breaks");
    ini_store ini(folder + "Menu.ini");
    ini.write_string("GENERAL", "TITLE", "kept");
    // Once saved, each of these would be read back as more than one line: the first as TITLE=first
    // and a separate key INJECTED. The break is tried in the value, the key and the section name,
    // since each ends up in the file as it stands. A break at the very end and a value that is
    // only a CR are refused too.
    struct {
        const char* section;
        const char* key;
        const char* value;
    } refused[] = {
        {"GENERAL", "TITLE", "first\nINJECTED=1"},
        {"GENERAL", "TITLE", "first\r\nINJECTED=2"},
        {"GENERAL", "TITLE", "first\rINJECTED=3"},
        {"GENERAL", "TITLE", "ends with a break\n"},
        {"GENERAL", "NEW_KEY", "\r"},
        {"GENERAL", "KEY\nINJECTED", "4"},
        {"GENERAL]\n[OTHER", "KEY", "5"},
    };
    for (const auto& r : refused) {
        EXPECT_FALSE(ini.write_string(r.section, r.key, r.value)) << r.value;
        // The three parts are joined because the break sits in a different one from row to row.
        EXPECT_TRUE(ini_store::holds_line_break(std::string(r.section) + r.key + r.value));
    }
    // Here the text holds a backslash followed by a letter, not the control characters, so the
    // write is accepted.
    EXPECT_TRUE(ini.write_string("GENERAL", "PATH", "C:\\new\\table\\r\\n.tab"));
    ASSERT_TRUE(ini.save());

    ini_store back(folder + "Menu.ini");
    EXPECT_EQ(back.section_names(), (std::vector<std::string>{"GENERAL"}));
    // A refused write has to leave no trace: NEW_KEY must not appear even with an empty value, and
    // TITLE keeps its earlier text instead of the part before the break.
    EXPECT_EQ(back.key_names("GENERAL"), (std::vector<std::string>{"TITLE", "PATH"}));
    EXPECT_EQ(back.read_string("GENERAL", "TITLE", "?"), "kept");
    // Backslashes are no escapes: the text reads back as written.
    EXPECT_EQ(back.read_string("GENERAL", "PATH", "?"), "C:\\new\\table\\r\\n.tab");
}

TEST(IniStoreLineBreaks, ALoneCrInAFileEndsTheLine)
{
    // Files of older runs hold no escapes; their values, backslashes and
    // all, read as they stand. A lone CR ends a line as LF does, which is
    // why a write refuses both.
    ini_store ini;
    ini.load_from_text("[GENERAL]\r\n"
                       "PATH=C:\\new\\table.tab\r\n"
                       "FIRST=1\rSECOND=2\r\n"
                       "TRAILING=x\r\r\n"
                       "NEXT=3\n"
                       "[BAD\rSECTION]\n"
                       "STAYS=4\n"
                       "[LAST]\n"
                       "K=5\n");
    EXPECT_EQ(ini.read_string("GENERAL", "PATH", "?"), "C:\\new\\table.tab");
    EXPECT_EQ(ini.read_string("GENERAL", "TRAILING", "?"), "x");
    // The CR splits the BAD header into "[BAD", which has no closing bracket, and "SECTION]",
    // which has no equals sign. Neither opens a section or adds a key, so STAYS still goes to
    // GENERAL. After TRAILING=x the first CR ends the line and the following CRLF ends an empty
    // one, so no CR stays in the value.
    EXPECT_EQ(ini.key_names("GENERAL"),
              (std::vector<std::string>{"PATH", "FIRST", "SECOND", "TRAILING", "NEXT", "STAYS"}));
    EXPECT_EQ(ini.section_names(), (std::vector<std::string>{"GENERAL", "LAST"}));
    EXPECT_EQ(ini.read_integer("LAST", "K", 0), 5);
}

// ------------------------------------------------------------ merged saves

namespace {
// Two programs' stores over one file, both read before either saves.
struct two_programs {
    // The order of the steps matters: the text is on disk before both loads, so the two stores
    // start with the same contents and each later difference comes from the test.
    std::string file;
    ini_store first, second;
    explicit two_programs(const std::string& text)
    {
        file = test_env::make_folder("ini_merge") + "MenuSettings.ini";
        test_env::write_file(file, text);
        first.set_file_name(file);
        second.set_file_name(file);
        // A constructor can't hold ASSERT_TRUE, which returns from the function it stands in, so a
        // failed load is recorded and the test runs on.
        EXPECT_TRUE(first.load());
        EXPECT_TRUE(second.load());
    }
    // Each call reads the file anew; a store from an earlier call doesn't follow later saves.
    ini_store on_disk() const { return ini_store(file); }
};
} // namespace

TEST(IniStoreMerge, EachSaveKeepsTheOthersChanges)
{
    two_programs p("[GENERAL]\r\nA=0\r\nB=0\r\nSHARED=0\r\nGONE=0\r\n[OLD]\r\nX=1\r\n");
    p.first.write_string("GENERAL", "A", "first");
    p.first.write_string("general", "shared", "first");
    p.first.write_string("FIRST_ONLY", "NEW", "1");
    p.first.delete_key("GENERAL", "GONE");
    p.first.erase_section("OLD");
    p.second.write_string("GENERAL", "B", "second");
    p.second.write_string("OLD", "ADDED", "by second");
    // The second saves first, so the first then saves with an outdated B=0 in memory. It may carry
    // over only its own changes: A, SHARED and NEW written, GONE and OLD/X removed. Writing out
    // its whole contents would put B back to 0 and lose ADDED.
    ASSERT_TRUE(p.second.save_merged());
    ASSERT_TRUE(p.first.save_merged());

    const ini_store disk = p.on_disk();
    EXPECT_EQ(disk.read_string("GENERAL", "A", "?"), "first");
    EXPECT_EQ(disk.read_string("GENERAL", "B", "?"), "second"); // the first kept its own 0 in memory
    EXPECT_EQ(disk.read_string("GENERAL", "SHARED", "?"), "first");
    EXPECT_FALSE(disk.value_exists("GENERAL", "GONE"));
    EXPECT_EQ(disk.read_string("FIRST_ONLY", "NEW", "?"), "1");
    // The erased section loses the keys the first knew; the one the
    // second added keeps it.
    EXPECT_FALSE(disk.value_exists("OLD", "X"));
    EXPECT_EQ(disk.read_string("OLD", "ADDED", "?"), "by second");
    // Keys keep the places they have in the file, and the write to "shared" went to SHARED instead
    // of adding a key in small letters.
    EXPECT_EQ(disk.key_names("GENERAL"), (std::vector<std::string>{"A", "B", "SHARED"}));

    // The second save starts from what the first one saved: only its new
    // changes count, and the first's values stay. A key that the file
    // lacks is written from the store that holds it (the second never
    // deleted OLD/X), so a file cut short or deleted is made whole again.
    p.second.write_string("GENERAL", "B", "second again");
    ASSERT_TRUE(p.second.save_merged());
    const ini_store again = p.on_disk();
    // The second loaded A=0 and didn't write it, so the value in the file wins over the one it
    // started with.
    EXPECT_EQ(again.read_string("GENERAL", "A", "?"), "first");
    EXPECT_EQ(again.read_string("GENERAL", "B", "?"), "second again");
    EXPECT_EQ(again.read_string("FIRST_ONLY", "NEW", "?"), "1");
    EXPECT_EQ(again.read_string("OLD", "X", "?"), "1");
}

TEST(IniStoreMerge, AnEmptySectionGoesOnlyWhenNothingIsLeftInIt)
{
    two_programs p("[KEEP]\r\nK=1\r\n[DROP]\r\nD=1\r\n");
    p.first.erase_section("DROP");
    ASSERT_TRUE(p.first.save_merged());
    // D was the only key in DROP, so the header goes with it. In the test above, OLD kept its
    // header because the other store had added a key there.
    EXPECT_EQ(test_env::read_file(p.file), "[KEEP]\r\nK=1\r\n");
}

TEST(IniStoreMerge, WhatTheFileLacksIsWrittenFromTheStore)
{
    // The file was deleted, or another program's file lacks keys: the
    // store's unchanged keys are written all the same.
    two_programs p("[GENERAL]\r\nA=1\r\nB=2\r\n");
    test_env::write_file(p.file, "[GENERAL]\r\nB=other\r\n");
    // B is in the file, and the store didn't change it, so "other" stays and not the loaded 2. A
    // is missing there and is added after the keys present, hence B before A.
    ASSERT_TRUE(p.first.save_merged());
    EXPECT_EQ(test_env::read_file(p.file), "[GENERAL]\r\nB=other\r\nA=1\r\n");
    fs::remove(p.file);
    // The second store still holds both keys from its load, so with no file to merge into, it
    // writes them in its own order.
    ASSERT_TRUE(p.second.save_merged());
    EXPECT_EQ(test_env::read_file(p.file), "[GENERAL]\r\nA=1\r\nB=2\r\n");
}

TEST(IniStoreMerge, AFolderInTheFilesPlaceIsReportedAsSaveReportsIt)
{
    const std::string folder = test_env::make_folder("ini_merge_unreadable");
    ini_store ini;
    ini.set_file_name(folder + "taken.ini");
    ini.write_string("A", "K", "v");
    // The folder appears only after the name is set, and the store hasn't loaded anything. A
    // merged save needs the file's present contents, and here reading them fails.
    fs::create_directory(folder + "taken.ini");
    std::string error;
    EXPECT_FALSE(ini.save_merged(&error));
    // The failure carries the same beginning as one from save, so a caller can show either message
    // in the same way.
    EXPECT_EQ(error.rfind("Cannot create file \"" + folder + "taken.ini\". ", 0), 0u) << error;
    EXPECT_TRUE(fs::is_directory(folder + "taken.ini"));
}
