// The contact picker as a window over the shared fixture project: PICK_STRAT
// draws the section of three vertices and hands it to the form, which the
// test drives with QTest: a click with two contacts checked, Adjust
// Contacts, Capture to a file, Close with Save; sqlite3 then reads the
// depths back, and decode_plot.py the captured plot. The window's close
// box asks whether to save. The form's captions and hints.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "boreholedb/commands.h"
#include "commands/command_table.h"
#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "datasheet/ui/wex_frame.h"
#include "diagramprograms/contact_picker.h"
#include "diagramprograms/e2_object.h"
#include "diagramprograms/ui/pick_form.h"
#include "plotfile/ui/table_dialogs.h"
#include "tests/diagramprograms/e2_test_support.h"
#include "tests/support/test_env.h"
#include "widgets/ui_platform.h"

namespace {

// The SQL block of the shared fixture project's command file.
std::string pick_fixture_sql()
{
    std::ifstream in(test_env::source_root() + "/tests/data/projects/fixture_project.kcl");
    std::string line, sql;
    bool inside = false;
    // The text between the SQL: and SQL-END lines is gathered, the markers themselves left out. A
    // file that cannot be opened gives an empty string, since the first getline already fails.
    while (std::getline(in, line)) {
        // The markers are compared as whole lines, so a carriage return left by CRLF endings would
        // keep both from matching.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "SQL:") inside = true;
        else if (line == "SQL-END") break;
        else if (inside) sql += line + "\n";
    }
    return sql;
}

// Runs the query in a process of its own, so it sees what has reached the database file, not what
// the program holds in memory. Columns come back parted by '|', one row to a line.
std::string pick_sqlite(const std::string& database, const std::string& query)
{
    QProcess p;
    p.start("sqlite3", {QString::fromStdString(database), QString::fromStdString(query)});
    // Also false when the program cannot be started. The text then stands in for the rows and
    // shows up in the failed comparison.
    if (!p.waitForFinished(20000)) return "(sqlite3 did not run)";
    return p.readAllStandardOutput().toStdString();
}

// Holds the services the picker needs for one test: a project with a section, fixed settings, and
// a recorder in place of the plot window. The globals it changes outlive a test, so TearDown has
// to put them back.
struct PickForm : e2_test::E2Fixture {
    std::vector<std::string> captured_shown;
    std::string saved_program_folder;
    void SetUp() override
    {
        E2Fixture::SetUp();
        // The installed Tables of the source tree (the arrow bitmap).
        saved_program_folder = program_folder;
        program_folder = test_env::source_root() + "/";
        // Cell texts such as "20.5" are compared letter by letter below, so the separators are
        // fixed here instead of left to the machine.
        set_locale_separators({".", ","});
        register_boreholedb_commands();
        register_wex_text_rows_sheet();
        install_zoom_cursor();
        // Opening a plot window only notes the file name, and the three numbers are dropped. The
        // lambda holds this fixture, so it must be unregistered before the fixture goes.
        register_routine(routine::show_plot_window,
                         [this](const std::string& f, double, double, double) { captured_shown.push_back(f); });
        // A fatal failure here ends SetUp and skips the test body, but TearDown still runs, so
        // TearDown must not count on all of SetUp having been done.
        ASSERT_TRUE(dm->connection().execute(pick_fixture_sql())) << dm->connection().last_error();
        // A comment the grid does not show, on a row it rewrites.
        sql("UPDATE Stratigraphy SET Comment = 'kept' WHERE BhId = 1 AND StratTypeId = 2;");
        // The section of three vertices: BH-1, BH-2 and BH-3 nearest.
        sql("INSERT INTO Section (X, Y) VALUES (100, 100), (400, 150), (700, 120);");
        ASSERT_EQ(dm->RefreshDatabase(), 1);
        // The options that PICK_STRAT and the form work with are written out, so that the depths,
        // pixels and figures checked below do not hang on defaults.
        ini_store& s = *settings_store;
        s.write_bool("PICK_CONTACTS", "HANG_FROM_KB", true);
        s.write_integer("PICK_CONTACTS", "LOG_SPACING", 0);
        s.write_float("PICK_CONTACTS", "MANUAL_SPACING", 0);
        s.write_integer("PICKOPS", "DECIMALS", 2);
        s.write_bool("LOG2D", "PLOT_AXIS", true);
        s.write_string("LOG2D", "AXIS_LTYPE", "SOLID/2/255");
        s.write_bool("LOG_OPS", "AUTOMATIC_RESOLUTION", false);
        s.write_float("LOG_OPS", "RESOLUTION", 1);
        s.write_bool("LOG_CLIP", "ACTIVE", false);
        batch_mode = false;
    }
    void TearDown() override
    {
        program_folder = saved_program_folder;
        // The hook set by run_picker refers to locals of that call, which are gone once it
        // returns, so it is cleared and not left for a later test.
        contact_picker_hooks().show_contact_picker = nullptr;
        unregister_routine(routine::show_plot_window.name);
        test_env::reset_services();
        E2Fixture::TearDown();
    }
    std::string database() const { return dm->connection().file(); }

