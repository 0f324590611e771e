/*
 * Gathers the OpenGL driver's limits, turns them into report text and shows it in an about box,
 * alongside two plainer text windows for statistics and XML errors. The driver values are read
 * into a record first, so the about box itself makes no OpenGL calls and can be built with no
 * context current. The three windows share one read-only memo builder and are run modally from the
 * stack by their show functions. The driver choice passes from the caller's flag through the
 * dialog's own copy and back once the dialog has been accepted.
 */
#include "viewer/window/ui/report_windows.h"

#include <GL/gl.h>
#include <QDateTime>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/build_info.h"
#include "core/file_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/status.h"
#include "platform/safe_file_write.h"
#include "platform/system_info.h"
#include "viewer/window/ui/viewer_ui_services.h"
#include "widgets/ui_platform.h"

// Call this while the rendering context is current. The memory load is taken first because it does
// not need OpenGL; without a context the record comes back with that number, empty strings and
// zero limits.
gl_driver_report read_gl_driver_report()
{
    gl_driver_report r;
    r.memory_load = memory_load_percent();
    if (QOpenGLContext::currentContext() == nullptr) return r;
    // glGetString returns null when a query fails, and building a std::string from null is
    // undefined, so null becomes an empty string.
    const auto text = [](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(glGetString(name));
        return std::string(s != nullptr ? s : "");
    };
    r.vendor = text(GL_VENDOR);
    r.renderer = text(GL_RENDERER);
    r.version = text(GL_VERSION);
    r.extensions = text(GL_EXTENSIONS);
    // Two elements are needed because GL_MAX_VIEWPORT_DIMS writes a width and a height; the later
    // integer queries fill the first element and leave the second alone.
    GLint values[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, values);
    r.max_viewport[0] = values[0];
    r.max_viewport[1] = values[1];
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, values);
    r.max_texture_size = values[0];
    GLfloat range[2] = {0, 0};
    glGetFloatv(GL_POINT_SIZE_RANGE, range);
    // The cast drops the fraction, so a driver range of 0.5 to 10.0 is reported as 0 to 10.
    r.point_size_range[0] = static_cast<int>(range[0]);
    r.point_size_range[1] = static_cast<int>(range[1]);
    glGetFloatv(GL_LINE_WIDTH_RANGE, range);
    r.line_width_range[0] = static_cast<int>(range[0]);
    r.line_width_range[1] = static_cast<int>(range[1]);
    glGetIntegerv(GL_MAX_LIGHTS, values);
    r.max_lights = values[0];
    glGetIntegerv(GL_MAX_CLIP_PLANES, values);
    r.max_clip_planes = values[0];
    glGetIntegerv(GL_MAX_EVAL_ORDER, values);
    r.max_eval_order = values[0];
    // OpenGL keeps an error until it is read, and a query the context does not support raises one.
    // Draining them here keeps the next glGetError elsewhere from blaming its own call for these
    // queries.
    while (glGetError() != GL_NO_ERROR) {
    }
    return r;
}

std::vector<std::string> about_report_lines(const gl_driver_report& r)
{
    // This buffer serves the numeric lines, whose length is bounded. The driver's strings can be
    // of any length, so they are joined as std::string and cannot be cut off at 200 characters.
    char line[200];
    std::vector<std::string> lines;
    std::snprintf(line, sizeof line, "Windows Memory Load = %d%%", r.memory_load);
    lines.emplace_back(line);
    lines.emplace_back("");
    lines.emplace_back("Vistral 3D");
    lines.emplace_back("-----------");
    lines.push_back("Driver Vendor:   " + r.vendor);
    lines.push_back("Driver Renderer: " + r.renderer);
    lines.push_back("Driver Version:  " + r.version);
    lines.emplace_back("-----------------");
    std::snprintf(line, sizeof line, "Max Screen Size = %d x %d", r.max_viewport[0], r.max_viewport[1]);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Max Texture Size = %d x %d", r.max_texture_size, r.max_texture_size);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Max Point Size Range= %d to %d", r.point_size_range[0], r.point_size_range[1]);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Max Line Width Range = %d to %d", r.line_width_range[0], r.line_width_range[1]);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Max Lights = %d", r.max_lights);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Max Clipping Planes = %d", r.max_clip_planes);
    lines.emplace_back(line);
    std::snprintf(line, sizeof line, "Max Evaluator Rows = %d", r.max_eval_order);
    lines.emplace_back(line);
    // An empty extension string, as in a record read without a context, gives the "not supported"
    // line.
    lines.emplace_back(r.extensions.find("GL_EXT_vertex_array") != std::string::npos
                           ? "GL_VERTEX_ARRAY supported"
                           : "GL_VERTEX_ARRAY not supported");
    return lines;
}

