#pragma once
// The viewer's small windows: the about box with its OpenGL report and
// driver switch, the statistics window, the XML error window, and the
// drag object of the scene tree.
#include <QDialog>
#include <string>
#include <vector>

class QPlainTextEdit;
class QRadioButton;
class QLabel;
class QTabWidget;
struct scene_node;

// What the about box reports of the driver (read while the rendering
// context is current).
struct gl_driver_report {
    int memory_load = 0;   // per cent
    std::string vendor, renderer, version, extensions;
    int max_viewport[2] = {0, 0};
    int max_texture_size = 0;
    int point_size_range[2] = {0, 0};
    int line_width_range[2] = {0, 0};
    int max_lights = 0;
    int max_clip_planes = 0;
    int max_eval_order = 0;
};
// The driver's values from the current context, with the memory load.
gl_driver_report read_gl_driver_report();
// The lines of the about box's report.
std::vector<std::string> about_report_lines(const gl_driver_report& report);

class TAboutFrm : public QDialog {
public:
    TAboutFrm(QWidget* parent, const gl_driver_report& report, bool generic);

    // The driver flag: true = the generic (software) driver.
    bool generic() const { return generic_; }
    QPlainTextEdit* Memo1 = nullptr;
    QRadioButton* HardwareRb = nullptr;
    QRadioButton* SoftwareRb = nullptr;
    QLabel* RevisedLbl = nullptr;
    QLabel* VersionLbl = nullptr;
    QTabWidget* Pages = nullptr;
    // "Close": takes the radio into the flag, with the restart note when
    // it changed.
    void CloseBtnClick();
    // The cancel key is "Close" too.
    void reject() override { CloseBtnClick(); }

private:
    bool generic_;
};

// Shows the about box; on OK the flag takes the box's choice.
void show_about_box(QWidget* parent, const gl_driver_report& report, bool& generic);

class TReportFrm : public QDialog {
public:
    TReportFrm(QWidget* parent, const std::string& title, const std::vector<std::string>& lines);
    QPlainTextEdit* ReportMem = nullptr;
};
void show_statistics_report(const std::string& title, const std::vector<std::string>& lines);

class TXMLErrorDlg : public QDialog {
public:
    TXMLErrorDlg(QWidget* parent, const std::string& caption, const std::vector<std::string>& lines,
                 const std::string& folder);
    QPlainTextEdit* ErrorMem = nullptr;
    // "Save Errors": the memo's lines into the chosen file ("XMLErrors.Txt"
    // in the scene's folder is offered).
    void SaveBtnClick();

private:
    std::string folder_;
};
// The XML error window as the scene reader's hook calls it.
void show_xml_errors(const std::string& caption, const std::vector<std::string>& lines, const std::string& folder);

// The node being dragged in the scene tree.
struct TDragNode {
    explicit TDragNode(scene_node* dragged) : node(dragged) {}
    scene_node* node;
};
