/*
 * Checks the unit picker form against a list of types held in a global vector, which a command
 * hook hands out through a plain function. A test fills the vector and installs the hook before it
 * builds the form, because the form is given nothing but a name to select. The hooks are
 * program-wide and outlive the form, so a test sets them back to null at its end.
 */
#include <gtest/gtest.h>

#include <QListWidget>

#include "commands/command_services.h"
#include "commands/strat_type_cache.h"
#include "commands/ui/strat_picker.h"
#include "core/ui/tables_frame.h"
#include "core/ui/ui_services.h"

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
    command_hooks().strat_types = &types_of_test;
    // Lower-case "shale" selects the row "Shale": the match ignores case, and chosen_name gives
    // the listed spelling.
    TStratPickerForm form("shale");
    ASSERT_EQ(form.ListBox->count(), 2);
    EXPECT_EQ(form.chosen_name(), "Shale");
    // The table editor adds a unit; it is listed when the editor returns.
    core_ui_hooks().edit_reference_table = [](const std::string& key, int) {
        EXPECT_EQ(key, "STRATIGRAPHY_TABLE");
        // Changes just the vector, so a count of 3 afterwards proves that the form asks the hook
        // again.
        g_types.push_back(unit(3, "Till"));
    };
    form.StratTableButtonClick();
    EXPECT_EQ(form.ListBox->count(), 3);
    core_ui_hooks().edit_reference_table = nullptr;
    command_hooks().strat_types = nullptr;
}

TEST(StratPicker, AnUnknownNameSelectsNothing)
{
    g_types = {unit(1, "Alluvium")};
    command_hooks().strat_types = &types_of_test;
    TStratPickerForm form("Granite");
    EXPECT_EQ(form.ListBox->currentRow(), -1);
    EXPECT_EQ(form.chosen_name(), "");
    command_hooks().strat_types = nullptr;
}
