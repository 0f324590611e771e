// The Strivex export dialog and import wizard offscreen on a project of
// the shipped dictionary: the dialog's bitmap choice and its run; the
// wizard's pages, buttons and mappings, and its run importing files the
// writer wrote, read back from the database.
#include <gtest/gtest.h>

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "boreholemanager/project_maintenance.h"
#include "core/global_obj.h"
#include "core/message_box.h"
#include "exchange/routine_ids.h"
#include "exchange/sx_dat_writer.h"
#include "exchange/sx_importer.h"
#include "exchange/ui/sx_export_dialog.h"
#include "exchange/ui/sx_import_wizard.h"
#include "tests/exchange/exchange_project.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

namespace fs = std::filesystem;
using editor_test::form_driver;
using editor_test::press_cancel;

// Drops trailing slashes so that a folder can be compared with the text in the dialog's path edit:
// "/a/b//" gives "/a/b". A lone "/" stays, because the loop stops at one character, and an empty
// string comes back empty, because the size is tested before back().
std::string plain(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// An exchange project with an empty output folder beside it. The tests drive the forms by calling
// their handlers directly and look at the widgets, the written files or the database afterwards.
struct SxForms : ExchangeProject {
    void SetUp() override
    {
        ExchangeProject::SetUp();
        out = test_env::make_folder("sx_forms");
        // Files left by an earlier run could satisfy the existence checks of the export test, so
        // the folder is emptied and made anew.
        fs::remove_all(out);
        fs::create_directories(out);
    }
    void TearDown() override
    {
        test_env::reset_services();
        // The hooks are global and may hold lambdas that refer to locals of the finished test,
        // such as the file chooser of the page test, so they are emptied before the next test can
        // call them.
        boreholemanager_hooks() = {};
        ExchangeProject::TearDown();
    }
    // The assertion ends this helper and not the test that called it: after a failed statement the
    // test goes on, and the database's error text is in the report.
    void run(const std::string& sql) { ASSERT_TRUE(load.connection().execute(sql)) << load.connection().last_error(); }
    // Writes a file into the output folder and gives its full path. Binary mode keeps the "\r\n"
    // of the texts as written, and the temporary stream closes at the end of its statement, so the
    // content is on disk before the path is used.
    std::string write(const std::string& name, const std::string& text)
    {
        const std::string file = out + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    std::string out;
};

// Covers the dialog in three steps: when the bitmap choice is enabled, what a run writes for the
// enabled boreholes, and that the hook opens this dialog.
TEST_F(SxForms, ExportDialogBitmapChoiceAndRun)
{
    const int bh = load.InsertBorehole("BH 7", true, 1, 2, 3, 50, 1, 0);
    run("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Color, Radius, Aperture) VALUES (" +
        std::to_string(bh) + ", 5, 120, 30, 255, 2, 0.5)");
    // The second argument marks this borehole as not enabled, so the run over the enabled
    // boreholes has to leave it out.
    load.InsertBorehole("Off", false, 1, 2, 3, 50, 1, 0);
    // Both boreholes were inserted past the query, so it is opened again to read them.
    dm->qLocation.close();
    dm->qLocation.open();

    TdlgSxExport dialog;
    EXPECT_EQ(dialog.windowTitle(), "Strivex Export");
    EXPECT_EQ(dialog.edtPath->text().toStdString(), plain(project_folder()));
    EXPECT_FALSE(dialog.rgBitmapLink->isEnabled());
    EXPECT_EQ(dialog.edtEndTextChar->text(), "^");
    EXPECT_EQ(dialog.edtEndTextChar->maxLength(), 1);
    EXPECT_EQ(dialog.BoreholeDataItems->checkedId(), 0);
    // Another spelling of the project folder is another folder here.
    struct row {
        std::string path;
        bool enabled;
    };
    // A trailing slash still means the project folder and keeps the choice disabled. The output
    // folder enables it, and so does the project path with its last name in capitals, since case
    // counts. That row needs a lower-case letter in the folder name to differ at all.
    for (const row& r : {row{plain(project_folder()) + "/", false}, row{out, true},
                         row{fs::path(plain(project_folder())).parent_path().string() + "/" +
                                 QString::fromStdString(fs::path(plain(project_folder())).filename().string())
                                     .toUpper()
                                     .toStdString(),
                             true}}) {
        dialog.edtPath->setText(QString::fromStdString(r.path));
        // Setting the text in code does not move the focus, so the exit handler that updates the
        // choice is called by hand.
        dialog.edtPathExit();
        EXPECT_EQ(dialog.rgBitmapLink->isEnabled(), r.enabled) << r.path;
    }
    dialog.edtPath->setText(QString::fromStdString(out));
    dialog.BoreholeDataItems->button(1)->setChecked(true);   // the enabled boreholes
    dialog.FractureFieldItems->button(2)->setChecked(true);  // Aperture
    dialog.edtEndTextChar->setText("~");
    message_scope messages;
    dialog.btnOkClick();
    EXPECT_TRUE(dialog.isEnabled());
    // The file takes the borehole's name with an underscore after it, and the space in "BH 7" is
    // kept.
    EXPECT_TRUE(fs::exists(out + "/BH 7_.dat"));
    EXPECT_FALSE(fs::exists(out + "/Off_.dat"));
    // Binary mode again, so that the line ends can be compared as "\r\n".
    std::ifstream in(out + "/BH 7_.dat", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fracture at depth 5 is written as -5.00, then azimuth 120, inclination 30 and colour
    // 255. The last value is the aperture 0.5 and not the radius 2, because button 2 was chosen.
    EXPECT_NE(text.find("TADPOLE:\tFractures\r\n-5.00\t120\t30\t255\t0.5\r\n"), std::string::npos) << text;

    // The Borehole Manager's action reaches the dialog through its hook.
    install_sx_export_dialog();
    // The driver has to exist before the hook is called, since the form opened there waits for an
    // answer; the callback checks its class and cancels it.
    form_driver driver([](QDialog& form) {
        EXPECT_NE(qobject_cast<TdlgSxExport*>(&form), nullptr);
        return press_cancel(form);
    });
    boreholemanager_hooks().sx_export_dialog(nullptr);
}

// Walks the wizard from the first page to the last and back one page, checking titles and buttons
// on the way. Finish is not pressed, so nothing is imported.
TEST_F(SxForms, WizardPagesAndButtons)
{
    TSX2BHWizFrm wizard;
    EXPECT_EQ(wizard.windowTitle(), "Strivex Import");
    // The texts expected on one page, in page order. They are compared letter for letter with the
    // labels, so a changed label needs the same change here.
    struct page {
        const char* main;
        const char* secondary;
        const char* next;
    };
    const page pages[] = {
        {"Select the Files to Import", "The Strivex files should have a similar format.", "&Next >"},
        {"Select Strivex Template + Keyword Files",
         "The template and keywrod files should be represenattive of all the files.", "&Next >"},
        {"Configure", "Map the Strivex data to the Borehole format.", "&Next >"},
        {"Create", "Click on Finish to create the Orvane boreholes.", "&Finish"},
    };
    EXPECT_FALSE(wizard.BackBtn->isEnabled());
    EXPECT_FALSE(wizard.NextBtn->isEnabled());  // no files yet
    const std::string data = write("A.dat", "SETUP:\t0\t-5\t1\t2\t3\t\r\nLITH:\tLithology\r\n0\t-1\tSand^\r\nEND-DATA:\r\n");
    const std::string keys = write("k.key", "<KEY99>\r\n");
    // Stands in for the file chooser. It checks what the wizard asks for and returns the same path
    // twice, so that the list has a duplicate to drop.
    boreholemanager_hooks().choose_open_files = [&](const std::string& title, const std::string& filter,
                                                    const std::string&, bool multiple, const std::string&) {
        EXPECT_EQ(title, "Select Strivex Data Files");
        EXPECT_EQ(filter, "Strivex Data (*.dat)|*.dat|All Files (*.*)|*.*");
        EXPECT_TRUE(multiple);
        return std::vector<std::string>{data, data};
    };
    wizard.SelectBtnClick();
    EXPECT_EQ(wizard.files(), std::vector<std::string>{data});  // listed once
    EXPECT_TRUE(wizard.NextBtn->isEnabled());
    for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(wizard.MainTitleLbl->text().toStdString(), pages[p].main);
        EXPECT_EQ(wizard.SecondaryTitleLbl->text().toStdString(), pages[p].secondary);
        EXPECT_EQ(wizard.NextBtn->text().toStdString(), pages[p].next);
        if (p == 1) {
            // The template takes the first data file; Next waits for the keyword file.
            EXPECT_EQ(wizard.TemplateEd->text().toStdString(), data);
            EXPECT_FALSE(wizard.NextBtn->isEnabled());
            // A name alone is not enough: with a keyword file that does not exist Next stays
            // disabled, and it is enabled once the path leads to a real file.
            wizard.SetKeywordFile(out + "/missing.key");
            wizard.UpdateButtons();
            EXPECT_FALSE(wizard.NextBtn->isEnabled());
            wizard.SetKeywordFile(keys);
            wizard.UpdateButtons();
        }
        EXPECT_EQ(wizard.BackBtn->isEnabled(), p > 0);
        // Next is pressed on pages 0 to 2, so the loop ends on page 3 with its button still
        // reading Finish.
        if (p < 3) {
            EXPECT_TRUE(wizard.NextBtn->isEnabled());
            wizard.NextBtnClick();
        }
    }
    wizard.BackBtnClick();
    EXPECT_EQ(wizard.WizardPC->currentIndex(), 2);
    // Closing before any run is a cancel.
    wizard.CloseBtnClick();
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

// Checks how the sections of a template turn into the choices of the configure page, and how the
// drop-downs write a choice back into the grids.
TEST_F(SxForms, WizardConfigurePagesAndMappings)
{
    // The sections hold headings and no data rows, which is enough here because the page offers
    // the names that follow the headings. Kinds that appear more than once show the order in which
    // the choices are filled.
    const std::string data = write("T.dat",
        "SETUP:\t0\t-5\t1\t2\t3\t\r\n"
        "EDIT-TEXT:\tRange\r\nR1\r\n\r\nEDIT-TEXT:\tLabel\r\nx\r\n\r\n"
        "LITH:\tLithology\r\nEND-DATA:\r\nLITH:\tStratigraphy\r\nEND-DATA:\r\n"
        "HISTOGRAM:\tCu\r\nEND-DATA:\r\nHISTOGRAM:\tAu\r\nEND-DATA:\r\nCURVE:\tGamma\r\nEND-DATA:\r\n"
        "TADPOLE:\tFractures\r\nEND-DATA:\r\nTADPOLE:\tVectors\r\nEND-DATA:\r\nTADPOLE:\tJoints\r\nEND-DATA:\r\n"
        "SYMBOL-COLUMN:\tSymbols\r\nEND-DATA:\r\nTEXT-COLUMN:\tNotes\r\nEND-DATA:\r\nBITMAP:\tBitmaps\r\nEND-DATA:\r\n"
        "END-LOG:\r\n");
    TSX2BHWizFrm wizard;
    wizard.AddFiles({data});
    // The pages are entered in order because page 1 takes the first data file as the template,
    // whose sections the configure page lists.
    wizard.SetPage(1);
    wizard.SetKeywordFile(write("k.key", "<KEY99>\r\n"));
    wizard.SetPage(2);
    auto items = [](QComboBox* c) {
        std::vector<std::string> out;
        for (int i = 0; i < c->count(); ++i) out.push_back(c->itemText(i).toStdString());
        return out;
    };
    // A cell without an item reads as an empty text, so a comparison fails with a message instead
    // of following a null pointer.
    auto cell = [](QTableWidget* g, int r, int c) { return g->item(r, c) ? g->item(r, c)->text().toStdString() : ""; };
    // Both LITH sections are offered in file order after "None", while the two combo boxes start
    // on different ones.
    EXPECT_EQ(items(wizard.LithCmb), (std::vector<std::string>{"None", "Lithology", "Stratigraphy"}));
    EXPECT_EQ(wizard.LithCmb->currentText(), "Lithology");
    EXPECT_EQ(wizard.StratCmb->currentText(), "Stratigraphy");
    // Row 0 holds the headings, so track 1 is row 1. The histogram sections fill the tracks in
    // file order and the rest stay at "None".
    EXPECT_EQ(cell(wizard.GeoChemGrd, 1, 1), "Cu");
    EXPECT_EQ(cell(wizard.GeoChemGrd, 2, 1), "Au");
    EXPECT_EQ(cell(wizard.GeoChemGrd, 3, 1), "None");
    EXPECT_EQ(cell(wizard.GeoChemGrd, 25, 0), "Track 25");
    EXPECT_EQ(cell(wizard.GeoPhysGrd, 1, 1), "Gamma");
    // Three tadpole sections: the first two fill the grid, the third is in the drop-down.
    EXPECT_EQ(cell(wizard.TadpoleGrd, 1, 1), "Fractures");
    EXPECT_EQ(cell(wizard.TadpoleGrd, 2, 1), "Vectors");
    EXPECT_EQ(items(wizard.TadpoleCmb), (std::vector<std::string>{"None", "Fractures", "Vectors", "Joints"}));
    // Selecting a cell shows the drop-down with the cell's text, and leaving it writes the choice
    // back. Index 3 is "Joints", as "None" takes index 0.
    wizard.GridSelectCell(wizard.TadpoleGrd, 2, 1);
    EXPECT_FALSE(wizard.TadpoleCmb->isHidden());
    EXPECT_EQ(wizard.TadpoleCmb->currentText(), "Vectors");
    wizard.TadpoleCmb->setCurrentIndex(3);
    wizard.DropDownExit(wizard.TadpoleGrd);
    EXPECT_TRUE(wizard.TadpoleCmb->isHidden());
    EXPECT_EQ(cell(wizard.TadpoleGrd, 2, 1), "Joints");
    // Only column 1 below the headings takes the drop-down.
    wizard.GridSelectCell(wizard.GeoChemGrd, 0, 1);
    wizard.GridSelectCell(wizard.GeoChemGrd, 1, 0);
    EXPECT_TRUE(wizard.GeoChemCmb->isHidden());
    EXPECT_EQ(wizard.SymbolClb->count(), 1);
    EXPECT_EQ(wizard.SymbolClb->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(wizard.TextClb->item(0)->text(), "Notes");

    // Edit-Text rows, enabled only for mapping; one field mapped twice is refused.
    ASSERT_EQ(wizard.ETGrid->rowCount(), 3);
    EXPECT_EQ(cell(wizard.ETGrid, 1, 0), "Range");
    EXPECT_EQ(cell(wizard.ETGrid, 1, 1), "None");
    EXPECT_FALSE(wizard.ETGrid->isEnabled());
    ASSERT_GE(wizard.cbxFields->findText("Range"), 0);
    // findText gives -1 for a text that is not in the list, so a negative result means that
    // Easting is not offered as a target.
    EXPECT_LT(wizard.cbxFields->findText("Easting"), 0);
    wizard.ETMapRb->setChecked(true);
    EXPECT_TRUE(wizard.ETGrid->isEnabled());
    message_scope messages;
    wizard.ETGridSelectRow(1);
    wizard.cbxFieldsChange("Range");
    // The second row asks for the field the first row already holds. The choice is refused with a
    // message and the cell stays at "None".
    wizard.ETGridSelectRow(2);
    wizard.cbxFieldsChange("Range");
    EXPECT_EQ(messages.texts(), std::vector<std::string>{"The field [Range] is already mapped to [Range]."});
    EXPECT_EQ(cell(wizard.ETGrid, 2, 1), "None");
    // The longitude/latitude notice comes once.
    wizard.LLRb->setChecked(true);
    wizard.CartesanRb->setChecked(true);
    wizard.LLRb->setChecked(true);
    // Two texts in total: the refused mapping above and one notice, although the
    // longitude/latitude button was checked twice.
    EXPECT_EQ(messages.texts().size(), 2u);
    EXPECT_EQ(messages.texts()[1], "Convert your Longitude/Latitude data to meters or feet in Orvane.");

    // Entering the page again keeps the lists as they are.
    wizard.SetPage(1);
    wizard.SetPage(2);
    EXPECT_EQ(items(wizard.LithCmb).size(), 3u);
    EXPECT_EQ(wizard.SymbolClb->count(), 1);
    EXPECT_EQ(cell(wizard.GeoChemGrd, 2, 1), "Au");
}

// Sends one borehole through the writer and back through the wizard into the same project, where
// the copy can be told apart by its name.
TEST_F(SxForms, WizardRunImportsWrittenFiles)
{
    const int bh = load.InsertBorehole("Src", true, 500, 600, 70, 40, 1, 0);
    const std::string id = std::to_string(bh);
    // The column name holds a hyphen, so SQL needs the brackets around it.
    run("INSERT INTO LithType (Name, PatternTypeId, PatternSize, Background, Foreground, FillPercent, [G-Value]) "
        "VALUES ('Sand', 5, 2.5, 255, 0, 100, 1)");
    // The type's id is taken from LithType itself. The statement adds one row for each type, so
    // the single interval checked below depends on Sand being the one type in the table.
    run("INSERT INTO Lithology (BhId, Depth1, Depth2, LithTypeId, Comment) SELECT " + id +
        ", 0, 10, LithTypeId, 'fine' FROM LithType");
    run("INSERT INTO Orientation (BhId, Depth, Azimuth, Inclination) VALUES (" + id + ", 0, 45, 0)");
    run("INSERT INTO Fracture (BhId, Depth, Azimuth, Inclination, Color, Radius, Aperture) VALUES (" + id +
        ", 5, 120, 30, 255, 2, 0.5)");
    dm->qLocation.close();
    dm->qLocation.open();
    TSxDatWriter writer;
    // The file has room for one extra fracture value. Field 2 is the aperture, as in the export
    // dialog, so the radius 2 of the source is not written.
    writer.fracture_field = 2;
    writer.SetFolder(out);
    const std::string file = writer.write_borehole(dm->qLocation, dm->connection());
    ASSERT_FALSE(file.empty());

    {
        // Nothing chosen: nothing is imported, even the preselected survey.
        TSX2BHWizFrm wizard;
        wizard.AddFiles({file});
        wizard.SetPage(1);
        wizard.SetKeywordFile(write("k.key", "<KEY99>\r\n"));
        wizard.SetPage(2);
        wizard.LithCmb->setCurrentIndex(0);
        wizard.StratCmb->setCurrentIndex(0);
        // The tadpole grid starts with a section chosen, so its first row is set to "None" through
        // the drop-down, as a user would do it.
        wizard.GridSelectCell(wizard.TadpoleGrd, 1, 1);
        wizard.TadpoleCmb->setCurrentIndex(0);
        wizard.DropDownExit(wizard.TadpoleGrd);
        wizard.SetPage(3);
        message_scope messages;
        wizard.NextBtnClick();
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"Nothing has been selected for export to Orvane."});
        EXPECT_EQ(wizard.result(), QDialog::Rejected);
        // The count is still the source borehole alone.
        EXPECT_EQ(rows("SELECT count(*) FROM Location"), std::vector<std::string>{"1"});
    }
    TSX2BHWizFrm wizard;
    wizard.AddFiles({file});
    wizard.SetPage(1);
    wizard.SetKeywordFile(write("k.key", "<KEY99>\r\n"));
    wizard.SetPage(2);
    // The preselected mappings are left as they are this time, and the survey's dip is declared as
    // measured from vertical.
    wizard.SrvVertRb->setChecked(true);
    wizard.SetPage(3);
    message_scope messages;
    // On page 3 this button is Finish, so the click runs the import and closes the wizard.
    wizard.NextBtnClick();
    EXPECT_EQ(wizard.boreholes_added(), 1);
    EXPECT_EQ(wizard.result(), QDialog::Accepted);
    const std::string status = wizard.StatusMem->toPlainText().toStdString();
    EXPECT_NE(status.find("  Borehole Added: Src_\n"), std::string::npos) << status;
    EXPECT_NE(status.find("------\n DONE\n------"), std::string::npos) << status;
    // The import names the borehole "Src_" after the written file, so this subquery finds the copy
    // and not the source "Src".
    const std::string added = "(SELECT BhId FROM Location WHERE Name = 'Src_')";
    EXPECT_EQ(rows("SELECT Depth1, Depth2, Comment FROM Lithology WHERE BhId = " + added),
              std::vector<std::string>{"0|10|fine"});
    // Dip from vertical: 90 added.
    EXPECT_EQ(rows("SELECT Depth, Azimuth, Inclination FROM Orientation WHERE BhId = " + added),
              std::vector<std::string>{"0|45|90"});
    // The depth comes back positive from -5.00 and the inclination 30 comes back as -30. The one
    // value in the file, the aperture 0.5, fills both Radius and Aperture.
    EXPECT_EQ(rows("SELECT Depth, Radius, Aperture, Inclination FROM Fracture WHERE BhId = " + added),
              std::vector<std::string>{"5|0.5|0.5|-30"});
}

TEST_F(SxForms, ImportRoutineIsTheWizard)
{
    install_sx_import_wizard();
    const auto* routine = find_routine(routine::run_strivex_import);
    ASSERT_NE(routine, nullptr);
    form_driver driver([](QDialog& form) {
        EXPECT_NE(qobject_cast<TSX2BHWizFrm*>(&form), nullptr);
        return press_cancel(form);
    });
    // A cancelled wizard makes the routine give false, so the caller can tell that nothing was
    // imported.
    EXPECT_FALSE((*routine)());
    // The registry outlives the test, so the routine is taken out again.
    unregister_routine(routine::run_strivex_import.name);
}

} // namespace
