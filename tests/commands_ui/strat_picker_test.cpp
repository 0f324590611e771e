#include <gtest/gtest.h>

#include <QListWidget>

#include "commands/strat_type_cache.h"
#include "commands/ui/strat_picker.h"
#include "core/ui/tables_frame.h"

namespace {
std::vector<StratTypeRecord> g_types;
std::vector<StratTypeRecord> types_of_test() { return g_types; }
StratTypeRecord unit(int id, const char* name)
{
    StratTypeRecord r;
    r.id = id;
    r.name = name;
    return r;
}
} // namespace

TEST(StratPicker, SelectsTheGivenUnitAndListsNewTypesAtOnce)
{
    g_types = {unit(1, "Alluvium"), unit(2, "Shale")};
    set_strat_type_source(&types_of_test);
    TStratPickerForm form("shale");
    ASSERT_EQ(form.ListBox->count(), 2);
    EXPECT_EQ(form.chosen_name(), "Shale");
    // The table editor adds a unit; it is listed when the editor returns.
    set_reference_table_editor([](const std::string& key, int) {
        EXPECT_EQ(key, "STRATIGRAPHY_TABLE");
        g_types.push_back(unit(3, "Till"));
    });
    form.StratTableButtonClick();
    EXPECT_EQ(form.ListBox->count(), 3);
    set_reference_table_editor(nullptr);
    set_strat_type_source(nullptr);
}

TEST(StratPicker, AnUnknownNameSelectsNothing)
{
    g_types = {unit(1, "Alluvium")};
    set_strat_type_source(&types_of_test);
    TStratPickerForm form("Granite");
    EXPECT_EQ(form.ListBox->currentRow(), -1);
    EXPECT_EQ(form.chosen_name(), "");
    set_strat_type_source(nullptr);
}
