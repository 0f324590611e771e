/*
 * Drives the import, export and lookup of lithology and stratigraphy units in a scratch project,
 * and judges the outcome by what the database, the written files and the thrown errors show.
 * Parsing one line is checked first on a bare record, then whole files go through load into the
 * tables, and rows() reads them back as text with a bar between the columns. Later cases build on
 * units stored earlier in the same test, so the order of the imports matters: G-Values continue
 * from the ones already stored, and an existing name is skipped or overwritten depending on
 * updateExisting. The case with two databases must also switch the data module from one project
 * folder to the other and back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boreholedb/borehole_queries.h"
#include "boreholedb/data_module.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "exchange/borehole_text_file.h"
#include "exchange/load_data_module.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"

namespace {

using TypeTables = ExchangeProject;
// The column order here is the field order of the expected strings, with thickness before fill.
// Sorting by Name makes the row order independent of the order of import.
constexpr const char* lith_columns =
        "SELECT Name, PatternTypeId, PatternSize, Background, Foreground, PatternThick, FillPercent, Density, "
        "[G-Value] FROM LithType ORDER BY Name";

TEST_F(TypeTables, TypeLinesTakeTheirDefaults)
{
    struct line_case {
        std::string line;
        std::string name;
        int pattern, background, foreground, thickness, fill;
        double size, density, g_value;
    };
    // The second field is number/size/background/foreground/thickness, then come fill, density and
    // G-Value. So 5/2/255/0/3, 60, 2.5 and 7 fill the whole Clay record. A field that does not
    // parse falls back on its own, without spoiling the rest of the line: in the Marl line the
    // density 12,5 becomes 1.0 while 1.5e1 is still read as 15. A G-Value of -1 marks a line that
    // gave none. The 90-character name is cut to 80.
    const line_case cases[] = {
        {"Sand", "Sand", 1, 16777215, 0, 1, 100, 3.0, 1.0, -1.0},
        {"  Clay  \t5/2/255/0/3\t60\t2.5\t7", "Clay", 5, 255, 0, 3, 60, 2.0, 2.5, 7.0},
        {"Silt\t\tabc\tnone\t", "Silt", 1, 16777215, 0, 1, 100, 3.0, 1.0, -1.0},
        // A comma is no decimal separator in these files.
        {"Marl\t2\t50\t12,5\t1.5e1", "Marl", 2, 16777215, 0, 1, 50, 3.0, 1.0, 15.0},
        {std::string(90, 'x'), std::string(80, 'x'), 1, 16777215, 0, 1, 100, 3.0, 1.0, -1.0},
    };
    for (const line_case& c : cases) {
        TGeoTypeRec r;
        TdmLoad::ParseTypeLine(c.line, r);
        EXPECT_EQ(r.Name, c.name) << c.line;
        EXPECT_EQ(r.Pattern.number, c.pattern) << c.line;
        EXPECT_DOUBLE_EQ(r.Pattern.density, c.size) << c.line;
        EXPECT_EQ(r.Pattern.background, c.background) << c.line;
        EXPECT_EQ(r.Pattern.foreground, c.foreground) << c.line;
        EXPECT_EQ(r.Pattern.thickness, c.thickness) << c.line;
        EXPECT_EQ(r.FillPercent, c.fill) << c.line;
        EXPECT_DOUBLE_EQ(r.Density, c.density) << c.line;
        EXPECT_DOUBLE_EQ(r.GValue, c.g_value) << c.line;
    }
}

TEST_F(TypeTables, ExportWritesTheLineFormatAndReadsBackUnchanged)
{
    const std::string tab = test_env::home() + "/in.tab";
    // The blank line and the bare line feed after Clay are deliberate: the import must skip the
    // one and accept the other among lines that end in CR LF.
    test_env::write_file(tab, "Sand\t5/2.5/255/0/2\t60\t2.25\t7\r\n\r\nClay\n210 Gravel\r\n");
    load.ImportTypesFromTab(tab, load_type_table::lith, false);
    // Clay gets the next G-Value after 7; a name beginning with digits
    // takes its pattern and foreground from them (210: pattern 21, 10%).
    const std::vector<std::string> expected = {
        "210 Gravel|21|3|16777215|1677721|1|100|1|9",
        "Clay|1|3|16777215|0|1|100|1|8",
        "Sand|5|2.5|255|0|2|60|2.25|7",
    };
    EXPECT_EQ(rows(lith_columns), expected);

    const std::string out = test_env::home() + "/out.tab";
    load.ExportTypesToTab("  " + out + " ", load_type_table::lith);
    // The lines come out in G-Value order 7, 8, 9, not in the Name order of the query above.
    // Defaults are written out in full, so Clay, imported as a bare name, leaves with its whole
    // pattern field. A tab also follows the last value of a line.
    EXPECT_EQ(test_env::read_file(out), "Sand\t5/2.5/255/0/2\t60\t2.25\t7\t\r\n"
                                        "Clay\t1/3/16777215/0/1\t100\t1\t8\t\r\n"
                                        "210 Gravel\t21/3/16777215/1677721/1\t100\t1\t9\t\r\n");

    // Reading the export back over the same units changes nothing.
    load.ImportTypesFromTab(out, load_type_table::lith, true);
    // The import before this ran with updateExisting true, so the stored units really took the
    // file's values. With false they would have been skipped and equal rows would say nothing
    // about the exported file.
    EXPECT_EQ(rows(lith_columns), expected);
    // An empty name exports nothing.
    EXPECT_NO_THROW(load.ExportTypesToTab("   ", load_type_table::lith));
}

TEST_F(TypeTables, UpdateExistingDecidesOverStoredUnits)
{
    const std::string first = test_env::home() + "/a.tab";
    test_env::write_file(first, "Sand\t5\t60\t2\t7\r\n");
    load.ImportTypesFromTab(first, load_type_table::lith, false);
    const std::string second = test_env::home() + "/b.tab";
    // SAND differs from the stored name in case alone and ends after the density, so it has no
    // G-Value. Peat is a new name without further fields.
    test_env::write_file(second, "SAND\t9\t10\t3\r\nPeat\r\n");

    load.ImportTypesFromTab(second, load_type_table::lith, false);
    // SAND is matched to Sand regardless of case and skipped, so 5, 60, 2 and 7 stay. Peat is
    // added with the defaults and G-Value 8, one after the highest stored.
    EXPECT_EQ(rows(lith_columns),
              (std::vector<std::string>{"Peat|1|3|16777215|0|1|100|1|8", "Sand|5|3|16777215|0|1|60|2|7"}));
    // With updateExisting the file's values win; no G-Value keeps the stored one.
    load.ImportTypesFromTab(second, load_type_table::lith, true);
    // The update replaces the spelling of the name too. Peat exists by now and its line has no
    // G-Value, so it keeps 8 instead of being numbered again.
    EXPECT_EQ(rows(lith_columns),
              (std::vector<std::string>{"Peat|1|3|16777215|0|1|100|1|8", "SAND|9|3|16777215|0|1|10|3|7"}));
}

TEST_F(TypeTables, KeyFiles)
{
    const std::string key = test_env::home() + "/units.key";
    // Key files use another layout than tab files: the fifth number of the pattern field is the
    // fill (60), and the 3 of 1/3 arrives as the thickness. Till shows that the fill defaults to 1
    // here, not to 100. G-Values are given out as 1 and 2 in file order.
    test_env::write_file(key, "<KEY99> Strivex units\r\nSand\t5/2/255/0/60\t1/3\r\n\r\n  Till  \t7\r\n");
    load.ImportTypesFromKeyFile(key, load_type_table::strat);
    // Fill comes before thickness in this query, the reverse of lith_columns, so expected strings
    // cannot be copied from one to the other.
    EXPECT_EQ(rows("SELECT Name, PatternTypeId, PatternSize, Background, Foreground, FillPercent, PatternThick, "
                   "Density, [G-Value] FROM StratType ORDER BY Name"),
              (std::vector<std::string>{"Sand|5|2|255|0|60|3|1|1", "Till|7|3|16777215|0|1|1|1|2"}));

    // A blank before the keyword, or an empty file, is refused and
    // changes nothing.
    for (const std::string text : {std::string(" <KEY99>\r\nClay\t1\r\n"), std::string()}) {
        test_env::write_file(key, text);
        message_scope messages;
        try {
            load.ImportTypesFromKeyFile(key, load_type_table::strat);
            // ADD_FAILURE lets the loop go on to the empty file, where FAIL would leave the test
            // at once.
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), key + " is not a valid Strivex Key Word file.");
        }
        // The refusal reaches the caller as an exception alone; a message shown as well would tell
        // the user twice.
        EXPECT_TRUE(messages.texts().empty());
        EXPECT_EQ(rows("SELECT count(*) FROM StratType"), std::vector<std::string>{"2"});
    }
}

TEST_F(TypeTables, UnitsFromAnotherProjectDatabase)
{
    // The other project: its own database with three units.
    load.close_connection();
    // From here the data module serves the other folder, which is why its connection string, taken
    // just below, names the other database.
    const std::string other_folder = project_test::new_project_folder("Other");
    project_test::start_data_module(other_folder);
    const std::string other_file = dm->ConnectionString();
    {
        // A separate loader fills the other database, and the block ends its life before the
        // file's bytes are taken for the later comparison.
        TdmLoad other;
        other.set_connection_string(other_file);
        const std::string tab = test_env::home() + "/other.tab";
        test_env::write_file(tab, "Sand\t4/2/255/0/2\t40\t1.5\t3\r\nLoam\t6/1/0/255/1\t70\t2\t4\r\n");
        other.ImportTypesFromTab(tab, load_type_table::lith, false);
    }
    const std::string before = test_env::read_file(other_file);
    // Both steps are needed to return to the fixture's project: the data module is started on its
    // folder again, and load is pointed at the new connection string.
    project_test::start_data_module(folder);
    load.set_connection_string(dm->ConnectionString());
    const std::string tab = test_env::home() + "/own.tab";
    // The lower-case sand collides with the other project's Sand, and its pattern 9 against 4
    // shows which of the two survived.
    test_env::write_file(tab, "sand\t9\r\n");
    load.ImportTypesFromTab(tab, load_type_table::lith, false);

    std::vector<std::string> offered;
    // The hook refers to locals of this test, so it must not be called after they are gone.
    // Counting its calls shows that one import asks for a file once.
    data_module_hooks().choose_file = [&](const database_file_dialog&, std::string& chosen) {
        offered.push_back("asked");
        chosen = other_file;
        return true;
    };
    // The table name matches in any case; an existing name is skipped.
    load.ImportTypesFromDatabase("lithTYPE", load_type_table::lith);
    EXPECT_EQ(offered.size(), 1u);
    // Loam keeps the G-Value 4 it had in the other database; numbering it after the local sand
    // would have given 2.
    EXPECT_EQ(rows(lith_columns),
              (std::vector<std::string>{"Loam|6|1|0|255|1|70|2|4", "sand|9|3|16777215|0|1|100|1|1"}));
    // The new unit is known to the module's own lookups at once.
    EXPECT_GT(load.FindTypeId(load_type_table::lith, "LOAM"), 0);
    // The other database was only read.
    EXPECT_EQ(test_env::read_file(other_file), before);

    // A table the other database lacks, or no file chosen, changes nothing.
    load.ImportTypesFromDatabase("NoSuchTable", load_type_table::lith);
    // Until this line the hook still handed over a real file, so the call above failed to find the
    // table. From here on it is the cancelled choice that is tried.
    data_module_hooks().choose_file = [](const database_file_dialog&, std::string&) { return false; };
    load.ImportTypesFromDatabase("LithType", load_type_table::lith);
    EXPECT_EQ(rows("SELECT count(*) FROM LithType"), std::vector<std::string>{"2"});
}

TEST_F(TypeTables, StratigraphyAndLithologyTablesOfTheSettings)
{
    const std::string missing = test_env::home() + "/none.tab";
    try {
        load.LoadStratTab(missing, false);
        FAIL() << "a missing table must be refused";
    } catch (const database_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error: Stratigraphy table (" + missing + ") does not exist.");
    }
    try {
        load.LoadLithTab(missing, false);
        FAIL() << "a missing table must be refused";
    } catch (const database_error& e) {
        EXPECT_EQ(std::string(e.what()), "Error: Lithology table (" + missing + ") does not exist.");
    }
    // An empty name means the project folder's table.
    test_env::write_file(folder + "/Stratigraphy.Tab", "Upper\r\nLower\r\n");
    test_env::write_file(folder + "/Lithology.Tab", "Sand\r\n");
    load.LoadStratTab("", false);
    load.LoadLithTab(" ", false);
    EXPECT_EQ(rows("SELECT Name FROM StratType ORDER BY Name"), (std::vector<std::string>{"Lower", "Upper"}));
    EXPECT_EQ(rows("SELECT Name FROM LithType"), std::vector<std::string>{"Sand"});
}

TEST_F(TypeTables, TypeIndexCutsNamesTo31Characters)
{
    // The name has 42 characters, and the first 31 end with the blank after "and". The index is
    // expected to keep that blank, so the comparison must use the plain substring and no trimmed
    // form.
    const std::string long_name = "Glacial till with boulders and clay lenses";
    const std::string tab = test_env::home() + "/idx.tab";
    test_env::write_file(tab, "b unit\r\n" + long_name + "\r\nA unit\r\n");
    load.ImportTypesFromTab(tab, load_type_table::lith, false);
    const auto index = load.LoadTypeIndex("LithTypeId", "LithType");
    ASSERT_EQ(index->size(), 3);
    EXPECT_EQ(index->name(0), "A unit");
    EXPECT_EQ(index->name(1), long_name.substr(0, 31));
    EXPECT_EQ(index->name(2), "b unit");
    EXPECT_EQ(index->id(0), load.FindTypeId(load_type_table::lith, "A unit"));
    // find ignores case and returns the position in the sorted index, not the id of the unit; -1
    // means there is no such name.
    EXPECT_EQ(index->find("B UNIT"), 2);
    EXPECT_EQ(index->find("C unit"), -1);
}

} // namespace
