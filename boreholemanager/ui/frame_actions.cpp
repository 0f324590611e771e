// The frame's action list: one QAction for every entry of bm_actions(),
// each running what its entry says.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>

#include <functional>

#include "boreholedb/data_module.h"
#include "boreholemanager/frame_actions.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/ui/bh_file_import_dialog.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "boreholemanager/ui/database_sheet.h"
#include "boreholedb/ui/db_sheet_forms.h"
#include "boreholemanager/ui/select_boreholes_dialog.h"
#include "commands/dispatcher.h"
#include "commands/program_routines.h"
#include "commands/ui/tree_form.h"
#include "core/message_box.h"
#include "widgets/editor_platform.h"

namespace {

// Returns whether the command may go ahead. An installed hook takes the place of the standard
// options dialog, and its answer is final.
bool options_confirmed(const std::string& menu)
{
    if (const auto& show = boreholemanager_hooks().show_menu_options) return show(menu);
    return show_menu_options(menu);
}

// The focused edit control: a line edit, or the in-place editor of a
// grid (opened, its whole text selected, when the grid was not editing).
QLineEdit* delete_target()
{
    QWidget* focus = QApplication::focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(focus)) return edit;
    // A grid holding the focus is not editing (its editor would hold it).
    auto* grid = qobject_cast<QAbstractItemView*>(focus);
    // Without a current cell there is nothing to open, and the caller treats null as nothing to
    // delete.
    if (!grid || !grid->currentIndex().isValid()) return nullptr;
    grid->edit(grid->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // The opened editor normally holds the focus; if it does not, it is looked up among the grid's
    // children.
    if (!editor) editor = grid->findChild<QLineEdit*>();
    if (editor) editor->selectAll();
    return editor;
}

// Runs a routine on a double click of the watched widget.
class double_click_filter : public QObject {
public:
    // The filter belongs to the parent given here, so no one has to delete it. The routine it
    // holds must stay callable as long as the watched widget can receive events.
    double_click_filter(QObject* parent, std::function<void()> run) : QObject(parent), run_(std::move(run)) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            run_();
            // Returning true ends the event here, so the watched widget does not handle the double
            // click as well.
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run_;
};

} // namespace

