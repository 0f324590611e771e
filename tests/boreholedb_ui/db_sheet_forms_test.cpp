// The database sheet windows on the offscreen platform: a sheet's special
// cells drawn as pictures and its layout saved (read back by python3), the
// Edit Grid form pasting and saving (read back by sqlite3), the date
// dialog's time check and the lookup editor deleting a referenced type
// both ways through its delete question. With OV_FORM_PICTURES set the
// windows are also written there as pictures.
#include "boreholedb/ui/db_sheet_forms.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStyle>

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/edit_rules.h"
#include "boreholedb/sheet_queries.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "platform/database.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"
#include "tests/widgets/editor_test_support.h"

namespace {

// Removes line ends at the end of the text only; those between rows stay, so a result of two rows
// reads "2,1\n3,3".
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// Writes nothing when the variable is unset or empty. The result of save() is not looked at, so a
// picture that cannot be written does not fail a test.
void keep_picture(QWidget& widget, const char* name)
{
    const char* folder = std::getenv("OV_FORM_PICTURES");
    if (!folder || !*folder) return;
    widget.grab().save(QString(folder) + "/" + name + ".png");
}

struct SheetForms : ::testing::Test {
    // Owns the queries that the sheets refer to by plain pointer. They must outlive the sheets and
    // views of a test, which are locals and gone before TearDown runs.
    std::vector<std::unique_ptr<sheet_query>> queries;
    // Leaves B-7 as the current borehole and three lithology types in the table. The colours are
    // numbers with red in the low byte: 255 is red, 65535 is red and green, so yellow, and
    // 16711680 is blue.
    void SetUp() override
    {
        project_test::prepare_user_folder();
        project_test::start_data_module(project_test::new_project_folder("Forms"));
        sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES "
            "(7, 'B-7', 100, 200, 50, 40, 0);"
            "INSERT INTO LithType (LithTypeId, Name, PatternTypeId, PatternSize, PatternThick, Background, Foreground, "
            "FillPercent, ShowInLegend) VALUES (1, 'Sand', 2, 3, 1, 65535, 0, 50, 1), (2, 'Clay', 5, 3, 1, 255, "
            "16711680, 100, 0), (3, 'Gravel', 7, 2, 2, 16777215, 32768, 0, 1);");
        ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
        register_database_sheet_forms();
    }
    // The queries go first because they were built on the connection of the data module ended
    // below. The hooks are shared by the whole program and are reset so that a picker set by one
    // test does not reach the next.
    void TearDown() override
    {
        queries.clear();
        db_sheet_hooks() = {};
        lookup_editor_hooks() = {};
        project_test::end_data_module();
    }
    // RefreshDatabase follows the statement so that the data module works with the new rows.
    // Several tests locate B-7 again afterwards, since their sheets depend on the current
    // borehole. A failed ASSERT ends this helper but not the test.
    void sql(const std::string& text)
    {
        ASSERT_TRUE(dm->connection().execute(text)) << dm->connection().last_error();
        ASSERT_EQ(dm->RefreshDatabase(), 1);
    }
    // Reads the database file from a separate process, so an edit that was never posted does not
    // show up. Fields are joined by commas, and an error message of the program lands in the
    // result, where the comparison prints it. The query stands in double quotes and may not
    // contain any.
    std::string sqlite3(const std::string& query)
    {
        return trimmed(test_env::command_output("sqlite3 -separator , '" + dm->connection().file() + "' \"" + query +
                                                "\" 2>&1"));
    }
    // Builds the query, adds its fields and then binds the edit rules: the lookup rules for
    // LithType, the table sheet rules for the other tables. The vector holds pointers, so the
    // reference returned stays valid when later calls make it grow.
    sheet_query& query(const std::string& table)
    {
        auto q = BuildSheetQuery(get_data_dictionary(), table, dm->connection());
        CreateFields(get_data_dictionary(), table, *q);
        if (table == "LithType")
            bind_lookup_rules(*dm, q->query);
        else
            bind_table_sheet_rules(*dm, q->query, false);
        queries.push_back(std::move(q));
        return *queries.back();
    }
    // The I-Data sheet of the current borehole, bound as the Borehole
    // Manager binds it.
    void bind_interval_sheet(TdbMultiWex& sheet)
    {
        // The table name, the set of type names and the value sheets are in place before Reopen
        // builds the sheet from them.
        sheet.SetTableName("Interval");
        sheet.NamesTable = &dm->qIntervalNames;
        sheet.UseOwnValueSheets(*dm);
        sheet.Reopen();
    }
    // Opens the query before the columns are built. The sheet returned points into queries and
    // must not be used after TearDown. A failed open is reported with EXPECT, as the function
    // returns a value.
    std::unique_ptr<TAbstractDbWex> sheet(const std::string& table)
    {
        sheet_query& q = query(table);
        auto s = std::make_unique<TAbstractDbWex>(table);
        s->DataSet = &q.query;
        s->Query = &q;
        EXPECT_TRUE(dm->OpenForBorehole(q.query, -1)) << q.query.last_error();
        s->BuildColumns(false);
        return s;
    }
};

