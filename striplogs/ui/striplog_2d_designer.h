#pragma once
// The "2-Dimensional Striplog Layout Options" form: a thin view over
// striplog_2d_layout. The preview shows one panel per checked column, in
// the order the user drags them into; the option tree edits the options
// of the item last clicked.
#include <QDialog>
#include <array>
#include <string>

#include "striplogs/ui/designer_form_parts.h"
#include "striplogs/ui/striplog_2d_layout.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMouseEvent;
class QPushButton;
class QScrollArea;
class QWidget;
class TTreeFrame;

// One column's preview panel: the picture of its kind on white.
class log2d_panel : public QWidget {
public:
    log2d_panel(int column, QWidget* parent);
    int column() const { return column_; }
    QLabel* picture() const { return picture_; }

private:
    int column_;
    QLabel* picture_;
};

class TBorePlot_2D_Design_Form : public striplog_designer_form {
public:
    explicit TBorePlot_2D_Design_Form(QWidget* parent = nullptr);

    striplog_2d_layout& layout() { return layout_; }

    // The handlers.
    void FormCreate();
    void replot(QObject* sender);
    void more_info(QObject* sender) override;
    void Check_All_Click();
    void Uncheck_All_Click();
    void RestoreButtonClick();
    void ContinueButtonClick();
    void Summary_Button_Click();
    void control_mouse_down(log2d_panel* panel, QMouseEvent* event);
    void control_mouse_move(log2d_panel* panel, QMouseEvent* event);
    void control_mouse_up(log2d_panel* panel, QMouseEvent* event);
    // The panel a picture belongs to (a panel stays itself).
    static log2d_panel* adjust_sender(QObject* sender);

    // The form's widgets, for the tests.
    log2d_panel* panel(int i) const { return panels_[static_cast<size_t>(i)]; }
    QCheckBox* box(int i) const { return boxes_[static_cast<size_t>(i)]; }
    QLabel* label(int i) const { return labels_[static_cast<size_t>(i)]; }
    QCheckBox* title_box() const { return title_box_; }
    QLabel* title_label() const { return title_label_; }
    QLabel* log_title() const { return log_title_; }
    QAction* check_all_action() const { return check_all_action_; }
    QAction* uncheck_all_action() const { return uncheck_all_action_; }
    QAction* clip_action() const { return clip_action_; }
    QAction* more_action() const { return more_action_; }
    QAction* summary_action() const { return summary_action_; }
    QAction* help_action() const { return help_action_; }
    QWidget* preview() const { return canvas_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void on_continue() override { ContinueButtonClick(); }

private:
    void register_column(int i);
    void load_layout();
    void save_layout() const;
    void show_options(const log2d_options_choice& choice);
    void show_boxes();
    void place_panels();
    void mark_label(int marked);

    striplog_2d_layout layout_;
    bool drag_ = false;
    QPoint last_;
    std::array<log2d_panel*, log2d_column_count> panels_{};
    std::array<QCheckBox*, log2d_column_count> boxes_{};
    std::array<QLabel*, log2d_column_count> labels_{};
    QCheckBox* title_box_ = nullptr;
    QLabel* title_label_ = nullptr;
    QLabel* log_title_ = nullptr;
    QWidget* canvas_ = nullptr;
    QScrollArea* preview_scroll_ = nullptr;
    QGroupBox* preview_group_ = nullptr;
    QAction *check_all_action_ = nullptr, *uncheck_all_action_ = nullptr, *clip_action_ = nullptr,
            *more_action_ = nullptr, *summary_action_ = nullptr, *help_action_ = nullptr;
};

// Creates the form, shows it modally and frees it; true when the user left
// it with "Continue". Where no window can be shown it is false.
bool show_striplog_2d_designer();
