/*
 * Lets the user import curves from a folder of LAS files, or scan the folder first to see what it
 * holds. Both jobs are done by hooks, which get the choices made on the form, the database
 * connection and a status monitor that drives the form's gauge and label. The controls are
 * disabled while a hook runs and are enabled again before a result or an error is shown. A scan
 * shows its rows in a list and writes the curve names back into the curve box, from where an
 * import reads them. An import shows its messages and closes the form as accepted only if it wrote
 * something.
 */
#include "boreholemanager/ui/las_bulk_form.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

#include "boreholemanager/project_maintenance.h"
#include "core/message_box.h"
#include "core/status.h"
#include "core/ui/status_adapters.h"
#include "widgets/editor_platform.h"

namespace {

QString qs(const std::string& s) { return QString::fromStdString(s); }

} // namespace

TfrmLasBulkImporter::TfrmLasBulkImporter(QWidget* owner, db_connection* connection, const std::string& folder)
    : QDialog(owner), connection_(connection)
{
    setWindowTitle("LAS Bulk Curve Importer");
    setFixedWidth(600);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Directory for LAS files"));
    auto* folder_row = new QHBoxLayout;
    edtLasDir = new QLineEdit(qs(folder));
    edtLasDir->setObjectName("edtLasDir");
    btnBrowse = new QToolButton;
    btnBrowse->setText("...");
    folder_row->addWidget(edtLasDir);
    folder_row->addWidget(btnBrowse);
    layout->addLayout(folder_row);
    layout->addWidget(new QLabel("Curves to Import"));
    memCurves = new QPlainTextEdit;
    memCurves->setObjectName("memCurves");
    memCurves->setToolTip("Curve mnemonics to be imported.  Must be the same as the fieldname.");
    layout->addWidget(memCurves);
    auto* link = new QGroupBox("Link to Borehole on");
    auto* link_layout = new QHBoxLayout(link);
    rbWellName = new QRadioButton("Well Name");
    rbApiNumber = new QRadioButton("API Number");
    // Both buttons sit in the same group box and so exclude each other. The hooks are told only
    // whether this one is checked; false means the link goes by API number.
    rbWellName->setChecked(true);
    link_layout->addWidget(rbWellName);
    link_layout->addWidget(rbApiNumber);
    layout->addWidget(link);
    cbAddWells = new QCheckBox("Add Boreholes if they do not exist");
    cbAddCurves = new QCheckBox("Add Curves if they do not exist");
    cbListCurves = new QCheckBox("List curves from scan");
    for (QCheckBox* c : {cbAddWells, cbAddCurves, cbListCurves}) layout->addWidget(c);
    auto* buttons = new QHBoxLayout;
    btnListFiles = new QPushButton("Scan Wells");
    btnImport = new QPushButton("Import Curves");
    btnImport->setDefault(true);
    buttons->addWidget(btnListFiles);
    buttons->addStretch();
    buttons->addWidget(btnImport);
    layout->addLayout(buttons);
    Gauge1 = new QProgressBar;
    Gauge1->setRange(0, 100);
    Gauge1->setValue(0);
    pnlStatus = new QLabel(" Import Status");
    layout->addWidget(Gauge1);
    layout->addWidget(pnlStatus);

    // FormCreate: the monitor over the gauge and the panel.
    panel_ = std::make_unique<label_status_panel>(pnlStatus);
    gauge_ = std::make_unique<bar_status_gauge>(Gauge1);
    monitor_ = std::make_unique<TStatusMonitor>();
    // The monitor is given plain pointers, while panel_ and gauge_ keep the ownership; the
    // destructor detaches them again.
    monitor_->SetPanel(panel_.get());
    monitor_->SetGauge(gauge_.get());
    pnlStatus->setText(" Import Status");

    // The buttons follow each edit of the folder and of the curves, including texts set by the
    // program, such as a browsed folder or the names from a scan.
    connect(edtLasDir, &QLineEdit::textChanged, this, [this] { ChkIfReady(); });
    connect(memCurves, &QPlainTextEdit::textChanged, this, [this] { ChkIfReady(); });
    connect(btnImport, &QPushButton::clicked, this, [this] { btnImportClick(); });
    connect(btnListFiles, &QPushButton::clicked, this, [this] { btnListFilesClick(); });
    connect(btnBrowse, &QToolButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, "Select the directory where the LAS files are located.", edtLasDir->text());
        if (!chosen.isEmpty()) edtLasDir->setText(chosen);
    });
    // The folder was filled in before the signals were connected, so the first state of the
    // buttons has to be worked out by hand.
    ChkIfReady();
}