    // Runs PICK_STRAT with the form opened by the test and handed to drive.
    void run_picker(const std::function<void(TPickForm&)>& drive)
    {
        // If pick_strat came back without calling the hook, none of the expectations in drive
        // would run and the test would pass on nothing. The flag catches that.
        bool opened = false;
        contact_picker_hooks().show_contact_picker = [&](const std::string& file, db_record_set& locations) {
            opened = true;
            // The form lives on the hook's stack: drive may use it and its grid only during the
            // call, so a test copies out whatever it compares later.
            TPickForm form;
            form.load_picks(locations);
            form.set_plot_file(file);
            form.model().best_fit = true;
            form.resize(1100, 800);
            form.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
            // Pending resize and paint events are worked off first, because drive turns depths
            // into pixels with the model's present scale.
            QApplication::processEvents();
            // A failed ASSERT inside drive returns from drive alone. The lines after it here, and
            // those after run_picker in the test, still run.
            drive(form);
            QApplication::processEvents();
            // With an error_code, remove does not throw when the plot is already gone.
            std::error_code ec;
            std::filesystem::remove(file, ec);
        };
        e2_object e2;
        EXPECT_FALSE(e2.pick_strat(read_pick_contacts_options()).failed());
        EXPECT_TRUE(opened);
    }
    // Sets every item on or off, so checks from an earlier call are cleared. A title must equal
    // the item's text in full; one that matches nothing is passed over without notice.
    static void check_only(TPickForm& form, const std::vector<std::string>& titles)
    {
        for (int i = 0; i < form.CheckList->count(); ++i) {
            QListWidgetItem* item = form.CheckList->item(i);
            const bool on = std::find(titles.begin(), titles.end(), item->text().toStdString()) != titles.end();
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
    }
};

TEST_F(PickForm, PickAdjustCaptureAndCloseWithSave)
{
    const std::string capture = (std::filesystem::path(database()).parent_path() / "captured.vsk").string();
    // Filled while the form exists and compared after it is gone with what the decoder finds in
    // the captured file.
    std::vector<std::string> correlation_kinds;
    run_picker([&](TPickForm& form) {
        ASSERT_NE(form.grid(), nullptr);
        text_rows_sheet& grid = *form.grid();
        // Cells are addressed column first: row 0 holds the titles and column 0 the boreholes.
        // Counting units from 0, unit k has its top in column 2k+1 and its base in 2k+2, so Silt
        // (k = 1) has 3 and 4.
        EXPECT_EQ(grid.Cell(0, 0), "Borehole");
        EXPECT_EQ(grid.Cell(3, 0), "Silt -- upper Top");
        EXPECT_EQ(grid.Cell(0, 2), "BH-2");
        // BH-2 holds Sand twice: the grid shows the later row.
        EXPECT_EQ(grid.Cell(5, 2), "50.0");
        // Four units with a top and a base each. The list has no Borehole entry, so its index is
        // the grid column less one.
        EXPECT_EQ(form.CheckList->count(), 8);

        // Topsoil's base and Silt's top checked: one click at depth 4 on
        // BH-2's log sets both.
        check_only(form, {"Topsoil Base", "Silt -- upper Top"});
        const contact_picker_model& m = form.model();
        ASSERT_EQ(m.positions.size(), 3u);
        // Depths count downwards and the model's y upwards, so depth 4 is y = -4. The click lands
        // 3 pixels right of BH-2's position, still on its log.
        const int px = m.pixel_x(m.positions[1].x) + 3, py = m.pixel_y(-4.0);
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(px, py));
        QApplication::processEvents();
        // A cell without a number gives -1, which the next check refuses.
        const double picked = str_to_real_def(grid.Cell(2, 2), -1);
        // A click falls on a whole pixel, so the depth can miss 4.0 by a little; two pixels'
        // height is allowed.
        EXPECT_NEAR(picked, 4.0, 2 * m.y_scale / m.ppi) << grid.Cell(2, 2);
        EXPECT_EQ(grid.Cell(3, 2), grid.Cell(2, 2));
        EXPECT_EQ(grid.Cell(2, 1), "2.0");  // BH-1 untouched
        // The arrow is drawn left of the log at the click.
        const QImage& img = form.section_image();
        ASSERT_FALSE(img.isNull());
        // Sampled 4 pixels left of the log's position, on the row of the click, where the arrow's
        // blue is expected.
        EXPECT_EQ(img.pixelColor(m.pixel_x(m.positions[1].x) - 4, py), QColor(0, 0, 160));

        // Writes a picture only when the variable names a file; an ordinary run leaves nothing
        // behind.
        if (const char* shot = std::getenv("OV_PICK_FORM_SCREENSHOT")) form.grab().save(shot);

        // A gap in BH-1 between Silt's base (20) and Sand's top, typed in.
        grid.SetCell(5, 1, "21");
        QTest::mouseClick(form.AdjustButton, Qt::LeftButton);
        // Silt's base at 20 and Sand's top at 21 meet halfway, (20 + 21) / 2 = 20.5, and both
        // cells take that value.
        EXPECT_EQ(grid.Cell(4, 1), "20.5");
        EXPECT_EQ(grid.Cell(5, 1), "20.5");

        // Taken after the adjustment and just before the capture, so the list describes the same
        // picks that are drawn. The names are those the decoder gives its records.
        for (const correlation_figure& f : form.model().correlation())
            correlation_kinds.push_back(f.kind == correlation_figure::fill ? "polyfill" : "line");
        ASSERT_TRUE(form.capture_to(capture));
        // The capture also asks for a plot window, once, with the very path it wrote.
        EXPECT_EQ(captured_shown, std::vector<std::string>{capture});

        // Close: the options, Save.
        QTimer::singleShot(0, [] {
            // Runs inside the dialog's own event loop, since the trigger below does not return
            // until the dialog is closed. That is why the timer is set first.
            auto* close = dynamic_cast<TClosePickerForm*>(QApplication::activeModalWidget());
            if (!close) return;
            EXPECT_EQ(close->windowTitle(), "Close options ...");
            EXPECT_TRUE(close->AdjustButton->isChecked());
            // Save gives option 1 and keeps the picks as they are; Adjust, preselected, would be 2
            // and Discard 0.
            close->SaveButton->setChecked(true);
            QTest::mouseClick(close->OkButton, Qt::LeftButton);
        });
        form.CloseAction->trigger();
        EXPECT_EQ(form.model().close_option, 1);
        // The options dialog takes the place of the yes/no question that the window's close box
        // asks.
        EXPECT_TRUE(messages->questions.empty());
    });

