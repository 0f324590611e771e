/*
 * Runs imports and exports of the project database and shows their progress in a small dialog.
 * RunImport offers a backup and goes on to RunExport, which closes the database, lets TfrmLoad run
 * the command and reopens the database whether or not the command threw. In the dialog a timer
 * presses the button, and each stage of the run swaps handler_ to change what the next click does.
 * Progress goes through current_status_monitor, which the constructor redirects and the destructor
 * hands back. The LAS, borehole file and XML routines start from an open database instead.
 */
#include "boreholemanager/ui/data_converter_form.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_dictionary.h"
#include "boreholedb/data_module.h"
#include "boreholedb/xml_export.h"
#include "boreholemanager/project_maintenance.h"
#include "boreholemanager/ui/borehole_manager_frame.h"
#include "boreholemanager/ui/las_bulk_form.h"
#include "boreholemanager/ui/new_database_dialog.h"
#include "commands/dispatcher.h"
#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/status.h"
#include "core/ui/main_window.h"
#include "core/ui/status_adapters.h"
#include "core/ui/status_form.h"
#include "widgets/editor_platform.h"
#include "widgets/folder_picker.h"

namespace fs = std::filesystem;

TfrmLoad::TfrmLoad(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmLoad");
    setWindowTitle("Data Converter");
    setFixedHeight(116);
    setMinimumWidth(300);
    // The title bar has no close button, so a click there cannot bypass the question in
    // CancelButtonClick.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    pnlStatus = new QLabel(this);
    pnlStatus->setObjectName("pnlStatus");
    pnlStatus->setFrameShape(QFrame::Panel);
    layout->addWidget(pnlStatus);
    StatusGauge = new QProgressBar(this);
    StatusGauge->setObjectName("StatusGauge");
    StatusGauge->setRange(0, 100);
    StatusGauge->setTextVisible(false);
    StatusGauge->setStyleSheet("QProgressBar::chunk { background: blue; }");
    StatusGauge->setToolTip("This graph shows how much of the current operation has been completed.");
    layout->addWidget(StatusGauge);
    TheButton = new QPushButton("OK", this);
    TheButton->setObjectName("TheButton");
    TheButton->setDefault(true);
    TheButton->setToolTip("Click here to begin the conversion.");
    layout->addWidget(TheButton, 0, Qt::AlignHCenter);
    // The connection is made once and looks up handler_ at each click, so replacing handler_ is
    // enough to give the button a new meaning; an empty handler makes the click do nothing.
    connect(TheButton, &QPushButton::clicked, this, [this] {
        if (handler_) handler_();
    });
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(500);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // FormCreate: the form's own monitor becomes the current one.
    pnlStatus->clear();
    // The old monitor is remembered and set to done before this form's monitor replaces it. It is
    // kept as a plain pointer, so it must outlive the form.
    previous_monitor_ = current_status_monitor;
    if (previous_monitor_) previous_monitor_->SetState(TStatusState::done);
    panel_ = std::make_unique<label_status_panel>(pnlStatus);
    gauge_ = std::make_unique<bar_status_gauge>(StatusGauge);
    monitor_ = std::make_unique<TStatusMonitor>();
    monitor_->SetPanel(panel_.get());
    monitor_->SetGauge(gauge_.get());
    current_status_monitor = monitor_.get();
}

// After this body the members go in reverse order: the monitor before the gauge and panel it
// points to, and those before the base class deletes the label and bar they wrap. Reordering the
// members in the header would break that.
TfrmLoad::~TfrmLoad()
{
    // FormDestroy: the previous monitor is current again.
    if (current_status_monitor == monitor_.get()) current_status_monitor = previous_monitor_;
}

void TfrmLoad::Run(const std::string& command_name, const std::string& text)
{
    command = command_name;
    status_text = text;
    handler_ = [this] { OkButtonClick(); };
    run_modal();
}