namespace {

// Newlines go between the lines and not after the last: "a" and "b" give "a\nb", and an empty
// vector gives an empty string. TXMLErrorDlg::SaveBtnClick adds the final newline for this reason.
QString joined(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines) list << QString::fromStdString(line);
    return list.join('\n');
}

// The parent owns the memo, so callers keep a plain pointer and must not delete it. Wrapping is
// off so that each report line stays on one row and long ones scroll sideways; the text can still
// be selected and copied.
QPlainTextEdit* read_only_memo(QWidget* parent, const std::vector<std::string>& lines)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setReadOnly(true);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setPlainText(joined(lines));
    return memo;
}

} // namespace

// Works on a copy of the flag in generic_, so the caller's value stays untouched while the box is
// open. Both radio buttons must exist before the flag is turned into a checked button near the
// end.
TAboutFrm::TAboutFrm(QWidget* parent, const gl_driver_report& report, bool generic) : QDialog(parent), generic_(generic)
{
    setWindowTitle("About Vistral3D");
    auto* layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages);

    auto* general = new QWidget(Pages);
    auto* general_layout = new QVBoxLayout(general);
    auto* product = new QLabel("Vistral3D", general);
    QFont big = product->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    product->setFont(big);
    general_layout->addWidget(product);
    general_layout->addWidget(new QLabel("3D viewer of the Orvane/2006 suite", general));
    RevisedLbl = new QLabel(general);
    VersionLbl = new QLabel(general);
    general_layout->addWidget(RevisedLbl);
    general_layout->addWidget(VersionLbl);
    general_layout->addStretch();
    Pages->addTab(general, "General");

    auto* trouble = new QWidget(Pages);
    auto* trouble_layout = new QVBoxLayout(trouble);
    auto* driver = new QGroupBox("Driver Mode", trouble);
    auto* driver_layout = new QVBoxLayout(driver);
    // Radio buttons with the same parent exclude each other, so checking one clears the other and
    // CloseBtnClick can decide from SoftwareRb alone.
    HardwareRb = new QRadioButton("Use Hardware Acceleration", driver);
    SoftwareRb = new QRadioButton("Use Software Acceleration", driver);
    driver_layout->addWidget(HardwareRb);
    driver_layout->addWidget(SoftwareRb);
    trouble_layout->addWidget(driver);
    Memo1 = read_only_memo(trouble, about_report_lines(report));
    trouble_layout->addWidget(Memo1);
    Pages->addTab(trouble, "OpenGL Troubleshooting");
    // Tabs count from 0 in the order they were added, so the box opens on the OpenGL page.
    Pages->setCurrentIndex(1);

    auto* close = new QPushButton("Close", this);
    close->setDefault(true);
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, [this] { CloseBtnClick(); });
    resize(460, 420);

    // On show: the radio from the flag, the executable's date and version.
    (generic_ ? SoftwareRb : HardwareRb)->setChecked(true);
    // The folder and the name are joined without a separator, so program_folder has to end in one.
    const std::string exe = program_folder + "Vistrex3D2006";
    const QFileInfo info(QString::fromStdString(exe));
    // The file's modification time is used when the file exists, otherwise the program's build
    // date, which must be ISO text to parse.
    const QDateTime date = info.exists() ? info.lastModified() : QDateTime::fromString(
                                                                     QString::fromStdString(program_build_date()), Qt::ISODate);
    // The English locale keeps the month name in English whatever the user's settings, as in
    // "March 05, 2006".
    RevisedLbl->setText("Last Revised: " + QLocale(QLocale::English).toString(date.date(), "MMMM dd, yyyy"));
    int major = 0, minor = 0, release = 0, build = 0;
    std::string version;
    get_file_version(exe, major, minor, release, build, true, version);
    // A negative major number or an empty text counts as failure; the other three numbers are not
    // looked at.
    if (major < 0 || version.empty()) version = "Unable to load version.";
    VersionLbl->setText("Version: " + QString::fromStdString(version));
}