TEST_F(SheetForms, SpecialCellsAreDrawnAndTheLayoutIsSaved)
{
    sql("INSERT INTO Symbol (BhId, Depth, SymbolTypeId, Color) VALUES (7, 5, 14, 255), (7, 6, 3, 16711680);");
    dm->qLocation.locate("BhId", int64_t{7});
    // The symbol and pattern files are taken from the source tree, and the settings are written
    // before the views that draw with them are made.
    settings_store->write_string("TABLES", "SYMBOL_TABLE", OV_SOURCE_DIR "/System/ov_sym.sym");
    settings_store->write_string("TABLES", "PATTERN_TABLE", OV_SOURCE_DIR "/System/ov_pat.pat");
    auto types = sheet("LithType");
    db_sheet_view view(*types);
    view.resize(900, 200);
    view.show();
    // The window has to be shown and its events handled before cell positions and pictures can be
    // relied on.
    QApplication::processEvents();
    QTableView* grid = view.grid();
    ASSERT_EQ(view.model()->rowCount(), 3);
    // The Background colour cell of Clay (255: red) is filled with red.
    int background = -1, pattern = -1, legend = -1;
    // Looks the columns up by field name, because their positions follow from the column layout. A
    // name that is not found leaves -1, and the ASSERTs below stop the test before -1 is used as
    // an index.
    for (int c = 0; c < view.model()->columnCount(); ++c) {
        const std::string f = view.model()->field_of(c);
        if (f == "Background") background = c;
        if (f == "PatternTypeId") pattern = c;
        if (f == "ShowInLegend") legend = c;
    }
    ASSERT_GE(background, 0);
    ASSERT_GE(pattern, 0);
    ASSERT_GE(legend, 0);
    // The picture is taken of the viewport and visualRect answers in viewport coordinates, so the
    // centre of a cell can be used directly as a pixel position.
    const QImage picture = grid->viewport()->grab().toImage();
    const QRect clay = grid->visualRect(view.model()->index(1, background));
    EXPECT_EQ(picture.pixelColor(clay.center()), QColor(255, 0, 0));
    // Sand has Background 65535, 0xFFFF: the two low bytes are red and green, which gives yellow.
    const QRect sand = grid->visualRect(view.model()->index(0, background));
    EXPECT_EQ(picture.pixelColor(sand.center()), QColor(255, 255, 0));
    // A swatch of FillPercent 0 leaves the cell's own background alone.
    const QRect gravel = grid->visualRect(view.model()->index(2, pattern));
    EXPECT_EQ(picture.pixelColor(gravel.center()), QColor(Qt::white));
    keep_picture(view, "lith_type_sheet");

    auto symbols = sheet("Symbol");
    db_sheet_view symbol_view(*symbols);
    symbol_view.resize(700, 120);
    symbol_view.show();
    QApplication::processEvents();
    keep_picture(symbol_view, "symbol_sheet");

    // A click on a boolean cell toggles and posts it.
    grid->setCurrentIndex(view.model()->index(1, legend));
    // The toggle goes through key_space() on the current cell. Clay was stored with ShowInLegend
    // 0, so the 1 read by sqlite3 shows both the change and that it was posted.
    view.key_space();
    EXPECT_EQ(sqlite3("SELECT ShowInLegend FROM LithType WHERE Name = 'Clay'"), "1");

    // The layout read back from TabColumn.xml by python3.
    types->Columns[static_cast<size_t>(background)].width = 77;
    types->Columns[static_cast<size_t>(background)].caption = "Back";
    types->SaveColumns();
    get_data_dictionary().RefreshDataSet(get_data_dictionary().cdTabColumn);
    // TabSheet.xml gives the TabId of the LithType sheet, and the rows of TabColumn.xml with that
    // id are printed in column order as Field=Width/Caption. ColIndex is compared as a number, so
    // column 10 comes after column 9. The edited column must appear as Background=77/Back.
    const std::string script =
        "import sys, xml.etree.ElementTree as E\n"
        "root=E.parse(sys.argv[1]).getroot()\n"
        "tab=[r.get('TabId') for r in E.parse(sys.argv[2]).getroot().iter('ROW') if r.get('TableName')=='LithType'][0]\n"
        "rows=sorted((r.attrib for r in root.iter('ROW') if r.get('TabId')==tab), key=lambda r:int(r['ColIndex']))\n"
        "print(' '.join('%s=%s/%s' % (r['FieldName'], r['Width'], r['Caption']) for r in rows))\n";
    const std::string file = user_folder + "layout_check.py";
    // The stream is a temporary that closes the file at the end of this statement, so the script
    // is complete before Python opens it.
    std::ofstream(file) << script;
    const std::string layout = trimmed(test_env::command_output("/usr/bin/python3 '" + file + "' '" + user_folder +
                                                                "TabColumn.xml' '" + user_folder + "TabSheet.xml'"));
    EXPECT_NE(layout.find("Background=77/Back"), std::string::npos) << layout;
    EXPECT_NE(layout.find("PatternTypeId="), std::string::npos) << layout;
}