    // The depths as REAL, the picks and the adjusted contact; the earlier
    // Sand row of BH-2 and BH-1's comment kept.
    const std::string bh2 = pick_sqlite(database(), "SELECT StratTypeId, typeof(Depth1), typeof(Depth2), Depth1, "
                                                    "Depth2 FROM Stratigraphy WHERE BhId = 2 ORDER BY Depth1;");
    std::istringstream lines(bh2);
    std::vector<std::string> rows;
    for (std::string l; std::getline(lines, l);) rows.push_back(l);
    // Four units and the second Sand row. Ordered by Depth1, the earlier Sand row (3.0 to 30.0)
    // comes between Topsoil and Silt, whose top is now near 4.
    ASSERT_EQ(rows.size(), 5u) << bh2;
    // The prefix "1|real|real|" is 12 characters long, so the first depth begins at index 12; the
    // check on Silt's top below relies on this.
    EXPECT_EQ(rows[0].substr(0, 12), "1|real|real|") << bh2;
    EXPECT_EQ(rows[1].substr(0, 20), "3|real|real|3.0|30.0") << bh2;
    const std::string topsoil_base = rows[0].substr(rows[0].rfind('|') + 1);
    // The model and its pixel size are gone by now, so a plain half unit is the tolerance.
    EXPECT_NEAR(std::stod(topsoil_base), 4.0, 0.5) << bh2;
    EXPECT_EQ(rows[2].substr(0, 12), "2|real|real|") << bh2;
    // Compared as text: one click set both contacts, so Topsoil's base and Silt's top must be
    // stored as the same number.
    EXPECT_EQ(rows[2].substr(12, topsoil_base.size()), topsoil_base) << bh2;
    EXPECT_EQ(pick_sqlite(database(), "SELECT Depth2, Comment FROM Stratigraphy WHERE BhId = 1 AND StratTypeId = 2;"),
              "20.5|kept\n");
    EXPECT_EQ(pick_sqlite(database(), "SELECT Depth1 FROM Stratigraphy WHERE BhId = 1 AND StratTypeId = 3;"),
              "20.5\n");

