// The options dialogs of every command that chooses between building a new
// model and using an existing one, as the installed menu file makes them:
// the two are branches, and OK checks only the file of the branch ticked.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTreeWidgetItem>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/menu_definition.h"
#include "commands/ui/tree_form.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

struct ModelChoiceForms : ::testing::Test {
    void SetUp() override
    {
        test_env::fresh_user_folder();
        program_folder = std::string(OV_SOURCE_DIR) + "/";
        open_settings();
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", program_folder + "System/color_names.tab");
        settings_store->write_bool("GENERAL", "MENU_SUMMARY", false);
        folder = test_env::make_folder("models") + "/";
        present = folder + "present.dat";
        test_env::write_file(present, "x");
    }
    void TearDown() override
    {
        settings_store.reset();
        test_env::reset_services();
    }
    std::string folder, present;
};

// The names of the menu file's command blocks ("[NAME] Caption,help").
std::vector<std::string> command_blocks(const menu_definition_file& file)
{
    std::vector<std::string> names;
    for (const std::string& line : file.lines())
        if (line.size() > 2 && line[0] == '[') {
            const size_t end = line.find(']');
            if (end != std::string::npos) names.push_back(line.substr(1, end - 1));
        }
    return names;
}

int index_of_key(const TTreeForm& form, const std::string& key)
{
    const auto& items = const_cast<TTreeForm&>(form).model().items();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].key == key) return static_cast<int>(i);
    return -1;
}

} // namespace

TEST_F(ModelChoiceForms, EveryModelCommandChecksOnlyTheModelFileOfTheBranchTicked)
{
    const menu_definition_file file = menu_definition_file::read(program_folder + "Tables/menus.txt");
    std::vector<std::string> commands;
    for (const std::string& name : command_blocks(file)) {
        const menu_definition block = read_menu_block(file, name);
        for (const MenuItemRecord& item : block.items)
            if (item.key == "OLD_MODEL_NAME") {
                commands.push_back(name);
                break;
            }
    }
    // The lithology, I-Data, P-Data, fracture and XYZG solid programs.
    for (const char* name : {"LITH_PLAN", "LITH_SURFACE", "LITH_PROFILE", "LITH_SECTION", "LITH_FENCE", "LITH_MODEL",
                             "IDATA_MODEL", "PDATA_FENCE", "FRAC_SECTION", "SOLID_MODEL"})
        EXPECT_NE(std::find(commands.begin(), commands.end(), name), commands.end()) << name;

    for (const std::string& name : commands) {
        SCOPED_TRACE(name);
        // The settings of a new user: nothing stored for the choice yet.
        std::filesystem::remove(user_folder + "MenuSettings.ini");
        settings_store = std::make_unique<ini_store>(user_folder + "MenuSettings.ini");
        settings_store->write_string("TABLES", "COLOR_NAME_TABLE", program_folder + "System/color_names.tab");
        settings_store->write_bool("GENERAL", "MENU_SUMMARY", false);
        TTreeForm form;
        ASSERT_TRUE(form.LoadMenu(read_menu_block(file, name)));
        const std::vector<MenuItemRecord>& items = form.model().items();
        const int old_model = index_of_key(form, "OLD_MODEL_NAME");
        ASSERT_GE(old_model, 0);
        // The existing model is the child of the "existing" branch, whose
        // sibling is the "new" branch holding the new model's file.
        const int existing = items[static_cast<size_t>(old_model)].parent;
        ASSERT_GE(existing, 0);
        const MenuItemRecord& existing_item = items[static_cast<size_t>(existing)];
        ASSERT_EQ(existing_item.kind, MenuItemKind::BCHOICE) << existing_item.caption;
        EXPECT_EQ(existing_item.choice_number, 0);
        int fresh = -1;
        const int parent = existing_item.parent;
        ASSERT_GE(parent, 0) << "the branches have a node of their own, so that no other check box is their sibling";
        for (int sibling : items[static_cast<size_t>(parent)].children) {
            const MenuItemRecord& s = items[static_cast<size_t>(sibling)];
            EXPECT_EQ(s.kind, MenuItemKind::BCHOICE) << s.caption;
            if (s.choice_number == 1) fresh = sibling;
        }
        ASSERT_GE(fresh, 0);
        EXPECT_EQ(items[static_cast<size_t>(fresh)].key, existing_item.key);
        EXPECT_TRUE(items[static_cast<size_t>(fresh)].checked) << "a new model is the default";

        // Every other file the dialog names exists, every output goes to
        // a folder that exists; the existing model is nowhere.
        const std::string missing = folder + name + "_none.mod";
        for (size_t i = 0; i < items.size(); ++i) {
            MenuItemRecord& item = form.model().items()[i];
            if (item.kind == MenuItemKind::INPUT || item.kind == MenuItemKind::TABLE ||
                item.kind == MenuItemKind::INPICT)
                item.text_value = static_cast<int>(i) == old_model ? missing : present;
            if (item.kind == MenuItemKind::OUTPUT || item.kind == MenuItemKind::OUTPICT)
                item.text_value = folder + name + "_" + std::to_string(i) + ".out";
        }
        form.refresh_nodes();

        // Ticked as a person ticks it: the node's check mark.
        form.node(fresh)->setCheckState(0, Qt::Checked);
        {
            message_scope messages;
            EXPECT_TRUE(form.OkButtonClick()) << ::testing::PrintToString(messages.texts());
            EXPECT_TRUE(messages.texts().empty()) << ::testing::PrintToString(messages.texts());
        }
        EXPECT_TRUE(settings_store->read_bool(existing_item.section, existing_item.key, false));

        form.node(existing)->setCheckState(0, Qt::Checked);
        EXPECT_FALSE(form.model().items()[static_cast<size_t>(fresh)].checked);
        {
            message_scope messages;
            EXPECT_FALSE(form.OkButtonClick());
            EXPECT_EQ(messages.texts(),
                      std::vector<std::string>{"The file " + form.model().node_text(old_model) + " does not exist."});
            EXPECT_NE(form.model().node_text(old_model).find(missing), std::string::npos);
        }
        form.model().items()[static_cast<size_t>(old_model)].text_value = present;
        {
            message_scope messages;
            EXPECT_TRUE(form.OkButtonClick()) << ::testing::PrintToString(messages.texts());
        }
        EXPECT_FALSE(settings_store->read_bool(existing_item.section, existing_item.key, true));
    }
}
