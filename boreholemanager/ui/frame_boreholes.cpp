// New and deleted boreholes, the borehole symbol and the optional
// Location fields.
#include <QApplication>
#include <QTabWidget>

#include <stdexcept>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/db_sheets.h"
#include "boreholemanager/location_fields.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "boreholemanager/ui/new_borehole_dialog.h"
#include "boreholemanager/ui/optional_fields_dialog.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "widgets/editor_platform.h"

// Nothing is written until the dialog is accepted. The tab is then brought up, the row appended
// and posted, and the list reopened with the cursor on the new borehole.
void TBM::btnNewLogClick()
{
    if (!dm || !dm->qLocation.active()) return;
    TdlgNewBorehole dialog(this);
    if (run_modal_form(dialog) != QDialog::Accepted) return;

    // The Location tab is shown and selected.
    int tab_index = 0;
    // Trouble with the tab settings goes to the status line only and does not stop the borehole
    // from being added; tab_index then keeps the value it had, 0 if no row was read.
    try {
        TdmDict& dict = get_data_dictionary();
        if (!dict.cdTabSheet.active()) dict.cdTabSheet.open();
        if (dict.cdTabSheet.locate("TableName", ds_value(std::string("Location")), true)) {
            tab_index = static_cast<int>(dict.cdTabSheet.integer("TabIndex"));
            if (!dict.cdTabSheet.boolean("Visible")) {
                if (tab_index >= 0 && tab_index < PageControl1->count()) PageControl1->setTabVisible(tab_index, true);
                dict.cdTabSheet.edit();
                dict.cdTabSheet.set_boolean("Visible", true);
                // If the changed row cannot be posted, the edit is cancelled so the data set does
                // not stay in edit state; the tab itself is already visible.
                if (!dict.cdTabSheet.post()) dict.cdTabSheet.cancel();
            }
        }
    } catch (const std::exception& e) {
        status_message(e.what());
    }
    // A stored index outside the pages, such as 9 with 5 tabs, leaves the current page unchanged.
    if (tab_index >= 0 && tab_index < PageControl1->count()) PageControl1->setCurrentIndex(tab_index);

    db_record_set& list = dm->qLocation;
    // An edit still open on the current row must be saved before append() moves to a new one.
    post_location_edit();
    list.append();
    list.field("Name").set(dialog.edtName->text().toStdString());
    // The numbers in the "." syntax they were checked with.
    list.field("Easting").set(dialog.number(dialog.edtEasting));
    list.field("Northing").set(dialog.number(dialog.edtNorthing));
    list.field("Elevation").set(dialog.number(dialog.edtElevation));
    list.field("TotalDepth").set(dialog.number(dialog.edtTotalDepth));
    if (!list.post()) {
        // The error text is copied before cancel(), so it does not depend on what cancelling does
        // to the record set.
        const std::string reason = list.last_error();
        list.cancel();
        message_box(dialog_kind::error, reason);
        return;
    }
    // The new row's id: names may repeat.
    const int64_t id = dm->connection().last_insert_rowid();
    // The id has to be read before this point and straight after the post, because a further
    // insert on the connection would replace it. Reopening loses the position, which locate()
    // restores by BhId.
    list.close();
    list.open();
    list.locate("BhId", db_value(int64_t{id}));
    refresh_borehole_list();
    dsBoreholeDataChange();
}

// Name and id are read before the question and used afterwards, so the row that was asked about is
// the one deleted even if posting the pending edit moves the cursor.
void TBM::btnDeleteLogClick()
{
    if (!dm || !dm->qLocation.active() || dm->qLocation.eof()) return;
    if (dm->qLocation.field("Name").is_null()) return;
    const std::string name = dm->qLocation.field("Name").as_text();
    const int64_t id = dm->qLocation.field("BhId").as_integer();
    if (message_dialog(dialog_kind::confirmation, delete_borehole_question(name),
                       dialog_button::ok | dialog_button::cancel, dialog_result::cancel) != dialog_result::ok)
        return;
    post_location_edit();
    const std::string file = dm->ConnectionString();
    try {
        const auto& remove = boreholemanager_hooks().delete_boreholes;
        // Thrown inside the try block so that a missing hook ends in the same message and the same
        // reopening as a failed deletion.
        if (!remove) throw std::runtime_error("Deleting boreholes is not available in this build.");
        remove(file, {id});
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    // Re-opened either way: a failed deletion rolled back.
    dm->CloseDatabase();
    ReopenDatabase();
}

void TBM::SymbolImageDblClick()
{
    if (!dm || !dm->qLocation.active() || dm->qLocation.eof()) return;
    // The three locals carry the current library, symbol and colour to the picker, and their
    // values afterwards are what gets stored. With no picker installed the old values are written
    // back.
    std::string library = read_setting_string("TABLES", "SYMBOL_TABLE");
    int32_t symbol = static_cast<int32_t>(dm->qLocation.field("SymbolTypeId").as_integer());
    int32_t colour = static_cast<int32_t>(dm->qLocation.field("Color").as_integer());
    const auto& pick = db_sheet_hooks().show_symbol_dialog;
    if (pick) pick(library, symbol, colour);
    // The library is a program setting, not part of the borehole, so it is saved at once, while
    // symbol and colour wait for the row to be posted.
    if (settings_store) settings_store->write_string("TABLES", "SYMBOL_TABLE", library);
    // The row is put into edit state even when the picker was cancelled;
    // the edit is posted when the user leaves the page or the row.
    dm->qLocation.edit();
    dm->qLocation.field("SymbolTypeId").set(int64_t{symbol});
    dm->qLocation.field("Color").set(int64_t{colour});
    ShowLocationPreview();
}

// Registers the Location fields first and stops if that fails, since the dialog relies on them.
// Accepting always rebuilds the editors; the structure check and the reopening are needed only
// when a field was added.
void TBM::pmiChooseOptionalFieldsClick()
{
    if (!dm || !dm->connection().is_open()) return;
    try {
        register_location_fields(dm->connection());
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
        return;
    }
    TdlgOptLocFields dialog(dm->connection().column_names("Location"), this);
    if (run_modal_form(dialog) == QDialog::Accepted) {
        if (dialog.new_field_added()) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            TdmDict::CheckDatabaseStructure(dm->connection());
            QApplication::restoreOverrideCursor();
            dm->CloseDatabase();
            ReopenDatabase();
        }
        RebuildOptionalFieldEditors();
        return;
    }
    // After a cancel, the column names are read afresh and compared with the dialog's items, so
    // that added fields without a column in the table can be removed again.
    if (dialog.new_field_added()) remove_uncreated_fields(dialog.current_items(), dm->connection().column_names("Location"));
}