TEST_F(SheetForms, NoColumnTitleOfASheetIsCut)
{
    // Every column shown is at least as wide as its title's text and the
    // header's margins on both sides, whatever width the dictionary stores.
    for (const char* table : {"Lithology", "LithType", "Stratigraphy", "StratType", "WellConstruction", "Symbol",
                              "Fracture", "Orientation", "Vector", "Aquifer", "Bitmap"}) {
        SCOPED_TRACE(table);
        auto s = sheet(table);
        db_sheet_view view(*s);
        view.resize(900, 200);
        view.show();
        QApplication::processEvents();
        const QHeaderView* header = view.grid()->horizontalHeader();
        // The header margin counts twice, once for each side of the title.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < view.model()->columnCount(); ++c) {
            // A hidden column reports width 0 and would fail the comparison below.
            if (view.grid()->isColumnHidden(c)) continue;
            const QString title = view.model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // With a title 60 pixels wide and a margin of 4, for example, the column must measure
            // at least 68.
            EXPECT_GE(view.grid()->columnWidth(c), header->fontMetrics().horizontalAdvance(title) + margins)
                << title.toStdString();
        }
    }
}

TEST_F(SheetForms, EditGridPastesAndSavesKeepingHiddenFields)
{
    sql("INSERT INTO Lithology (LithId, BhId, LithTypeId, Depth1, Depth2, Comment) VALUES "
        "(31, 7, 1, 0, 10, 'top soil'), (32, 7, 2, 10, 20, 'clay');");
    dm->qLocation.locate("BhId", int64_t{7});
    auto lith = sheet("Lithology");
    // Leaves three columns visible. LithId and Comment are not shown in the form, yet the save has
    // to keep them.
    for (auto& c : lith->Columns) c.visible = c.field_name == "LithType" || c.field_name == "Depth1" || c.field_name == "Depth2";
    TfrmEditGrid form;
    form.LoadSheet(*lith, "Lithology for Borehole B-7");
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(form.windowTitle(), "Lithology for Borehole B-7");
    // Row 0 holds the titles and column 0 the row numbers, so two records make three rows and the
    // first value is at (1, 1). It reads "Sand", the name of the type and not its id.
    ASSERT_EQ(form.Grid->rowCount(), 3);
    EXPECT_EQ(form.Grid->item(1, 1)->text(), "Sand");
    // One value pasted into a 3 x 2 selection, then the depths typed.
    form.Grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 2, 3), true);
    // A single value fills the whole selection, the depth cells included. The grid takes the text
    // as it is, so the depths have to be typed again as numbers before the save.
    form.paste_text("Gravel");
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(form.Grid->item(r, c)->text(), "Gravel");
    form.Grid->item(1, 2)->setText("0");
    form.Grid->item(1, 3)->setText("12");
    form.Grid->item(2, 2)->setText("12");
    form.Grid->item(2, 3)->setText("20");
    keep_picture(form, "edit_grid");
    // Answers the questions the save asks and collects their texts, so it has to exist before
    // cmdSaveExecute is called.
    message_scope scope;
    scope.answer = dialog_result::yes;
    form.cmdSaveExecute();
    EXPECT_EQ(form.result(), QDialog::Accepted) << testing::PrintToString(scope.texts());
    // Both rows now have type 3, Gravel. The ids 31 and 32 and the comments are those inserted at
    // the start.
    EXPECT_EQ(sqlite3("SELECT LithId, LithTypeId, Depth1, Depth2, Comment FROM Lithology ORDER BY Depth1"),
              "31,3,0.0,12.0,top soil\n32,3,12.0,20.0,clay");
}

TEST_F(SheetForms, DateDialogRefusesATimeThatIsNone)
{
    TdlgDate dialog;
    // A leap day, so the round trip also covers a date that exists in some years only.
    dialog.SetDateTime("2024-02-29 13:45:10");
    EXPECT_EQ(dialog.calendar->selectedDate(), QDate(2024, 2, 29));
    EXPECT_EQ(dialog.GetDateTime(), "2024-02-29 13:45:10");
    dialog.time_edit->setText("25:99");
    message_scope scope;
    // A time that cannot be read costs the time part only: the date stays, midnight is returned
    // and the user gets one message.
    EXPECT_EQ(dialog.GetDateTime(), "2024-02-29 00:00:00");
    EXPECT_EQ(scope.texts(), std::vector<std::string>{"Invalid time."});
}