    // The captured plot, read by the format's own decoder: the
    // correlation's fills and lines first, in the picker's order, then the
    // section's logs.
    QProcess decode;
    decode.start("/usr/bin/python3",
                 {QString::fromStdString(test_env::source_root() + "/tests/plotfile/decode_plot.py"),
                  QString::fromStdString(capture)});
    ASSERT_TRUE(decode.waitForFinished(30000));
    const QJsonDocument doc = QJsonDocument::fromJson(decode.readAllStandardOutput());
    // Output that is not JSON gives a null document, and the test stops here.
    ASSERT_TRUE(doc.isObject());
    // An absent key would give an undefined value, whose isNull() is false, so the decoder has to
    // write error as an explicit null.
    EXPECT_TRUE(doc.object().value("error").isNull()) << doc.object().value("error").toString().toStdString();
    std::vector<std::string> drawn;
    for (const QJsonValue& r : doc.object().value("records").toArray()) {
        const std::string type = r.toObject().value("kind").toString().toStdString();
        // These three kinds are not figures of the drawing, and would shift the comparison with
        // the correlation.
        if (type != "signature" && type != "extents" && type != "layer") drawn.push_back(type);
    }
    // An empty list would match the start of any plot. The strict comparison after it keeps the
    // iterators in range and leaves at least one record for the logs.
    ASSERT_FALSE(correlation_kinds.empty());
    ASSERT_GT(drawn.size(), correlation_kinds.size());
    EXPECT_EQ(std::vector<std::string>(drawn.begin(), drawn.begin() + correlation_kinds.size()), correlation_kinds);
    // The logs come after: their strat columns' fills and their red axes.
    const std::vector<std::string> after(drawn.begin() + correlation_kinds.size(), drawn.end());
    EXPECT_NE(std::find(after.begin(), after.end(), "polyline"), after.end()) << ::testing::PrintToString(after);
    std::filesystem::remove(capture);
}

TEST_F(PickForm, TheCloseBoxAsksWhetherToSave)
{
    // The ids are read too, so rows deleted and written again under new ids would show as a
    // change.
    const std::string before = pick_sqlite(database(), "SELECT StratId, BhId, StratTypeId, Depth1, Depth2, Comment FROM Stratigraphy ORDER BY StratId;");
    messages->answer = dialog_result::no;
    run_picker([&](TPickForm& form) {
        check_only(form, {"Topsoil Base"});
        const contact_picker_model& m = form.model();
        // A pick at depth 9 on the first log, so that there is something to lose when the answer
        // is no.
        QTest::mouseClick(form.Image1, Qt::LeftButton, {}, QPoint(m.pixel_x(m.positions[0].x), m.pixel_y(-9.0)));
        // This goes the way of the window's close box, not of CloseAction, so a plain question
        // comes up in place of the options dialog.
        form.close();
        ASSERT_EQ(messages->questions.size(), 1u);
        EXPECT_EQ(messages->questions[0].text, "Do you want to save your picks?");
        EXPECT_EQ(form.model().close_option, 0);
    });
    // Read after PICK_STRAT has ended, so a write made once the form had closed would show as
    // well.
    EXPECT_EQ(pick_sqlite(database(), "SELECT StratId, BhId, StratTypeId, Depth1, Depth2, Comment FROM Stratigraphy ORDER BY StratId;"), before);
}

TEST_F(PickForm, EditFormationsRealignsTheGridWithTheEditedTypes)
{
    // The reference-table editor stands in as an edit of the StratType
    // table: Gravel comes in between Silt and Sand, Bedrock leaves.
    std::vector<std::string> edited;
    // The lambda refers to a local of this test, which is why it is unregistered at the end of the
    // test and not in TearDown.
    register_routine(routine::edit_reference_table, [&](const std::string& key, int) {
        edited.push_back(key);
        // Gravel has the highest id, 5, and is still expected ahead of Sand, so the columns cannot
        // be following the ids.
        sql("INSERT INTO StratType (StratTypeId, Name, \"G-Value\", Background) VALUES (5, 'Gravel', 2.5, 255);");
        sql("DELETE FROM Stratigraphy WHERE StratTypeId = 4; DELETE FROM StratType WHERE StratTypeId = 4;");
    });
    run_picker([&](TPickForm& form) {
        form.grid()->SetCell(5, 1, "19");  // BH-1's Sand top, typed
        QTest::mouseClick(form.EditFormationsButton, Qt::LeftButton);
        EXPECT_EQ(edited, std::vector<std::string>{"STRATIGRAPHY_TYPE_TABLE"});
        // The grid is asked for again after the edit, not kept by reference from before it.
        ASSERT_NE(form.grid(), nullptr);
        const text_rows_sheet& grid = *form.grid();
        const std::vector<std::string> titles = {"Borehole",   "Topsoil Top", "Topsoil Base", "Silt -- upper Top",
                                                 "Silt -- upper Base", "Gravel Top", "Gravel Base", "Sand Top",
                                                 "Sand Base",  "Bedrock Top", "Bedrock Base"};
        for (std::size_t c = 0; c < titles.size(); ++c) EXPECT_EQ(grid.Cell(static_cast<int>(c), 0), titles[c]) << c;
        // Column 5 was Sand's top before the edit and is now Gravel's, of which BH-1 has none; the
        // typed 19 must not stay behind here.
        EXPECT_EQ(grid.Cell(5, 1), "");
        EXPECT_EQ(grid.Cell(7, 1), "19");  // the typed pick moved with its unit
        EXPECT_EQ(grid.Cell(9, 1), "45.0");  // Bedrock's columns at the right end
        // Topsoil, Silt, Gravel and Sand make eight. Bedrock keeps its grid columns 9 and 10 but
        // is no longer offered for picking.
        EXPECT_EQ(form.CheckList->count(), 8);
        EXPECT_EQ(form.CheckList->item(2 * 2)->text(), "Gravel Top");
    });
    unregister_routine(routine::edit_reference_table.name);
}

TEST_F(PickForm, CaptionsAndHints)
{
    run_picker([&](TPickForm& form) {
        EXPECT_EQ(form.windowTitle(), "Contact Picker");
        EXPECT_EQ(form.property("help_context").toInt(), 1060);
        const std::pair<QAction*, const char*> hints[] = {
            {form.FitAction, "Click here to enlarge diagram to full extents of viewing window."},
            {form.BestFitAction, "Click here to rescale diagram such that x-scale = y-scale."},
            {form.ZoomAction, "Click here to zoom-in on a selected region of the diagram."},
            {form.ZoomOutAction, "Zoom out."},
            {form.HelpAction, "Click here for help information about the Contact Picker."},
            {form.CloseAction, "Click here to close the contact picker program."},
            {form.OptionsAction, "Click here to view/modify contact picker options."},
            {form.RefreshAction, "Redraw the section without picks."},
            {form.CancelAction, "Close without saving."},
            {form.CaptureAction, "Capture current section as a VSK file."},
        };
        for (const auto& [action, hint] : hints) EXPECT_EQ(action->toolTip().toStdString(), hint);
        EXPECT_EQ(form.AdjustButton->text(), "Adjust Contacts");
        EXPECT_EQ(form.EditFormationsButton->toolTip(), "Edit Stratigraphic Formations");
        // Zoom: armed, a rectangle dragged, the view narrowed.
        const double width_before = form.model().x_range;
        form.ZoomAction->trigger();
        // Mode 2 lasts for one drag: the release brings back mode 1, so a further zoom has to be
        // armed again.
        EXPECT_EQ(form.mode(), 2);
        QTest::mousePress(form.Image1, Qt::LeftButton, {}, QPoint(50, 50));
        QTest::mouseMove(form.Image1, QPoint(250, 200));
        QTest::mouseRelease(form.Image1, Qt::LeftButton, {}, QPoint(250, 200));
        EXPECT_EQ(form.mode(), 1);
        EXPECT_LT(form.model().x_range, width_before);
        form.ZoomOutAction->trigger();
        // One zoom out undoes the one zoom in, up to rounding.
        EXPECT_NEAR(form.model().x_range, width_before, 1e-9 * width_before);
        // The title was plain at the start; after the mouse work on the image it carries a depth.
        EXPECT_TRUE(form.windowTitle().startsWith("Contact Picker: Depth = "));
        messages->answer = dialog_result::no;
        form.CancelAction->trigger();
        // Cancel asks too, even though this test made no pick.
        EXPECT_EQ(messages->questions.size(), 1u);

        // The options dialog is built without being shown; its buttons and option() work all the
        // same.
        TClosePickerForm close;
        EXPECT_EQ(close.property("help_context").toInt(), 3012);
        EXPECT_EQ(close.option(), 2);
        close.DiscardButton->setChecked(true);
        EXPECT_EQ(close.option(), 0);
        EXPECT_EQ(close.SaveButton->toolTip(), "Do not adjust contacts, but save picks to borehole files.");
    });
}

} // namespace