// Goes through the action table once and makes sure each entry has an action with its caption,
// hints and category. Actions are matched by object name, so a name in the table must equal that
// of an action already on the frame for it to be reused.
void TBM::create_action_list()
{
    ActionList = new QMenu(this);
    ActionList->setObjectName("ActionList");
    for (const bm_action_def& def : bm_actions()) {
        const QString name = QString::fromUtf8(def.name);
        QAction* action = findChild<QAction*>(name);
        const bool existing = action != nullptr;
        if (!existing) {
            action = new QAction(this);
            action->setObjectName(name);
            addAction(action);
        }
        action->setText(QString::fromUtf8(def.caption));
        action->setToolTip(QString::fromUtf8(def.hint));
        action->setStatusTip(QString::fromUtf8(def.hint));
        action->setProperty("ov_category", QString::fromUtf8(def.category));
        if (*bm_action_shortcut(def.name)) {
            action->setShortcut(QKeySequence(QString::fromUtf8(bm_action_shortcut(def.name))));
            // The shortcut then works while the focus is in the widget that carries the action or
            // in one of its children, not across the whole window.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        ActionList->addAction(action);
        // An action that was already there keeps the connections it has; connecting it here too
        // could run its work twice for one click.
        if (existing) continue;
        // The lambda keeps a pointer into the table, so the entries of bm_actions() must stay at
        // the same address as long as the actions exist.
        const bm_action_def* entry = &def;
        connect(action, &QAction::triggered, this, [this, entry] { run_action(*entry); });
    }
    // The handlers the list's own entries name.
    if (QAction* del = frame_action("delete_"))
        connect(qApp, &QApplication::focusChanged, del, [this] { delete_Update(); });
    if (SymbolImage) SymbolImage->installEventFilter(new double_click_filter(this, [this] { SymbolImageDblClick(); }));
    if (pmiChooseOptionalFields)
        connect(pmiChooseOptionalFields, &QAction::triggered, this, [this] { pmiChooseOptionalFieldsClick(); });
    // Sets the first state, since focusChanged reports only later changes.
    delete_Update();
}

// The entry's run kind decides first. Kinds that need only a command are finished inside the
// switch; the frame kind leaves it and is matched by name to a method. A new frame entry therefore
// needs its own line below, or it ends in the message that it is not available.
void TBM::run_action(const bm_action_def& def)
{
    const std::string name = def.name;
    switch (def.run) {
    case bm_action_run::heading:
    case bm_action_run::nothing: return;
    case bm_action_run::clipboard: {
        // Cut, copy and paste act on a focused line edit only; with the focus on a grid that is
        // not editing they do nothing.
        auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        if (!edit) return;
        if (name == "cut_") edit->cut();
        if (name == "copy_") edit->copy();
        if (name == "paste_") edit->paste();
        return;
    }
    case bm_action_run::options_command:
        if (options_confirmed(def.menu)) execute_subroutine(def.command);
        return;
    case bm_action_run::command: execute_subroutine(def.command); return;
    case bm_action_run::import_run:
        // The options come before RunImport, so declining them leaves the database open and skips
        // the backup question.
        if (options_confirmed(def.menu)) RunImport(def.command, def.status);
        return;
    case bm_action_run::export_run:
        if (options_confirmed(def.menu)) RunExport(def.command, def.status);
        return;
    case bm_action_run::frame: break;
    }
    if (name == "edit_") return edit_Execute();
    if (name == "delete_") return delete_Execute();
    if (name == "EditData_") return EditData_Execute();
    if (name == "new_log_") return btnNewLogClick();
    if (name == "erase_log_") return btnDeleteLogClick();
    if (name == "SelectByLocation_") return SelectByLocation_Execute();
    if (name == "FilterByLocation") return FilterByLocation_Execute();
    if (name == "ViewOptionalFields") return pmiChooseOptionalFieldsClick();
    if (name == "TabSettings") return pmiTabViewClick();
    if (name == "import_tobin_wcs_") return import_tobin_wcs_Execute();
    if (name == "pdata_import_colog_") return pdata_import_colog_Execute();
    if (name == "strat_fill_") return strat_fill_Execute();
    if (name == "import_bh_files_") return import_bh_files();
    // The Strivex export dialog comes with the Strivex exchange.
    if (name == "export_sxDat_" && boreholemanager_hooks().sx_export_dialog)
        return boreholemanager_hooks().sx_export_dialog(this);
    // Only a leading ampersand is dropped: "&Export" is reported as "Export", while "E&xport"
    // keeps its mark.
    report_not_available(def.caption[0] == '&' ? def.caption + 1 : def.caption);
}

// Does not edit anything itself: it enables EditData_ exactly when the current page has a sheet.
void TBM::edit_Execute()
{
    if (QAction* edit_data = frame_action("EditData_"))
        edit_data->setEnabled(page_sheet(PageControl1->currentIndex()) != nullptr);
}

void TBM::delete_Update()
{
    QAction* del = frame_action("delete_");
    if (!del) return;
    QWidget* focus = QApplication::focusWidget();
    // Tests only the kind of widget in focus. A grid without a current cell still enables the
    // action, and delete_Execute then returns without a change.
    del->setEnabled(qobject_cast<QLineEdit*>(focus) || qobject_cast<QAbstractItemView*>(focus));
}

void TBM::delete_Execute()
{
    QLineEdit* target = delete_target();
    if (!target) return;
    // With no selection the character after the cursor is taken: in "ABC" with the cursor at 1,
    // "B" is selected and "AC" remains. With the cursor at 3 nothing follows, so it returns. A
    // cell opened by delete_target has its whole text selected and is cleared.
    if (!target->hasSelectedText()) {
        if (target->cursorPosition() >= target->text().size()) return;
        target->setSelection(target->cursorPosition(), 1);
    }
    target->del();
}

void TBM::EditData_Execute()
{
    const int page = PageControl1->currentIndex();
    TAbstractDbWex* sheet = page_sheet(page);
    if (!sheet) return;
    edit_data_as_spreadsheet(*sheet, PageControl1->tabText(page).toStdString(), this);
}

void TBM::select_boreholes(bool select_mode)
{
    if (!dm || !dm->connection().is_open()) return;
    // A pending Location edit is posted first, so the dialog does not work beside an unsaved row
    // and the reopening below does not meet one.
    post_location_edit();
    TdlgSelectBoreholes dialog(this, dm->connection());
    dialog.SetMode(select_mode);
    if (run_modal_form(dialog) == QDialog::Accepted) {
        // Closing and opening runs the query again, so the list follows the accepted choice; a
        // cancelled dialog leaves it as it was.
        dm->qLocation.close();
        dm->qLocation.open();
        refresh_borehole_list();
    }
}

void TBM::SelectByLocation_Execute() { select_boreholes(true); }
void TBM::FilterByLocation_Execute() { select_boreholes(false); }

void TBM::import_tobin_wcs_Execute()
{
    if (!options_confirmed("TOBIN2DB")) return;
    execute_subroutine("TOBIN2DB");
    // The import may have added optional Location fields.
    RebuildOptionalFieldEditors();
}

void TBM::pdata_import_colog_Execute()
{
    if (!options_confirmed("COLOG_IMPORT")) return;
    // The sheet's columns are saved only once the options are confirmed, and before the command
    // runs. The menu name and the command name differ here, unlike in the TOBIN import.
    SaveSheetColumns("Point");
    execute_subroutine("PDATA_COLOG");
}

// The command runs whatever the answer to the backup question is.
void TBM::strat_fill_Execute()
{
    AskBackup();
    execute_subroutine("STRAT_FILL");
}