TEST_F(SheetForms, LookupEditorDeletesAReferencedTypeBothWays)
{
    // Three entries for Sand and one for Clay. The question shown on deleting must count 3, and
    // Clay's entry must survive both deletions.
    sql("INSERT INTO Lithology (BhId, LithTypeId, Depth1, Depth2) VALUES (7, 1, 0, 1), (7, 1, 1, 2), (7, 1, 2, 3), "
        "(7, 2, 3, 4);");
    sheet_query& types = query("LithType");
    {
        // The editor lives in a block of its own and is destroyed before TearDown releases the
        // query it works on.
        TdlgFkEditor editor;
        editor.frmDbFkWex.SetTableName("LithType");
        editor.frmDbFkWex.SetDataSet(&types.query, &types);
        editor.frmDbFkWex.ReferencingTable = "Lithology";
        // Called directly, once the table, the data set and the referencing table are set; the
        // menu texts checked below contain the name of the referencing table.
        editor.FormShow();
        editor.show();
        QApplication::processEvents();
        // The legend switches come first in the Edit menu.
        ASSERT_GE(editor.edit_menu()->actions().size(), 3);
        EXPECT_EQ(editor.edit_menu()->actions()[0]->text(), "Turn on all Lithology");
        EXPECT_EQ(editor.edit_menu()->actions()[1]->text(), "Turn off unused Lithology");
        keep_picture(editor, "lookup_editor");

        // Re-pointed: "Change the entries to:" Gravel.
        ASSERT_TRUE(types.query.locate("Name", std::string("Sand")));
        {
            // The driver answers the dialog that opens inside DeleteCurrent: the lambda runs on
            // the open form, and the number it returns becomes the result. Casting to a reference
            // makes a different dialog throw instead of going unnoticed. The surrounding block
            // removes the driver before the next deletion sets up its own.
            editor_test::form_driver driver([](QDialog& form) {
                auto& dialog = dynamic_cast<TdlgFkDeletes&>(form);
                EXPECT_EQ(dialog.windowTitle(), "Delete Sand Dialog");
                EXPECT_EQ(dialog.lblWarning->text(), "There are 3 Lithology entries for 'Sand'.");
                // The list of new values is usable once "change" is chosen, so the radio button
                // has to be checked before a type is picked.
                EXPECT_FALSE(dialog.cbxNewValue->isEnabled());
                dialog.rbChange->setChecked(true);
                EXPECT_TRUE(dialog.cbxNewValue->isEnabled());
                dialog.cbxNewValue->setCurrentIndex(dialog.cbxNewValue->findText("Gravel"));
                keep_picture(dialog, "lookup_delete_question");
                return static_cast<int>(QDialog::Accepted);
            });
            EXPECT_TRUE(editor.frmDbFkWex.DeleteCurrent());
        }
        // Sand's three entries now belong to type 3, Gravel, and Clay keeps its one.
        EXPECT_EQ(sqlite3("SELECT LithTypeId, COUNT(*) FROM Lithology GROUP BY LithTypeId"), "2,1\n3,3");
        // Deleted with its entries.
        ASSERT_TRUE(types.query.locate("Name", std::string("Gravel")));
        {
            // Accepts the question as it opens, without touching a radio button: the preset choice
            // deletes the entries together with the type.
            editor_test::form_driver driver([](QDialog&) { return static_cast<int>(QDialog::Accepted); });
            EXPECT_TRUE(editor.frmDbFkWex.DeleteCurrent());
        }
        EXPECT_EQ(sqlite3("SELECT LithTypeId, COUNT(*) FROM Lithology GROUP BY LithTypeId"), "2,1");
        // Sand went with the first deletion and Gravel with the second.
        EXPECT_EQ(sqlite3("SELECT Name FROM LithType"), "Clay");
    }
}

} // namespace