// Closing by button and by the cancel key both end here and in accept, so either way the choice is
// kept. Opened with false and closed with Software checked, it shows the restart note, sets
// generic_ to true and lets show_about_box pass that on. An unchanged choice closes silently.
void TAboutFrm::CloseBtnClick()
{
    if (SoftwareRb->isChecked() != generic_) {
        message_box(dialog_kind::information, "Vistral3D must be restarted to change the OpenGL driver.");
        generic_ = SoftwareRb->isChecked();
    }
    accept();
}

// The flag goes in as the starting choice and is written back after the modal run, while the form
// still exists to be asked.
void show_about_box(QWidget* parent, const gl_driver_report& report, bool& generic)
{
    TAboutFrm form(parent, report, generic);
    if (run_viewer_modal(form) == QDialog::Accepted) generic = form.generic();
}

TReportFrm::TReportFrm(QWidget* parent, const std::string& title, const std::vector<std::string>& lines)
    : QDialog(parent)
{
    setWindowTitle("Statistics - " + QString::fromStdString(title));
    auto* layout = new QVBoxLayout(this);
    ReportMem = read_only_memo(this, lines);
    ReportMem->setToolTip("Copy = Ctrl + C\nCut = Ctrl + X\nPaste = Ctrl + V");
    layout->addWidget(ReportMem);
    auto* close = new QPushButton("Close", this);
    close->setToolTip("Close this window");
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(480, 400);
}

void show_statistics_report(const std::string& title, const std::vector<std::string>& lines)
{
    TReportFrm form(nullptr, title, lines);
    run_viewer_modal(form);
}

// The folder is copied into the dialog because it is needed later, when the user presses "Save
// Errors".
TXMLErrorDlg::TXMLErrorDlg(QWidget* parent, const std::string& caption, const std::vector<std::string>& lines,
                           const std::string& folder)
    : QDialog(parent), folder_(folder)
{
    setWindowTitle(QString::fromStdString(caption));
    auto* layout = new QVBoxLayout(this);
    ErrorMem = read_only_memo(this, lines);
    ErrorMem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(ErrorMem);
    // Created without a parent; addLayout below hands it to the dialog's layout, which then owns
    // it.
    auto* buttons = new QHBoxLayout;
    auto* save = new QPushButton("Save Errors", this);
    auto* close = new QPushButton("Close", this);
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(save, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 400);
}

void TXMLErrorDlg::SaveBtnClick()
{
    viewer_file_request request;
    request.title = "Save Errors";
    request.filter = "Text (*.txt)|*.txt|All Files (*.*)|*.*";
    request.default_extension = "txt";
    request.file_name = "XMLErrors.Txt";
    request.folder = folder_;
    const std::string file = choose_save_file(request);
    // An empty name means no file was chosen, so nothing is written and the window stays open.
    if (file.empty()) return;
    std::string text = ErrorMem->toPlainText().toStdString();
    // Ends the last line with a newline, while an empty memo still gives an empty file.
    if (!text.empty()) text += "\n";
    // The result is an error text, empty on success. After a failure the window remains open, so
    // the user can save again to another place.
    const std::string error = write_file_safely(file, text);
    if (!error.empty()) message_box(dialog_kind::error, error);
}

void show_xml_errors(const std::string& caption, const std::vector<std::string>& lines, const std::string& folder)
{
    // With no one to see the window (a batch run, no display) it would
    // wait for ever: the errors go to the log instead.
    if (batch_mode || !display_is_visible()) {
        // The caption goes first so that the error lines after it in the log have their heading.
        status_message(caption);
        for (const std::string& line : lines) status_message(line);
        return;
    }
    TXMLErrorDlg form(nullptr, caption, lines, folder);
    run_viewer_modal(form);
}
