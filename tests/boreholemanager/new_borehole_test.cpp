// New and deleted boreholes and the optional Location fields, under the
// offscreen platform with scripted answers; python3's sqlite3 reads the
// database afterwards.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/db_sheets.h"
#include "boreholemanager/location_fields.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/ui/new_borehole_dialog.h"
#include "boreholemanager/ui/optional_fields_dialog.h"
#include "core/message_box.h"
#include "tests/boreholemanager/manager_frame_fixture.h"
#include "tests/widgets/editor_test_support.h"

using editor_test::form_driver;
using maintenance_test::sqlite_rows;
using strings = std::vector<std::string>;

namespace {

TEST(FixedNumber, TheDotSyntaxOnly)
{
    struct number_case {
        const char* text;
        bool ok;
        double value;
    };
    // Blanks around the number, a leading sign and a missing digit group on one side of the dot
    // are accepted, so "+4." gives 4 and ".5" gives 0.5. A comma, an inner blank, hexadecimal,
    // "nan" and an exponent without digits or without a number before it are refused. The 0 in the
    // refused rows is only a filler.
    const std::vector<number_case> cases = {
        {"12.5", true, 12.5}, {" -3 ", true, -3},  {"+4.", true, 4},     {".5", true, 0.5}, {"1e3", true, 1000},
        {"2.5E-2", true, 0.025}, {"12,5", false, 0}, {"1.000,5", false, 0}, {"", false, 0},    {"e5", false, 0},
        {"1e", false, 0},     {"0x10", false, 0}, {"nan", false, 0},  {"1 2", false, 0},
    };
    for (const number_case& c : cases) {
        // The value is compared only for accepted texts; what a refused text leaves in v is not
        // fixed by this test.
        double v = -1;
        EXPECT_EQ(read_fixed_number(c.text, v), c.ok) << c.text;
        if (c.ok) EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(NewField, LabelDescriptionAndNameFillEachOther)
{
    // Only the description is given. The name is made from it by dropping the blanks, while the
    // description itself keeps its double blank.
    new_field_texts t{"", "Depth to  Water", "", 3};
    EXPECT_TRUE(validate_new_field(t).empty());
    EXPECT_EQ(t.field_name, "DepthtoWater");
    EXPECT_EQ(t.description, "Depth to  Water");

    // Leaving the label fills the two empty texts: the description is copied as it is, and the
    // name loses the blank and the "#", giving "Well7".
    new_field_texts exit{"Well #7", "", "", 1};
    new_field_name_exit(exit);
    EXPECT_EQ(exit.label, "Well #7");
    EXPECT_EQ(exit.description, "Well #7");
    EXPECT_EQ(exit.field_name, "Well7");

    // A description of blanks counts as empty and -1 means no type chosen. Both problems are
    // reported together, in this order, rather than stopping at the first.
    new_field_texts empty{"", "  ", "", -1};
    EXPECT_EQ(validate_new_field(empty), (strings{"You must enter a Display Label.", "You must choose a Field Type."}));
}

TEST(NewField, NamesThatCannotBeColumns)
{
    const strings columns = {"BhId", "Name", "Easting"};
    // An empty result means the name can be used; otherwise the result is the text of the problem.
    EXPECT_EQ(new_field_name_problem("DepthtoWater", columns), "");
    EXPECT_EQ(new_field_name_problem("_x1", columns), "");
    // Keywords and existing columns are matched without regard to case, so "Where" and "easting"
    // are both refused. A leading digit, an empty name, a blank and a semicolon fail too.
    for (const char* bad : {"1abc", "", "a b", "Drop;", "select", "Where", "easting"})
        EXPECT_NE(new_field_name_problem(bad, columns), "") << bad;
    // Fifty characters is the longest name accepted; these two checks stand on either side of that
    // limit.
    EXPECT_NE(new_field_name_problem(std::string(51, 'a'), columns), "");
    EXPECT_EQ(new_field_name_problem(std::string(50, 'a'), columns), "");
}

// Results are read by a separate process from the database file, so a change counts only once it
// has been committed there.
struct Boreholes : maintenance_test::ManagerFrame {
    strings rows(const std::string& query) { return sqlite_rows(database(), query); }
};

TEST_F(Boreholes, NewBoreholeChecksItsEditsAndBecomesCurrent)
{
    message_scope messages;
    std::vector<std::string> steps;
    {
        // The driver has to exist before the action is triggered, because the dialog is answered
        // while trigger() is still running.
        form_driver driver([&](QDialog& form) {
            // Casting to a reference throws if a different dialog opens, so a wrong form cannot
            // pass unnoticed.
            auto& d = dynamic_cast<TdlgNewBorehole&>(form);
            EXPECT_EQ(d.windowTitle().toStdString(), "New Borehole");
            d.edtName->setText("Charlie");
            // The comma makes EditExit return false and gives the first of the two expected
            // messages.
            d.edtEasting->setText("12,5");
            EXPECT_FALSE(d.EditExit(d.edtEasting));
            d.edtEasting->setText("12.5");
            EXPECT_TRUE(d.EditExit(d.edtEasting));
            d.edtNorthing->setText("7e2");
            // OK with an empty Elevation gives the second message, moves the focus to that edit
            // and leaves the dialog open, so the test can fill in the rest and press OK again.
            d.bbtnOkClick();  // Elevation is empty
            EXPECT_EQ(QApplication::focusWidget(), d.edtElevation);
            d.edtElevation->setText("-1.25");
            d.edtTotalDepth->setText("40");
            d.bbtnOkClick();
            return d.result();
        });
        frame->frame_action("new_log_")->trigger();
    }
    EXPECT_EQ(messages.texts(), (strings{"Entry must be a valid number.", "The field cannot be blank."}));
    // 7e2 was stored as a number and Python prints it as 700.0. The new borehole starts enabled
    // and marked as needing its XYZ calculation, neither of which was typed.
    EXPECT_EQ(rows("SELECT Name, Easting, Northing, Elevation, TotalDepth, Enabled, NeedXYZCalc FROM Location "
                   "WHERE Name = 'Charlie'"),
              strings{"Charlie|12.5|700.0|-1.25|40.0|1|1"});
    // The data set must stand on the new row, as the commands that follow work on the current
    // borehole.
    EXPECT_EQ(dm->qLocation.field("Name").as_text(), "Charlie");
    EXPECT_EQ(frame->PageControl1->currentIndex(), 0);
}

TEST_F(Boreholes, CancelledNewBoreholeAddsNothing)
{
    {
        form_driver driver([](QDialog& form) { return editor_test::press_cancel(form); });
        frame->frame_action("new_log_")->trigger();
    }
    // The two boreholes are the ones the fixture inserted.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Location"), strings{"2"});
}

TEST_F(Boreholes, DeleteAsksAndGoesThroughTheExchangeModule)
{
    std::vector<int64_t> deleted;
    // Plays the part of the exchange module: it opens the file on a connection of its own and
    // deletes the row there, so the frame has to pick up a change made behind its data set.
    boreholemanager_hooks().delete_boreholes = [&](const std::string& file, const std::vector<int64_t>& ids) {
        EXPECT_EQ(file, database());
        deleted = ids;
        db_connection c;
        ASSERT_TRUE(c.open(file, db_connection::open_mode::existing));
        db_statement s = c.prepare("DELETE FROM Location WHERE BhId = ?");
        s.bind(1, ids.at(0));
        ASSERT_TRUE(s.run());
    };
    // Erasing acts on the current row, so Bravo, whose BhId is 2, is made current first.
    ASSERT_TRUE(dm->qLocation.locate("Name", db_value(std::string("Bravo"))));
    {
        message_scope messages;
        // The first round declines the question, after which the hook must not have been called;
        // the second round accepts it.
        messages.answer = dialog_result::cancel;
        frame->frame_action("erase_log_")->trigger();
        ASSERT_EQ(messages.questions.size(), 1u);
        EXPECT_EQ(messages.questions[0].text, "Delete all the information for \"Bravo\"?\rThe data is not recoverable.");
    }
    EXPECT_TRUE(deleted.empty());
    {
        message_scope messages;
        messages.answer = dialog_result::ok;
        frame->frame_action("erase_log_")->trigger();
    }
    EXPECT_EQ(deleted, (std::vector<int64_t>{2}));
    EXPECT_EQ(rows("SELECT Name FROM Location ORDER BY BhId"), strings{"Alpha"});
    // The data set has to be open again after the deletion, ready for the next command.
    EXPECT_TRUE(dm->qLocation.active());
}

TEST_F(Boreholes, AFailedDeletionIsReportedAndTheDatabaseReopened)
{
    // An exception from the hook must be caught by the frame and shown as a message instead of
    // leaving the action.
    boreholemanager_hooks().delete_boreholes = [](const std::string&, const std::vector<int64_t>&) {
        throw std::runtime_error("the delete was refused");
    };
    message_scope messages;
    messages.answer = dialog_result::ok;
    frame->frame_action("erase_log_")->trigger();
    // Only the last text is compared, whatever was shown before the failure.
    EXPECT_EQ(messages.texts().back(), "the delete was refused");
    EXPECT_TRUE(dm->qLocation.active());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM Location"), strings{"2"});
}

TEST_F(Boreholes, OptionalFieldsListLeavesOutCommentsAndSymbol)
{
    TdlgOptLocFields dialog(dm->connection().column_names("Location"));
    strings names;
    // Lower case makes the counts below independent of how the dictionary spells its field names.
    for (const optional_field_item& item : optional_field_items()) names.push_back(lower_case(item.field_name));
    EXPECT_EQ(std::count(names.begin(), names.end(), "comments"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "symboltypeid"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "name"), 0);  // required and the maker's own
    EXPECT_GT(std::count(names.begin(), names.end(), "api"), 0);
    // The list shows one row for each optional field, so a row number can serve as an index into
    // the items.
    EXPECT_EQ(dialog.clbLocations->count(), static_cast<int>(names.size()));
    message_scope messages;
    // With -1, meaning no selected row, a message appears and no form opens; no driver is waiting
    // here to answer one.
    dialog.edit_item(-1);
    EXPECT_EQ(messages.texts(), strings{"Please choose an item"});
}

TEST_F(Boreholes, AnAddedFieldBecomesAColumnOnOk)
{
    {
        // One driver answers two nested dialogs. The list comes first, and its btnNewFieldClick
        // opens the field form, which runs this lambda again and falls through to the lower part.
        // Once that form is accepted, control returns to the list, which is then closed with OK.
        form_driver driver([&](QDialog& form) {
            if (auto* list = dynamic_cast<TdlgOptLocFields*>(&form)) {
                list->btnNewFieldClick();
                EXPECT_TRUE(list->new_field_added());
                list->bbtnOkClick();
                return list->result();
            }
            auto& field = dynamic_cast<TdlgNewField&>(form);
            field.edtShortDesc->setText("Depth to Water");
            field.cbxFieldType->setCurrentIndex(1);
            field.btnNewOkClick();
            return field.result();
        });
        frame->frame_action("ViewOptionalFields")->trigger();
    }
    // Queries the table's real columns, so the test sees the change to the schema and not just the
    // dictionary row. The result has the form "DepthtoWater|type", and only the name part is
    // checked.
    const strings columns = rows("SELECT name, type FROM pragma_table_info('Location') WHERE name = 'DepthtoWater'");
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_NE(columns[0].find("DepthtoWater|"), std::string::npos);
    // Adding a column must leave the data set open.
    EXPECT_TRUE(dm->qLocation.active());
    // The dictionary keeps the row, displayed, with its texts.
    bool found = false;
    for (const optional_field_item& item : optional_field_items())
        if (item.field_name == "DepthtoWater") {
            found = true;
            EXPECT_EQ(item.short_desc, "Depth to Water");
            EXPECT_TRUE(item.displayed);
        }
    EXPECT_TRUE(found);
}

TEST_F(Boreholes, CancelRemovesTheRowsOfFieldsNeverCreated)
{
    {
        form_driver driver([&](QDialog& form) {
            if (auto* list = dynamic_cast<TdlgOptLocFields*>(&form)) {
                // The field form is accepted but the list is then cancelled, so the row added for
                // the new field has to be taken out again and no column made.
                list->btnNewFieldClick();
                return editor_test::press_cancel(*list);
            }
            auto& field = dynamic_cast<TdlgNewField&>(form);
            field.edtShortDesc->setText("Depth to Water");
            field.btnNewOkClick();
            return field.result();
        });
        frame->frame_action("ViewOptionalFields")->trigger();
    }
    EXPECT_TRUE(rows("SELECT name FROM pragma_table_info('Location') WHERE name = 'DepthtoWater'").empty());
    for (const optional_field_item& item : optional_field_items()) EXPECT_NE(item.field_name, "DepthtoWater");
    // The dictionary file on disk holds no such row either.
    get_data_dictionary().RefreshDataSet(get_data_dictionary().cdField);
    // Reading the file's text shows that the removal was saved and did not happen only in memory.
    const std::string field_file = get_data_dictionary().cdField.file_name();
    EXPECT_EQ(test_env::read_file(field_file).find("DepthtoWater"), std::string::npos);
}

TEST_F(Boreholes, AKeywordOrAnExistingColumnIsRefused)
{
    message_scope messages;
    // The form is never shown: its OK handler is called directly, and a refusal is seen by the
    // result not becoming Accepted.
    TdlgNewField field(true, dm->connection().column_names("Location"));
    // "Select" is an SQL keyword and "easting" differs from an existing column only in case.
    for (const char* name : {"Select", "easting"}) {
        field.edtFieldName->setText(name);
        field.edtShortDesc->setText("x");
        field.btnNewOkClick();
        EXPECT_NE(field.result(), QDialog::Accepted) << name;
    }
    // One message for each refused name; the second attempt works on the same form, so a refusal
    // must leave it usable.
    ASSERT_EQ(messages.texts().size(), 2u);
    // Searching backwards from position 0 can match only at the start, so this checks how the
    // message begins.
    EXPECT_EQ(messages.texts()[0].rfind("The field could not be added.", 0), 0u);
}

TEST_F(Boreholes, EditingAFieldKeepsNameAndType)
{
    TdlgOptLocFields dialog(dm->connection().column_names("Location"));
    ASSERT_GT(dialog.clbLocations->count(), 0);
    std::string title;
    {
        // An existing field is already tied to a column, so the form lets only its texts be
        // changed.
        form_driver driver([&](QDialog& form) {
            auto& field = dynamic_cast<TdlgNewField&>(form);
            title = field.windowTitle().toStdString();
            EXPECT_FALSE(field.edtFieldName->isEnabled());
            EXPECT_FALSE(field.cbxFieldType->isEnabled());
            field.edtShortDesc->setText("Renamed");
            field.btnEditOkClick();
            return field.result();
        });
        dialog.edit_item(0);
    }
    const optional_field_item first = dialog.current_items().at(0);
    // The title uses the field name, which the new label does not touch.
    EXPECT_EQ(title, "Edit '" + first.field_name + "' Field");
    EXPECT_EQ(dialog.clbLocations->item(0)->text().toStdString(), "Renamed");
    // The new label is already in the dictionary although OK was never pressed on the list itself.
    EXPECT_EQ(optional_field_items().at(0).short_desc, "Renamed");
}

} // namespace

namespace {

TEST_F(Boreholes, ACancelledSymbolPickerStillPutsTheRowIntoEdit)
{
    // Known values let the hook prove that the picker starts from the row's own symbol and colour.
    // The update refreshes the database, so the row is located only afterwards.
    sql("UPDATE Location SET SymbolTypeId = 7, Color = 255 WHERE BhId = 1");
    ASSERT_TRUE(dm->qLocation.locate("Name", db_value(std::string("Alpha"))));
    int asked = 0;
    // The picker receives both values by reference; returning false stands for Cancel.
    db_sheet_hooks().show_symbol_dialog = [&](std::string&, int32_t& symbol, int32_t& colour) {
        ++asked;
        EXPECT_EQ(symbol, 7);
        EXPECT_EQ(colour, 255);
        return false;
    };
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers the double click at once, so the hook has already run when the next line
    // is reached.
    QCoreApplication::sendEvent(frame->SymbolImage, &click);
    // The fixture puts back only the Borehole Manager's hooks, so this one, which refers to the
    // local counter, is cleared here.
    db_sheet_hooks().show_symbol_dialog = nullptr;
    EXPECT_EQ(asked, 1);
    // The row goes into edit even though nothing was picked, and both values stay as they were.
    EXPECT_TRUE(dm->qLocation.editing());
    EXPECT_EQ(dm->qLocation.field("SymbolTypeId").as_integer(), 7);
    EXPECT_EQ(dm->qLocation.field("Color").as_integer(), 255);
    // Leaves the edit state without saving, before the fixture closes the data module.
    dm->qLocation.cancel();
}

} // namespace