TEST_F(SheetForms, EditGridOfTheIntervalValuesWritesTheValueRowsBack)
{
    // The table holds one row for each value, while the sheet shows one row for each depth pair
    // with a column for each type. B-7 has the pairs 0-2 (Cu 0.5, Pb 7), 2-4 (Pb 8) and 4-6 (Cu
    // 3), so four values become three sheet rows. Row 201 belongs to B-8 and must never change.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES "
        "(8, 'B-8', 0, 0, 0, 10, 0);"
        "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Cu'), (2, 'Pb');"
        "INSERT INTO Interval (IntervalId, BhId, IntervalTypeId, Depth1, Depth2, Value, X1) VALUES "
        "(101, 7, 1, 0, 2, 0.5, 11), (102, 7, 2, 0, 2, 7, 12), (103, 7, 2, 2, 4, 8, 13), (104, 7, 1, 4, 6, 3, 14), "
        "(201, 8, 1, 0, 2, 42, 15);");
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    TdbMultiWex sheet;
    bind_interval_sheet(sheet);
    ASSERT_TRUE(sheet.MemorySet);
    for (auto& c : sheet.Columns)
        c.visible = c.field_name == "Depth1" || c.field_name == "Depth2" || c.field_name == "Cu" || c.field_name == "Pb";
    // A snapshot of the table with ids and coordinates, compared after the answer No to see that
    // nothing at all is left of the save.
    const std::string before = sqlite3("SELECT IntervalId, BhId, IntervalTypeId, Depth1, Depth2, Value, X1 FROM Interval "
                                       "ORDER BY IntervalId");

    // The edits: a value changed and one cleared in the first row, a value
    // added in the second, the third row deleted, a fourth row added.
    auto edit = [](TfrmEditGrid& form) {
        // Three depth pairs and the title row. The ASSERTs in this lambda return from the lambda
        // only.
        ASSERT_EQ(form.Grid->rowCount(), 4);
        ASSERT_EQ(form.Grid->item(0, 3)->text(), "Cu");
        EXPECT_EQ(form.Grid->item(1, 3)->text(), "0.5");
        EXPECT_EQ(form.Grid->item(3, 4)->text(), "");
        form.Grid->item(1, 3)->setText("0.75");
        form.Grid->item(1, 4)->setText("");
        form.Grid->item(2, 3)->setText("1.5");
        // Brings the texts typed into the grid over to form.model before the model is changed
        // directly; show_cells below puts the rows of the model back into the grid. Without this
        // order the edits above would be lost.
        form.take_cells();
        // Columns 1 to 4 of row 3, the depth pair 4-6.
        form.model.selection = {1, 3, 4, 3};
        {
            // Confirms the deletion. The block ends this scope early, so the one made for the save
            // sees just the questions of the save.
            message_scope confirm;
            confirm.answer = dialog_result::ok;
            ASSERT_TRUE(form.model.delete_rows());
        }
        // Key down on the last row appends one. Two data rows are left after the deletion, so the
        // new row has number 3.
        form.model.row = form.model.RowCount() - 1;
        form.model.key_down();
        form.show_cells();
        ASSERT_EQ(form.Grid->rowCount(), 4);
        EXPECT_EQ(form.Grid->item(3, 0)->text(), "3");
        form.Grid->item(3, 1)->setText("6");
        form.Grid->item(3, 2)->setText("8");
        form.Grid->item(3, 3)->setText("9");
    };
    struct save_case {
        dialog_result answer;
        bool kept;
    };
    // The order matters: No has to restore the table, or Yes would start from changed data. After
    // Yes, 102 is gone because its value was cleared, and 104 because its row was deleted. 101 has
    // a new value and keeps X1 11, while 103 goes from 13 to 100, as its depth pair 2-4 gained a
    // Cu value. New rows get ids the test does not fix, so they are printed as 'new'.
    for (const save_case c : {save_case{dialog_result::no, false}, save_case{dialog_result::yes, true}}) {
        TfrmEditGrid form;
        form.LoadSheet(sheet, "I-Data for Borehole B-7");
        edit(form);
        keep_picture(form, "edit_grid_values");
        message_scope scope;
        scope.answer = c.answer;
        form.cmdSaveExecute();
        // An ASSERT, because the next line reads the first question. One save asks exactly once.
        ASSERT_EQ(scope.questions.size(), 1u) << testing::PrintToString(scope.texts());
        EXPECT_EQ(scope.questions[0].text, "Data has been copied back.  Last chance, keep these changes?");
        if (!c.kept) {
            EXPECT_EQ(sqlite3("SELECT IntervalId, BhId, IntervalTypeId, Depth1, Depth2, Value, X1 FROM Interval "
                              "ORDER BY IntervalId"),
                      before)
                << "No takes everything back";
            EXPECT_EQ(sheet.MemorySet->record_count(), 3) << "the sheet is read again";
            continue;
        }
        // Kept values keep their rows (identifiers and the fields the grid
        // does not show); the other borehole is untouched. The depth pairs
        // that got a new value have their coordinates computed: the hole
        // is vertical below the collar at Easting 100.
        EXPECT_EQ(sqlite3("SELECT CASE WHEN IntervalId > 201 THEN 'new' ELSE IntervalId END, BhId, IntervalTypeId, "
                          "Depth1, Depth2, Value, ifnull(X1, '-') FROM Interval ORDER BY BhId, Depth1, IntervalTypeId"),
                  "101,7,1,0.0,2.0,0.75,11.0\n"
                  "new,7,1,2.0,4.0,1.5,100.0\n"
                  "103,7,2,2.0,4.0,8.0,100.0\n"
                  "new,7,1,6.0,8.0,9.0,100.0\n"
                  "201,8,1,0.0,2.0,42.0,15.0");
    }
    // The sheet shows what the table holds.
    sheet.Reopen();
    // The depth pairs are now 0-2, 2-4 and 6-8.
    EXPECT_EQ(sheet.MemorySet->record_count(), 3);
}

namespace {

// Sends the key press straight to the widget, whichever has the focus, and without a release
// event. Handling the pending events afterwards lets an editor open or close before the test goes
// on.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QApplication::processEvents();
}

// Picks a label of the status bar by its position among the child labels. The tests rely on 2
// being the row count and 3 the mode.
std::string panel(const TfrmEditGrid& form, int i)
{
    return form.Status->findChildren<QLabel*>().at(i)->text().toStdString();
}

} // namespace

