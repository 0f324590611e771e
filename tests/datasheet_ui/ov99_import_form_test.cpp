// The column dialog of the previous-generation import offscreen: the
// lists and preselections it opens with, the warnings that keep it open,
// and the selection it hands on with OK.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>

#include <array>
#include <string>
#include <vector>

#include "boreholemanager/project_maintenance.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/datasheet_grid.h"
#include "datasheet/ui/ov99_import_form.h"
#include "exchange/load_data_module.h"

namespace {

using lines = std::vector<std::string>;

// Returns the entry texts in list order, so one comparison covers content, order and the closing
// "-None-" entry together.
lines items(const QComboBox* combo)
{
    lines out;
    for (int i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).toStdString());
    return out;
}

// Columns: Well, East, North, Top (text), Sym (S), Litho, Chem (R, I),
// Other (F), Base (text).
struct Ov99Form : ::testing::Test {
    // The members are built in declaration order: the letters are copied first, before the body
    // sets column types, and the grid exists before the state that is constructed from it. Ten
    // columns leave room for the nine titled ones beside column 0.
    Ov99Form() : saved_letters(datasheet_column_type_letters), grid(10, 3), state(grid, "/data")
    {
        const std::pair<const char*, char> columns[] = {{"Well", 'T'}, {"East", 'T'}, {"North", 'T'},
                                                        {"Top", 'T'},  {"Sym", 'S'},  {"Litho", 'R'},
                                                        {"Chem", 'I'}, {"Other", 'F'}, {"Base", 'T'}};
        int c = 0;
        // The counter is raised before use, so "Well" lands in column 1 and "Base" in column 9,
        // while column 0 gets no title.
        for (const auto& [title, letter] : columns) set_datasheet_column(grid, ++c, title, 64, letter);
        // "Middle" has no column of that title, so the tests can tell a type that finds its column
        // from one that doesn't.
        lists = state.FormShow({"Top", "Middle", "Base"});
    }
    // The type letters are the program's: they are put back.
    ~Ov99Form() override { datasheet_column_type_letters = saved_letters; }
    std::array<char, datasheet_letter_count> saved_letters;
    datasheet_grid grid;
    ov99_import_state state;
    ov99_lists lists;
    TdmLoad module;
};

TEST_F(Ov99Form, ListsAndPreselections)
{
    TOV99ImportFrm form(state, module, lists);
    EXPECT_EQ(form.windowTitle().toStdString(), "Select Columns to Import");
    // Only the columns with letter T are offered here, in sheet order, which is why "Base" follows
    // "Top" although four other columns lie between them.
    EXPECT_EQ(items(form.BHNameCmb), (lines{"Well", "East", "North", "Top", "Base", "-None-"}));
    EXPECT_EQ(items(form.SymbCmb), (lines{"Sym", "-None-"}));
    EXPECT_EQ(items(form.LithCmb), (lines{"Litho", "Chem", "Other", "-None-"}));
    EXPECT_EQ(form.BHNameCmb->currentText().toStdString(), "Well");
    EXPECT_EQ(form.EastingCmb->currentText().toStdString(), "East");
    EXPECT_EQ(form.NorthingCmb->currentText().toStdString(), "North");
    // Elevation and total depth: the columns titled like the first and the
    // last stratigraphy type.
    EXPECT_EQ(form.ElevCmb->currentText().toStdString(), "Top");
    EXPECT_EQ(form.TDCmb->currentText().toStdString(), "Base");
    EXPECT_EQ(form.LithCmb->currentText().toStdString(), "Litho");
    EXPECT_EQ(form.GeoChemCmb->currentText().toStdString(), "Chem");
    // An index of -1 means nothing is selected, which differs from "-None-", a real entry at the
    // end of a list. The F column "Other" isn't preselected as geophysics.
    EXPECT_EQ(form.GeoPhysicsCmb->currentIndex(), -1);
    EXPECT_EQ(form.ZoneCmb->currentIndex(), -1);
    for (QComboBox* mode : {form.TDDepthCmb, form.LithDepthCmb, form.ChemDepthCmb, form.PhysDepthCmb, form.ZoneDepthCmb})
        EXPECT_EQ(items(mode), (lines{"Elevation", "PositiveDepth", "NegativeDepth"}));
    ASSERT_EQ(form.StratClb->count(), 5);
    lines checked;
    for (int i = 0; i < form.StratClb->count(); ++i)
        if (form.StratClb->item(i)->checkState() == Qt::Checked) checked.push_back(form.StratClb->item(i)->text().toStdString());
    // Of the three types passed to FormShow, "Middle" leaves no trace because no column bears its
    // title.
    EXPECT_EQ(checked, (lines{"Top", "Base"}));
    EXPECT_TRUE(form.IncludeBlankCb->isChecked());
    EXPECT_EQ(form.DecPlacesEd->value(), 2);
    EXPECT_EQ(form.DecPlacesEd->maximum(), 10);
    EXPECT_EQ(form.pmImportLitho->actions().size(), 3);
    EXPECT_EQ(form.pmImportLitho->actions()[2]->text().toStdString(), "From a Strivex Key file");
}

