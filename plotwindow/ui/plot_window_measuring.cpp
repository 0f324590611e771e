// The plot window's measuring and digitizing tools and its data window
// (plotwindow/measurement.h holds what the clicks compute).
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPolygon>
#include <QTextBlock>
#include <QVBoxLayout>


#include "commands/ui/tree_form.h"
#include "core/error_object.h"
#include "core/error_report.h"
#include "core/run_context.h"
#include "core/status.h"
#include "plotfile/plot_canvas.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/measurement.h"
#include "plotwindow/ui/plot_window.h"
#include "widgets/editor_platform.h"
#include "platform/safe_file_write.h"

std::vector<std::string> TVS2DFrm::data_lines() const
{
    std::vector<std::string> lines;
    // Each text block is one line of the memo. "1 2" and "3 4", each with a line end, make three
    // blocks; the empty last one is dropped below and two lines remain. Only one empty line is
    // removed this way.
    for (QTextBlock b = MemoWindow->document()->begin(); b.isValid(); b = b.next()) lines.push_back(b.text().toStdString());
    // The memo's last block is empty after a final line end.
    if (!lines.empty() && lines.back().empty() && MemoWindow->document()->blockCount() > 1) lines.pop_back();
    // An empty memo still has one empty block, which must count as no data rather than as one
    // blank line.
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

// Also creates measuring_, which the click, finish and update methods dereference unchecked, so
// this must run before any of them.
void TVS2DFrm::build_data_window(QWidget* parent, QVBoxLayout* layout)
{
    data_header_ = new QWidget(parent);
    data_header_->setObjectName("DataWindowHeader");
    auto* header = new QVBoxLayout(data_header_);
    header->setContentsMargins(0, 0, 0, 0);
    DataWindowTitle = new QLabel(data_header_);
    DataWindowTitle->setObjectName("DataWindowTitle");
    QFont bold = DataWindowTitle->font();
    bold.setBold(true);
    DataWindowTitle->setFont(bold);
    DataWindowInstructions = new QLabel(data_header_);
    DataWindowInstructions->setObjectName("DataWindowInstructions");
    DataWindowInstructions->setWordWrap(true);
    header->addWidget(DataWindowTitle);
    header->addWidget(DataWindowInstructions);
    // Title and instructions share one widget so that update_data_window can show or hide them
    // together, while the memo stays visible.
    layout->addWidget(data_header_);
    auto* caption = new QLabel("Data - VS2D", parent);
    layout->addWidget(caption);
    MemoWindow = new QPlainTextEdit(parent);
    MemoWindow->setObjectName("MemoWindow");
    MemoWindow->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(MemoWindow, 1);
    data_header_->hide();
    measuring_ = std::make_unique<measurement_tool>();
}

void TVS2DFrm::update_data_window()
{
    const int mode = model_.mode;
    const bool measuring = mode >= 6 && mode <= 10;
    data_header_->setVisible(measuring);
    // Outside modes 6 to 10 the header is hidden, so its old texts can stay until the next
    // measuring mode sets them.
    if (!measuring) return;
    DataWindowTitle->setText(QString::fromStdString(measurement_title(mode, model_.kind)));
    // The instruction depends on whether a measurement is pending, so this method has to be called
    // after each click or finish, not before.
    DataWindowInstructions->setText(
        QString::fromStdString(measurement_instruction(mode, model_.kind, measuring_->pending())));
}

void TVS2DFrm::apply_measurement(const measurement_click_result& r)
{
    for (const std::string& line : r.lines) MemoWindow->appendPlainText(QString::fromStdString(line));
    // Returns before a painter is opened, since many results may carry only text or nothing at
    // all.
    if (r.drawings.empty()) return;
    // The marks are painted straight into the off-screen image. They are not added to the plot in
    // model_, so they do not become objects of it.
    QPainter p(&buffer_);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    const int ppi = pixels_per_inch();
    for (const measurement_drawing& d : r.drawings) {
        switch (d.kind) {
        case measurement_drawing::what::mark: {
            p.setPen(QPen(Qt::red, 2));
            p.setBrush(Qt::NoBrush);
            // A polyline does not close itself, so the first corner is repeated. A mark at (100,
            // 50) runs through (95, 55), (105, 55) and (100, 45) back to (95, 55).
            const QPoint t[] = {{d.px - 5, d.py + 5}, {d.px + 5, d.py + 5}, {d.px, d.py - 5}, {d.px - 5, d.py + 5}};
            p.drawPolyline(t, 4);
            break;
        }
        case measurement_drawing::what::segment:
            p.setPen(line_type_pen(d.line_type));
            // Segments come in world units and are converted with the current view; marks and
            // polygons already hold image pixels.
            p.drawLine(model_.view.pixel_x(d.x1, ppi), model_.view.pixel_y(d.y1, ppi), model_.view.pixel_x(d.x2, ppi),
                       model_.view.pixel_y(d.y2, ppi));
            break;
        case measurement_drawing::what::filled_polygon: {
            QPolygon polygon;
            for (const auto& [x, y] : d.pixels) polygon << QPoint(x, y);
            p.setPen(line_type_pen(d.line_type));
            p.setBrush(windows_colour(d.fill_colour));
            p.drawPolygon(polygon);
            break;
        }
        }
    }
    // update only schedules the repaint, so the control reads the image after this method has
    // returned and its painter on buffer_ has ended.
    image_control()->update();
}

void TVS2DFrm::measurement_click(int px, int py)
{
    const int ppi = pixels_per_inch();
    const double x = model_.view.world_x(px, ppi);
    const double y = model_.view.world_y(py, ppi);
    // The tool gets the point both in world units, for computing, and in pixels, for drawing. The
    // settings are read at every click, so changed options apply from the next click on.
    apply_measurement(
        measuring_->click(model_.mode, model_.kind, x, y, px, py, model_.view.visible_width, read_measurement_settings()));
    update_data_window();
}

void TVS2DFrm::FinishMeasurement()
{
    // Does nothing but refresh the header when no measurement is pending, so callers need not
    // check first.
    if (model_.mode >= 6 && model_.mode <= 10 && measuring_->pending())
        apply_measurement(
            measuring_->finish(model_.mode, model_.kind, model_.view.visible_width, read_measurement_settings()));
    update_data_window();
}

void TVS2DFrm::select_measurement_tool(int mode, int kind)
{
    // The old measurement is finished first because finish uses the mode and kind still held by
    // the model; choosing the new tool replaces them. reset then clears the tool for the new mode.
    FinishMeasurement();
    measuring_->reset();
    // Only mode 10 has kinds to choose between; for the other modes the kind argument is ignored.
    if (mode == 10) editor_->choose_kind(tool_button::digitize, static_cast<uint8_t>(kind));
    else editor_->choose_measure(static_cast<uint8_t>(mode));
    update_form();
}

void TVS2DFrm::MeasurementOptionsClick() { show_menu_options("VISTRAL_MEASUREMENTS"); }

void TVS2DFrm::SaveDataClick()
{
    std::string name = model_.data_file_name;
    // When set, the replacement stands in for the whole dialog. Cancelling either one returns
    // before the remembered name or the window title changes.
    if (choose_data_file) {
        if (!choose_data_file(name)) return;
    } else {
        QFileDialog dialog(this, "Save data to ASCII file ...", QString(), "Texts (*.txt);;All files (*)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("txt");
        dialog.selectFile(QString::fromStdString(name));
        if (run_modal_form(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
        name = dialog.selectedFiles().front().toStdString();
    }
    model_.data_file_name = name;
    setWindowTitle(QString::fromStdString(name));
    // An empty result means the file was written; otherwise the text is the reason and is shown.
    if (const std::string why = write_file_safely(name, measurement_file_text(data_lines())); !why.empty())
        show_error_screen(0, "Cannot write " + name + ": " + why);
    status_done();
}

// Clears only the text. Points already clicked for a pending measurement stay in measuring_.
void TVS2DFrm::NewDataButtonClick() { MemoWindow->clear(); }

void TVS2DFrm::CopyDataButtonClick()
{
    QApplication::clipboard()->setText(QString::fromStdString(measurement_clipboard_text(data_lines(), false)));
}

void TVS2DFrm::CopyNumericButtonClick()
{
    QApplication::clipboard()->setText(QString::fromStdString(measurement_clipboard_text(data_lines(), true)));
}

namespace {

// The data window's plot of its lines, with the measuring styles and the
// libraries as they stand when the button is pressed.
data_plot_options measuring_plot_options()
{
    return data_plot_options_of(read_measurement_settings(), read_plot_library_tables());
}

// A plot that was made ends the status line's job; a failure is shown.
void show_measuring_plot_outcome(const io_error& e)
{
    if (e) show_io_error(e);
    else status_done();
}

} // namespace

void TVS2DFrm::CreateDiagramButtonClick()
{
    show_measuring_plot_outcome(create_diagram_from_data(data_lines(), measuring_plot_options(), program_run_context()));
}

void TVS2DFrm::AppendDataButtonClick()
{
    // The callback lets append_data_to_plot have this window's plot, as the model holds it now,
    // saved to a file of its choosing.
    show_measuring_plot_outcome(append_data_to_plot(
        data_lines(), measuring_plot_options(), [this](const std::string& file) { return model_.save_to(file); },
        program_run_context()));
}