TEST_F(SheetForms, EditGridKeysSelectCopyAndSwitchModes)
{
    sql("INSERT INTO Lithology (LithId, BhId, LithTypeId, Depth1, Depth2) VALUES (31, 7, 1, 0, 10), (32, 7, 2, 10, 20);");
    dm->qLocation.locate("BhId", int64_t{7});
    auto lith = sheet("Lithology");
    for (auto& c : lith->Columns) c.visible = c.field_name == "LithType" || c.field_name == "Depth1" || c.field_name == "Depth2";
    // The Borehole Manager's opener titles the form by page and borehole
    // and reads the sheet again when it closes.
    {
        // Refuses the form as soon as its title is checked, which lets the opener return. The
        // sheet must then be open again, so that the rest of the test can load it.
        editor_test::form_driver driver([](QDialog& form) {
            EXPECT_EQ(form.windowTitle(), "Lithology for Borehole B-7");
            return static_cast<int>(QDialog::Rejected);
        });
        edit_data_as_spreadsheet(*lith, "Lithology");
    }
    ASSERT_TRUE(lith->DataSet->active());
    TfrmEditGrid form;
    form.LoadSheet(*lith, "Lithology for Borehole B-7");
    form.show();
    QApplication::processEvents();
    QTableWidget* grid = form.Grid;
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(panel(form, 2), "Total Rows: 2");

    // Select All, then Copy: every data cell, tabs between, CR LF after
    // each row.
    press(grid, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(grid->selectedRanges().size(), 1);
    // Rows 1 to 2 and columns 1 to 3: Select All leaves out the title row and the column of row
    // numbers.
    const QTableWidgetSelectionRange all = grid->selectedRanges()[0];
    EXPECT_EQ((std::vector<int>{all.topRow(), all.leftColumn(), all.bottomRow(), all.rightColumn()}),
              (std::vector<int>{1, 1, 2, 3}));
    EXPECT_EQ(panel(form, 3), "Mode: Range select");
    press(grid, Qt::Key_C, Qt::ControlModifier);
    // Built from the texts the grid shows. The startsWith check below pins the beginning to known
    // values, so that empty cells could not match each other.
    QString expected;
    for (int r = 1; r <= 2; ++r)
        expected += grid->item(r, 1)->text() + "\t" + grid->item(r, 2)->text() + "\t" + grid->item(r, 3)->text() + "\r\n";
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    EXPECT_TRUE(expected.startsWith("Sand\t0")) << expected.toStdString();

    // F2 opens the cell editor; Escape in it closes it; Escape outside it
    // keeps the form open.
    grid->setCurrentCell(1, 2);
    press(grid, Qt::Key_F2);
    EXPECT_EQ(panel(form, 3), "Mode: Cell editing");
    // The cell editor must have the focus, as the next key goes to the focus widget; sent to the
    // grid, Escape would test the other case.
    ASSERT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    press(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(panel(form, 3), "Mode: Range select");
    // A QDialog closes on Escape by default, so the grid has to keep this key from the form.
    press(grid, Qt::Key_Escape);
    EXPECT_TRUE(form.isVisible());

    // Down on the last row adds a numbered row.
    grid->setCurrentCell(2, 1);
    press(grid, Qt::Key_Down);
    ASSERT_EQ(grid->rowCount(), 4);
    EXPECT_EQ(grid->item(3, 0)->text(), "3");
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(panel(form, 2), "Total Rows: 3");

    // Cut empties the selected cells; Paste puts them back elsewhere.
    grid->setCurrentCell(1, 1);
    // The model has a current row and column of its own, which are set here along with those of
    // the grid.
    form.model.row = 1;
    form.model.col = 1;
    // setRangeSelected adds to the present selection, so the old one is cleared first; otherwise
    // Cut could take more than the one cell.
    grid->clearSelection();
    grid->setRangeSelected(QTableWidgetSelectionRange(1, 1, 1, 1), true);
    press(grid, Qt::Key_X, Qt::ControlModifier);
    // Even a single cell is copied with a row end. Pasting it further down must give "Sand"
    // without that line end.
    EXPECT_EQ(QApplication::clipboard()->text(), "Sand\r\n");
    EXPECT_EQ(grid->item(1, 1)->text(), "");
    grid->clearSelection();
    grid->setCurrentCell(3, 1);
    grid->setRangeSelected(QTableWidgetSelectionRange(3, 1, 3, 1), true);
    press(grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->item(3, 1)->text(), "Sand");
}

TEST_F(SheetForms, ThePopupListsTheEditActionsWithTheirKeys)
{
    auto types = sheet("LithType");
    db_sheet_view view(*types);
    std::vector<std::string> items;
    // The texts carry the ampersands that mark the access keys. The order matters too, as the
    // actions are used by index below: 2 is Paste and 4 is Undo.
    for (QAction* a : view.popup()->actions()) items.push_back(a->text().toStdString());
    EXPECT_EQ(items, (std::vector<std::string>{"Cu&t", "&Copy", "&Paste", "Delete", "&Undo", "Rows"}));
    const QList<QAction*> actions = view.popup()->actions();
    EXPECT_EQ(actions[0]->shortcut(), QKeySequence(QKeySequence::Cut));
    EXPECT_EQ(actions[4]->shortcut(), QKeySequence(QKeySequence::Undo));
    EXPECT_FALSE(actions[3]->isEnabled());
    // Paste goes into the open cell editor.
    view.resize(600, 200);
    view.show();
    QApplication::processEvents();
    int name = -1;
    for (int c = 0; c < view.model()->columnCount(); ++c)
        if (view.model()->field_of(c) == "Name") name = c;
    ASSERT_GE(name, 0);
    view.grid()->setCurrentIndex(view.model()->index(0, name));
    // Opens the cell editor, which takes the focus once the events are handled. The window has to
    // be visible for that.
    view.grid()->edit(view.model()->index(0, name));
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(editor);
    // With the whole text selected, the paste replaces the name instead of inserting into it.
    editor->selectAll();
    QApplication::clipboard()->setText("Silt");
    actions[2]->trigger();
    EXPECT_EQ(editor->text(), "Silt");
}

TEST_F(SheetForms, TheEditButtonOfTheCurrentCellOpensItsPicker)
{
    auto types = sheet("LithType");
    db_sheet_view view(*types);
    view.resize(900, 200);
    view.show();
    QApplication::processEvents();
    int background = -1, name = -1;
    for (int c = 0; c < view.model()->columnCount(); ++c) {
        if (view.model()->field_of(c) == "Background") background = c;
        if (view.model()->field_of(c) == "Name") name = c;
    }
    ASSERT_GE(background, 0);
    ASSERT_GE(name, 0);
    int picked = 0;
    // Takes the place of the colour dialog. The colour comes in as the cell's value and goes out
    // as the choice, and true accepts it: 255 is red, 65280 is green. The counter tells how often
    // the picker was opened.
    db_sheet_hooks().pick_colour = [&picked](int32_t& colour) {
        ++picked;
        EXPECT_EQ(colour, 255) << "the picker starts at the cell's colour";
        colour = 65280;
        return true;
    };
    // Sends a left press and release to the viewport, either on the centre of the edit button,
    // from the delegate's own geometry, or 3 pixels inside the top left corner of the cell, away
    // from it. The button is still held in the press event and no longer in the release.
    auto click = [&view](const QModelIndex& index, bool on_button) {
        const QRect cell = view.grid()->visualRect(index);
        const QPoint at = on_button ? db_sheet_delegate::button_rect(cell).center() : cell.topLeft() + QPoint(3, 3);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, view.grid()->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(view.grid()->viewport(), &event);
        }
        QApplication::processEvents();
    };
    // Clay (row 1) is red. A click away from the button, a click on a cell
    // with no button, then a click on the button of the current cell.
    const QModelIndex clay = view.model()->index(1, background);
    view.grid()->setCurrentIndex(clay);
    click(clay, false);
    click(view.model()->index(1, name), true);
    EXPECT_EQ(picked, 0);
    // The click on Name moved the current cell, and the button works for the current cell, so Clay
    // is made current again.
    view.grid()->setCurrentIndex(clay);
    click(clay, true);
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(sqlite3("SELECT Background FROM LithType WHERE Name = 'Clay'"), "65280");
}

TEST_F(SheetForms, TheDataColumnsDialogEditsTheTypesOfAValueSheet)
{
    // B-8 has the largest Cu value, 42. A search limited to the current borehole would end at 3.
    sql("INSERT INTO Location (BhId, Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc) VALUES "
        "(8, 'B-8', 0, 0, 0, 10, 0);"
        "INSERT INTO IntervalType (IntervalTypeId, Name) VALUES (1, 'Cu'), (2, 'Pb');"
        "INSERT INTO Interval (BhId, IntervalTypeId, Depth1, Depth2, Value) VALUES "
        "(7, 1, 0, 2, 0.5), (7, 1, 2, 4, 3), (8, 1, 0, 2, 42), (7, 2, 0, 2, 7), (7, 2, 2, 4, 8);");
    ASSERT_TRUE(dm->qLocation.locate("BhId", int64_t{7}));
    TdbMultiWex sheet;
    bind_interval_sheet(sheet);
    db_sheet_view view(sheet);
    const QList<QAction*> items = view.popup()->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[0]->text(), "Show Column Names dialog...");
    EXPECT_TRUE(items[1]->isSeparator());
    {
        // The lambda runs while the dialog is open, inside the trigger() call below. It returns
        // the result set by the click on Ok, or Rejected if another form turned up, so that the
        // dialog does not stay open.
        editor_test::form_driver driver([this](QDialog& form) {
            auto* dialog = dynamic_cast<TdlgName*>(&form);
            EXPECT_TRUE(dialog);
            if (!dialog) return static_cast<int>(QDialog::Rejected);
            EXPECT_EQ(form.windowTitle(), "Interval Data Columns");
            EXPECT_EQ(form.property("HelpContext").toInt(), 326);
            // Collects the titles of the visible columns only; the hidden ones are not part of the
            // expected list.
            std::vector<std::string> shown;
            db_sheet_model& model = *dialog->dbgNames->model();
            for (int c = 0; c < model.columnCount(); ++c)
                if (!dialog->dbgNames->grid()->isColumnHidden(c))
                    shown.push_back(model.headerData(c, Qt::Horizontal, Qt::DisplayRole).toString().toStdString());
            EXPECT_EQ(shown, (std::vector<std::string>{"Name", "Min Value", "Max Value", "Units", "Description"}));
            // The ranges come from every borehole's values.
            dialog->btnFindMinMax->click();
            EXPECT_EQ(sqlite3("SELECT Name, MinValue, MaxValue FROM IntervalType ORDER BY IntervalTypeId"),
                      "Cu,0.5,42.0\nPb,7.0,8.0");
            // The new row is made in dm->qIntervalNames, the set the dialog edits, so its name can
            // be set there directly. No post is called here; the click on Ok has to store the row.
            dialog->Insertarow1Click();
            dm->qIntervalNames.field("Name").set(std::string("Ag"));
            dialog->btnOk->click();
            return form.result();
        });
        items[0]->trigger();
    }
    // The inner query sorts the rows before group_concat joins them, so Ag, added last, is
    // expected at the end.
    EXPECT_EQ(sqlite3("SELECT group_concat(Name) FROM (SELECT Name FROM IntervalType ORDER BY IntervalTypeId)"),
              "Cu,Pb,Ag");
    // The sheet is built again with the new type's columns.
    bool ag = false;
    for (const sheet_column& c : sheet.Columns) ag = ag || c.field_name == "Ag";
    EXPECT_TRUE(ag);
    // Ag has no values yet: it adds a column but no row, and the depth pairs 0-2 and 2-4 remain.
    EXPECT_EQ(sheet.MemorySet->record_count(), 2);

    // Closing on an emptied type list leaves the one type "Undefined".
    ASSERT_TRUE(dm->connection().execute("DELETE FROM Interval; DELETE FROM IntervalType;"));
    db_record_set& names = dm->qIntervalNames;
    // The rows were deleted past this record set, so it is closed and opened to read the table
    // again.
    names.close();
    ASSERT_TRUE(names.open());
    // Stops when the set is empty or when a deletion fails, so it cannot run forever.
    while (names.record_count() > 0 && names.delete_row()) {
    }
    close_names_dialog(names);
    EXPECT_EQ(sqlite3("SELECT group_concat(Name) FROM IntervalType"), "Undefined");
}