TEST_F(Ov99Form, OkWarnsUntilANameColumnIsChosen)
{
    TOV99ImportFrm form(state, module, lists);
    form.BHNameCmb->setCurrentIndex(form.BHNameCmb->count() - 1);  // -None-
    {
        // Each step opens its own message scope, so the comparison sees just the messages of that
        // one click.
        message_scope messages;
        EXPECT_FALSE(form.btnOKClick());
        EXPECT_EQ(messages.texts(), lines{"A \"Borehole Name\" column must be selected to import."});
    }
    // BHNameCmb already stands on "-None-", and the geophysics and zone lists opened without a
    // selection, so these seven are the combos left to clear.
    for (QComboBox* combo : {form.EastingCmb, form.NorthingCmb, form.ElevCmb, form.TDCmb, form.SymbCmb, form.LithCmb,
                             form.GeoChemCmb})
        combo->setCurrentIndex(combo->count() - 1);
    // Checked stratigraphy columns are selections too. With "Top" and "Base" still checked, the
    // sheet would have something to import and the next message would not be the expected one.
    for (int i = 0; i < form.StratClb->count(); ++i) form.StratClb->item(i)->setCheckState(Qt::Unchecked);
    {
        message_scope messages;
        EXPECT_FALSE(form.btnOKClick());
        EXPECT_EQ(messages.texts(), lines{"No columns have been selected for import."});
    }
    // Entry 0 is "Well", which is sheet column 1, hence the name column of 1 below. A name by
    // itself is enough for OK to succeed.
    form.BHNameCmb->setCurrentIndex(0);
    // The mode is handed on as the list index: 2 is "NegativeDepth", counted from "Elevation" at
    // 0.
    form.ChemDepthCmb->setCurrentIndex(2);
    form.IncludeBlankCb->setChecked(false);
    message_scope messages;
    EXPECT_TRUE(form.btnOKClick());
    EXPECT_EQ(state.name_column, 1);
    EXPECT_EQ(state.marks, 1);
    const ov99_selection s = form.selection();
    EXPECT_EQ(s.geochem_mode, 2);
    EXPECT_FALSE(s.include_blank);
    EXPECT_TRUE(s.strat_units.empty());
}

TEST_F(Ov99Form, TheLithologyFileEntriesAskForTheirFiles)
{
    TOV99ImportFrm form(state, module, lists);
    lines asked;
    // Stands in for the file chooser and records what it was asked. The empty result means no file
    // was picked, so neither import has anything to read.
    boreholemanager_hooks().choose_open_files = [&](const std::string& title, const std::string& filter,
                                                    const std::string& folder, bool, const std::string& file) {
        // The project folder is replaced by a fixed word, so the expected text doesn't depend on
        // where the test runs.
        asked.push_back(title + "|" + filter + "|" + file + "|" + (folder == project_folder() ? "project" : folder));
        return std::vector<std::string>{};
    };
    form.ImportFromTab();
    form.ImportFromKeyFile();
    // The hook holds a reference to the local list, so it must be cleared before that list goes
    // out of scope.
    boreholemanager_hooks().choose_open_files = nullptr;
    EXPECT_EQ(asked,
              (lines{"Choose Lithology File|OV Tables (*.tab)|*.tab|Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"
                     "Keywords.tab|project",
                     "Choose Lithology File|Strivex Key Word (*.key)|*.key|*.txt|All Files (*.*)|*.*|Lithology.key|"
                     "project"}));
}

} // namespace