// Defined here because the header only declares the types held by the unique pointers, and
// deleting them needs the full types.
TfrmLasBulkImporter::~TfrmLasBulkImporter()
{
    // Detached first, so the monitor holds no pointer to the panel or the gauge while the members
    // are being destroyed.
    monitor_->SetPanel(nullptr);
    monitor_->SetGauge(nullptr);
}

// Gives one trimmed name for each line that is not blank, in the order typed. The lines " GR ", ""
// and "DT" give "GR" and "DT".
std::vector<std::string> TfrmLasBulkImporter::curve_lines() const
{
    std::vector<std::string> lines;
    for (const QString& line : memCurves->toPlainText().split('\n'))
        if (!line.trimmed().isEmpty()) lines.push_back(line.trimmed().toStdString());
    return lines;
}

void TfrmLasBulkImporter::ChkIfReady()
{
    std::error_code ec;
    // The error code form does not throw, which matters because this runs at each keystroke on a
    // path that is still incomplete.
    const bool folder = !edtLasDir->text().isEmpty() &&
                        std::filesystem::is_directory(edtLasDir->text().toStdString(), ec);
    btnImport->setEnabled(folder && !memCurves->toPlainText().isEmpty() && connection_);
    // A scan needs no curve names, since it can supply them; an import does.
    btnListFiles->setEnabled(folder && connection_);
}

void TfrmLasBulkImporter::set_running(bool running)
{
    // This reaches the nested widgets too, the gauge and the status label among them; disabling
    // stops their input but not their updates. Enabling turns on both buttons regardless of their
    // conditions, so ChkIfReady has to follow.
    for (QWidget* w : findChildren<QWidget*>()) w->setEnabled(!running);
    if (!running) ChkIfReady();
}

void TfrmLasBulkImporter::btnImportClick()
{
    const auto& run = boreholemanager_hooks().las_bulk_import;
    if (!run || !connection_) return;
    std::vector<std::string> messages;
    int64_t written = 0;
    set_running(true);
    try {
        written = run(rbWellName->isChecked(), cbAddWells->isChecked(), cbAddCurves->isChecked(),
                      edtLasDir->text().toStdString(), curve_lines(), messages, *connection_, monitor_.get());
    } catch (const std::exception& e) {
        // The form is made usable again before the message, as the return below skips the other
        // call.
        set_running(false);
        message_box(dialog_kind::error, e.what());
        return;
    }
    set_running(false);
    // The messages are shown while the form is still open, before accept ends it. They also appear
    // when nothing was written, in which case the form stays open for another try.
    if (!messages.empty()) {
        TfrmErr err(this, messages);
        run_modal_form(err);
    }
    // An import that wrote rows ends the form with OK, so that the
    // Borehole Manager's follow-up (total depths, X, Y, Z) runs.
    if (written > 0) accept();
}

void TfrmLasBulkImporter::btnListFilesClick()
{
    const auto& scan = boreholemanager_hooks().las_scan_folder;
    if (!scan || !connection_) return;
    // The scan starts with the names now in the box and may change this list; whatever it holds
    // afterwards replaces the box's text.
    std::vector<std::string> names = curve_lines();
    std::vector<std::vector<std::string>> rows;
    set_running(true);
    try {
        rows = scan(rbWellName->isChecked(), cbListCurves->isChecked(), edtLasDir->text().toStdString(),
                    monitor_.get(), *connection_, names);
    } catch (const std::exception& e) {
        set_running(false);
        message_box(dialog_kind::error, e.what());
        return;
    }
    set_running(false);
    TfrmScan list(this, rows);
    run_modal_form(list);
    // The order goes by character code, so capitals come before small letters: "GR" stands ahead
    // of "dt".
    std::sort(names.begin(), names.end());
    QStringList lines;
    for (const std::string& n : names) lines << qs(n);
    // Setting the text fires textChanged, so the import button is enabled as soon as the scan has
    // supplied names.
    memCurves->setPlainText(lines.join('\n'));
}