// The timer must start before the modal call, which does not return until the dialog closes; it
// fires 500 ms later inside the dialog's event loop. If the form was not shown and the timer is
// still pending, the same step is run directly, so the command is not skipped.
void TfrmLoad::run_modal()
{
    Timer1->start();
    if (run_modal_form(*this) == form_not_shown && Timer1->isActive()) Timer1Timer();
}

// Stopping the timer first keeps a direct call from run_modal from being followed by a second,
// timed click. The click goes through the button, so it has no effect while the button is
// disabled.
void TfrmLoad::Timer1Timer()
{
    Timer1->stop();
    TheButton->click();
}

// Called before the work starts, so that a click during the run asks about cancelling instead of
// starting the command a second time.
void TfrmLoad::SetCancelMode()
{
    TheButton->setText("Cancel");
    TheButton->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    TheButton->setToolTip("Click here to cancel the current operation.");
    handler_ = [this] { CancelButtonClick(); };
}

// A click gets here during a command only when the running code lets Qt process events, since both
// share one thread. Closing the dialog does not unwind the command's call, which lasts until it
// returns by itself.
void TfrmLoad::CancelButtonClick()
{
    if (confirm_abort()) {
        monitor_->SetState(TStatusState::aborted);
        wait_ms(500);
        done(QDialog::Rejected);
    } else {
        status_message("Abort cancelled.");
    }
}

void TfrmLoad::ExitClick() { done(QDialog::Accepted); }

void TfrmLoad::end_run()
{
    TheButton->setText("Exit");
    TheButton->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    TheButton->setToolTip("Click here to exit.");
    handler_ = [this] { ExitClick(); };
    wait_ms(500);
}

// Cancel mode comes first, then the monitor is reset before it gets the new text. An exception
// from the command skips the remaining steps and leaves through run_modal to the caller.
void TfrmLoad::OkButtonClick()
{
    SetCancelMode();
    monitor_->SetState(TStatusState::reset);
    monitor_->SetText(status_text);
    execute_subroutine(command);
    monitor_->SetProgress(100);
    monitor_->SetState(TStatusState::done);
    end_run();
    done(QDialog::Accepted);
}