TEST_F(SheetForms, TheTablesTabOpensTheLookupEditorOfATypeTable)
{
    sql("INSERT INTO StratType (StratTypeId, Name) VALUES (1, 'Till'), (2, 'Bedrock');");
    // One call of the opener and what its editor must show: the table, the table that refers to
    // it, the title, whether deleting is allowed and the number of types.
    struct opener_case {
        const char* table;
        const char* referencing;
        const char* caption;
        bool deletes;
        int rows;
    };
    // LithType has the three types from SetUp and StratType the two inserted above.
    const opener_case cases[] = {{"LithType", "Lithology", "Lithology Types", true, 3},
                                 {"StratType", "Stratigraphy", "Stratigraphy Types", false, 2}};
    for (const opener_case& c : cases) {
        // Capturing the case by reference is fine, as the driver ends with the same pass of the
        // loop.
        editor_test::form_driver driver([&c](QDialog& form) {
            auto* editor = dynamic_cast<TdlgFkEditor*>(&form);
            EXPECT_TRUE(editor);
            if (!editor) return static_cast<int>(QDialog::Rejected);
            EXPECT_EQ(form.windowTitle().toStdString(), c.caption);
            EXPECT_EQ(editor->frmDbFkWex.TableName, c.table);
            EXPECT_EQ(editor->frmDbFkWex.ReferencingTable, c.referencing);
            EXPECT_EQ(editor->frmDbFkWex.AllowDelete, c.deletes);
            EXPECT_EQ(editor->view()->model()->rowCount(), c.rows) << c.table;
            if (!c.deletes) {
                // Collects the message of the refused deletion. DeleteCurrent must return false,
                // and the count after the loop shows that the row is still there.
                message_scope scope;
                EXPECT_FALSE(editor->frmDbFkWex.DeleteCurrent());
                EXPECT_EQ(scope.texts(),
                          std::vector<std::string>{"You may not delete from here.\rUse the Borehole Manager or Tables tab"});
            }
            return static_cast<int>(QDialog::Accepted);
        });
        // The opener returns true when the editor is closed with Accepted, the result the lambda
        // gives.
        EXPECT_TRUE(open_lookup_table_editor(c.table, c.referencing, c.caption, c.deletes));
    }
    EXPECT_EQ(sqlite3("SELECT count(*) FROM StratType"), "2") << "the refused delete kept the row";
}