TfrmErr::TfrmErr(QWidget* owner, const std::vector<std::string>& lines) : QDialog(owner)
{
    setWindowTitle("Unprocessed LAS Files");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Missing Boreholes or Curves"));
    mem = new QPlainTextEdit;
    mem->setReadOnly(true);
    QStringList text;
    for (const std::string& l : lines) text << qs(l);
    mem->setPlainText(text.join('\n'));
    layout->addWidget(mem);
    auto* ok = new QPushButton("OK");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
}

TfrmScan::TfrmScan(QWidget* owner, const std::vector<std::vector<std::string>>& rows) : QDialog(owner)
{
    setWindowTitle("List of files");
    auto* layout = new QVBoxLayout(this);
    sg1 = new QTableWidget(static_cast<int>(rows.size()), 7);
    sg1->setObjectName("sg1");
    sg1->setHorizontalHeaderLabels({"Filename", "Well Name", "API Number", "Curves", "Borehole", "API", "BhId"});
    const int widths[] = {164, 129, 104, 177, 110, 110, 45};
    for (int c = 0; c < 7; ++c) sg1->setColumnWidth(c, widths[c]);
    sg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sg1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // pointSize is -1 for a font sized in pixels, and 9 is used then. The row height is twice the
    // points: 20 for a 10 point font, 18 for the fallback.
    const int points = font().pointSize() > 0 ? font().pointSize() : 9;
    sg1->verticalHeader()->setDefaultSectionSize(2 * points);
    // Values past the seventh are dropped, and a shorter row leaves cells without an item, which
    // cmdCopyAllExecute has to allow for.
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < 7 && c < rows[r].size(); ++c)
            sg1->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(qs(rows[r][c])));
    layout->addWidget(sg1);
    auto* ok = new QPushButton("OK");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    cmdCopyAll = new QAction("Copy All", this);
    cmdCopyAll->setShortcut(QKeySequence("Ctrl+C"));
    // With the window context the shortcut works wherever the focus is in the dialog, provided the
    // action has been added to it as below.
    cmdCopyAll->setShortcutContext(Qt::WindowShortcut);
    addAction(cmdCopyAll);
    connect(cmdCopyAll, &QAction::triggered, this, [this] { cmdCopyAllExecute(); });
    // The seven columns add up to 839 pixels, which leaves 61 of the width for the row numbers and
    // the margins.
    resize(900, 400);
}

// Copies the titles and the rows whatever is selected, with tabs between cells and a line end
// after each row, so the text can be pasted into a spreadsheet. A cell without an item becomes an
// empty text, which keeps the later columns in place. Selecting the whole table at the end shows
// what was copied.
void TfrmScan::cmdCopyAllExecute()
{
    QString text;
    QStringList titles;
    for (int c = 0; c < sg1->columnCount(); ++c) titles << sg1->horizontalHeaderItem(c)->text();
    text += titles.join('\t') + "\r\n";
    for (int r = 0; r < sg1->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < sg1->columnCount(); ++c) cells << (sg1->item(r, c) ? sg1->item(r, c)->text() : QString());
        text += cells.join('\t') + "\r\n";
    }
    QApplication::clipboard()->setText(text);
    sg1->selectAll();
}

// Accepted comes back only from an import that wrote rows, so the caller can use the result to
// decide on its follow-up. The connection is borrowed and has to stay open until the form returns.
int show_las_bulk_importer(QWidget* owner, db_connection& connection, const std::string& folder)
{
    TfrmLasBulkImporter form(owner, &connection, folder);
    return run_modal_form(form);
}
