// The sample type table and keyword file of Samples/ read by the exchange
// module into a fresh type table: every line becomes a type.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/message_box.h"
#include "exchange/load_data_module.h"
#include "platform/database.h"
#include "tests/support/locale_readings.h"
#include "tests/support/test_env.h"

namespace {

// An in-memory database starts without tables, so a test has to run this statement before it
// imports. SQLite numbers LithTypeId upwards as rows go in without an id, which is what lets
// rows() use it as the order of import. The brackets make the hyphen part of the column name
// G-Value.
const char* const lith_type =
    "CREATE TABLE LithType (LithTypeId INTEGER PRIMARY KEY, Name TEXT, FillPercent INTEGER, Density REAL, "
    "[G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, PatternThick INTEGER, Background INTEGER, "
    "Foreground INTEGER, ShowInLegend INTEGER);";

// Joins six columns with spaces and ends a row with ";", so a whole table compares as one string;
// an empty table gives "". Density and G-Value are left out, and the second test reads them as
// numbers instead.
std::string rows(TdmLoad& load)
{
    db_statement q = load.connection().prepare(
        "SELECT Name, PatternTypeId, PatternSize, Background, FillPercent, PatternThick FROM LithType ORDER BY LithTypeId");
    std::string out;
    while (q.next_row())
        out += q.text(0) + " " + q.text(1) + " " + q.text(2) + " " + q.text(3) + " " + q.text(4) + " " + q.text(5) + ";";
    return out;
}

TEST(SampleTypeTables, TabAndKeyFilesReadIntoTypes)
{
    test_env::fresh_user_folder();
    // Declared ahead of the loads so that it is in place while they import; the last check needs
    // its list to be empty.
    message_scope scope;
    TdmLoad tab;
    tab.set_connection_string(":memory:");
    ASSERT_TRUE(tab.connection().execute(lith_type));
    tab.ImportTypesFromTab(OV_SOURCE_DIR "/Samples/lithology_types.tab", load_type_table::lith, true);
    EXPECT_EQ(rows(tab), "Sand 2 3.0 65535 100 1;Silty Sand 3 3.0 8454143 100 1;Clay 5 3.0 16744576 100 1;"
                         "Gravel 7 2.0 8421631 100 1;Till 9 3.0 12632256 100 1;Bedrock 12 4.0 8421504 100 2;");
    TdmLoad key;
    key.set_connection_string(":memory:");
    ASSERT_TRUE(key.connection().execute(lith_type));
    key.ImportTypesFromKeyFile(OV_SOURCE_DIR "/Samples/lithology_keywords.key", load_type_table::lith);
    // The keyword file yields four types. Silty Sand and Bedrock come from the tab file only, and
    // the four shared types must match it value for value.
    EXPECT_EQ(rows(key), "Sand 2 3.0 65535 100 1;Clay 5 3.0 16744576 100 1;Gravel 7 2.0 8421631 100 1;"
                         "Till 9 3.0 12632256 100 1;");
    EXPECT_TRUE(scope.messages.empty()) << testing::PrintToString(scope.texts());
}

// The sample lithology types hold fractional densities ("1.8"): the same
// types, densities and G-Values under a point and a comma locale.
TEST(SampleTypeTables, TheSampleTypesReadTheSameInBothLocales)
{
    test_env::fresh_user_folder();
    message_scope scope;
    // The callback makes its own load, so rows from one locale cannot reach the other. It returns
    // a pair, so it has to use EXPECT_TRUE: a failing ASSERT_TRUE would return without a value and
    // does not compile here.
    const auto [plain, comma] = test_locales::read_in_both_locales([] {
        TdmLoad tab;
        tab.set_connection_string(":memory:");
        EXPECT_TRUE(tab.connection().execute(lith_type));
        tab.ImportTypesFromTab(test_env::source_root() + "Samples/lithology_types.tab", load_type_table::lith, true);
        db_statement q = tab.connection().prepare("SELECT Density, [G-Value] FROM LithType ORDER BY LithTypeId");
        // Flat list of density and G-Value in turn, so Sand gives the first two numbers, 1.8 and
        // 1.
        std::vector<double> values;
        while (q.next_row()) values.insert(values.end(), {q.real(0), q.real(1)});
        return std::make_pair(rows(tab), values);
    });
    EXPECT_EQ(plain, comma);
    // Comparing the two readings shows only that they agree. The literal values also catch both
    // being wrong in the same way, such as 1.8 cut to 1.
    EXPECT_EQ(plain.second, (std::vector<double>{1.8, 1, 1.9, 2, 2.1, 3, 2.2, 4, 2.3, 5, 2.7, 6}));
    EXPECT_TRUE(scope.messages.empty()) << testing::PrintToString(scope.texts());
}

} // namespace