void TfrmLoad::OkButtonTImportBHClick()
{
    SetCancelMode();
    monitor_->SetState(TStatusState::reset);
    monitor_->SetText("Saving to database tables");
    bool still_open = false;
    try {
        const auto& import = boreholemanager_hooks().import_bh_files;
        // A missing import hook is thrown into the handler below, so it is reported like a failed
        // import and the closing steps still run.
        if (!import) throw std::runtime_error("The borehole file import is not available in this build.");
        still_open = import(connection_string, file_list);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
    monitor_->SetProgress(100);
    // still_open stays false when the import threw, so the completion message is not shown after
    // an error message.
    if (still_open) message_box(dialog_kind::information, "Database Load Complete");
    monitor_->SetState(TStatusState::done);
    file_list.clear();
    end_run();
    setResult(QDialog::Accepted);
    hide();
    done(QDialog::Accepted);
    // The dimensions are offered by import_bh_files once the project is
    // open again: the scan of the dimensions form reads its boreholes.
}

void TfrmLoad::show_progress_only()
{
    TheButton->setEnabled(false);
    TheButton->hide();
    if (!batch_mode) show();
}

void offer_project_dimension_update()
{
    if (batch_mode) return;
    TOV* main = nullptr;
    // The last TOV among the top-level windows wins; without one there is nothing to refresh and
    // the question is not asked.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* m = qobject_cast<TOV*>(w)) main = m;
    if (!main) return;
    if (message_dialog(dialog_kind::confirmation, "Do you want to update the project dimensions based on this new data?",
                       dialog_button::yes | dialog_button::no, dialog_result::no) != dialog_result::yes)
        return;
    if (const auto* show = find_routine(routine::show_project_dimensions)) (*show)();
    main->RefreshDimensions();
}

// ---- The frame's runners ----

void TBM::AskBackup()
{
    if (message_dialog(dialog_kind::confirmation, "Before beginning this operation would you like to back up your database?",
                       dialog_button::yes | dialog_button::no, dialog_result::no) == dialog_result::yes)
        Backup_Execute();
}

// The backup is offered here, before RunExport closes the database. Answering no skips only the
// backup, not the import.
void TBM::RunImport(const std::string& command_name, const std::string& text)
{
    PageControl1->setCurrentWidget(LocationPage);
    AskBackup();
    RunExport(command_name, text);
}

void TBM::RunExport(const std::string& command_name, const std::string& text)
{
    if (dm) dm->CloseDatabase();
    try {
        // The form lives only inside the try block, so it is destroyed, and the previous monitor
        // is current again, before either call of ReopenDatabase.
        TfrmLoad form(this);
        form.Run(command_name, text);
    } catch (...) {
        ReopenDatabase();
        throw;
    }
    ReopenDatabase();
}

// Total depths and coordinates are recalculated only when the dialog hook returns true; a false
// result leaves them untouched. Without the hook or an open data module the user is told that the
// dialog is not available.
void TBM::RunLasImport()
{
    PageControl1->setCurrentWidget(LocationPage);
    if (boreholemanager_hooks().las_import_dialog && dm) {
        if (boreholemanager_hooks().las_import_dialog(this)) {
            AdjustTotalDepths(false);
            CalculateXYZ(*dm, true);
        }
        return;
    }
    report_not_available("The LAS import dialog");
}

void TBM::RunLasBulkImport()
{
    PageControl1->setCurrentWidget(LocationPage);
    if (boreholemanager_hooks().las_bulk_import && dm) {
        show_las_bulk_importer(this, dm->connection(), project_folder());
        return;
    }
    report_not_available("The LAS bulk importer");
}

void TBM::export_bh_Execute()
{
    if (!dm) return;
    TFolderBrowseDialog browser(folder_browse_setup_for("Select the directory to save the BH files to.", project_folder()),
                                this);
    if (run_modal_form(browser) != QDialog::Accepted) return;
    std::string folder = browser.selected_folder();
    // The empty check must stay ahead of back(), which is undefined on an empty string. The next
    // step turns "/data/bh" into "/data/bh/" and leaves "/data/bh/" as it is.
    if (folder.empty()) return;
    if (folder.back() != '/') folder += '/';
    TfrmLoad form(this);
    form.show_progress_only();
    try {
        const auto& export_files = boreholemanager_hooks().export_bh_files;
        if (!export_files) throw std::runtime_error("The borehole file export is not available in this build.");
        export_files(dm->ConnectionString(), folder);
    } catch (const std::exception& e) {
        message_box(dialog_kind::error, e.what());
    }
}

void TBM::export_xml_Execute()
{
    if (!dm) return;
    TfrmLoad form(this);
    form.show_progress_only();
    std::string file = bm_choose_save_file("Select the file to save.", "XML (*.xml)|*.xml|All files (*.*)|*.*", "xml",
                                           program_folder);
    if (file.empty()) return;
    file = with_extension(file, ".xml");
    const std::string schema = with_extension(file, ".xsd");
    std::error_code ec;
    // The schema shares the XML file's name with the extension .xsd, so both names are checked.
    // Each existing file needs its own confirmation, and a refusal ends the export before anything
    // is written.
    const std::pair<const char*, std::string> files[] = {{"The XML file '", file}, {"The XSD file '", schema}};
    for (const auto& [prefix, name] : files) {
        if (!fs::exists(name, ec)) continue;
        if (message_dialog(dialog_kind::confirmation, prefix + name + "' exists, delete it?",
                           dialog_button::ok | dialog_button::cancel, dialog_result::cancel) != dialog_result::ok)
            return;
        fs::remove(name, ec);
    }
    status_message("Exporting the database to " + file);
    if (const io_error e = ExportXml(get_data_dictionary(), file, true, true, dm->connection(), false); e)
        show_io_error(e);
}
