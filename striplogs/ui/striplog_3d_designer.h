#pragma once
// The "3-Dimensional Striplog Layout Options" form: a thin view over
// striplog_3d_layout. Each item of the 3D log is a round handle in an
// overhead plan view around the picture of the borehole axis; the option
// tree edits the options of the item last clicked.
#include <QDialog>
#include <QWidget>
#include <array>

#include "striplogs/ui/designer_form_parts.h"
#include "striplogs/ui/striplog_3d_layout.h"

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QMenu;
class QMouseEvent;
class QPushButton;
class QScrollArea;
class TTreeFrame;

// The side of a selected handle's corner squares; set at start-up from the
// screen's pixels per inch.
extern int handle_size;

// A round handle with the item's letter; when selected, four green corner
// squares to size it by.
class TOVShape : public QWidget {
public:
    TOVShape(QWidget* owner, int index, const QString& letter, const QString& hint, const QColor& fill,
             const QColor& text);
    int index() const { return index_; }
    bool selected() const { return selected_; }
    void SetSelected(bool selected);
    // Sets the drag mode from a press at (x, y); true for a corner.
    bool corner_at(int x, int y);
    // The side of the corner squares shown while selected (none otherwise).
    int corner_side() const;
    int drag_mode() const { return drag_mode_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int index_;
    QString letter_;
    QColor fill_, text_;
    bool selected_ = false;
    int drag_mode_ = 0;
};

class TBorePlot_3D_Design_Form : public striplog_designer_form {
public:
    explicit TBorePlot_3D_Design_Form(QWidget* parent = nullptr);

    striplog_3d_layout& layout() { return layout_; }

    // The handlers.
    void FormCreate();
    void FormResize();
    void replot(QObject* sender);
    void more_info(QObject* sender) override;
    void Check_All_Click();
    void Uncheck_All_Click();
    void RestoreButtonClick();
    void Done_Button_Click();
    void Summary_Button_Click();
    void align_optionClick();
    void SendtoBack1Click();
    void TreeTreeItemChange(int item);
    void control_mouse_down(TOVShape* shape, QMouseEvent* event);
    void control_mouse_move(TOVShape* shape, QMouseEvent* event);
    void control_mouse_up(TOVShape* shape, QMouseEvent* event);

    // The form's widgets, for the tests.
    TOVShape* shape(int i) const { return shapes_[static_cast<size_t>(i)]; }
    QCheckBox* box(int i) const { return boxes_[static_cast<size_t>(i)]; }
    QLabel* label(int i) const { return labels_[static_cast<size_t>(i)]; }
    QCheckBox* title_box() const { return title_box_; }
    QCheckBox* axis_box() const { return axis_box_; }
    QLabel* axis_picture() const { return axis_picture_; }
    QLabel* log_title() const { return log_title_; }
    QAction* snap_action() const { return snap_action_; }
    QAction* align_action() const { return align_action_; }
    QAction* check_all_action() const { return check_all_action_; }
    QAction* uncheck_all_action() const { return uncheck_all_action_; }
    QMenu* handle_menu() const { return handle_menu_; }
    QWidget* preview() const { return canvas_; }
    TOVShape* active_handle() const { return active_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void on_continue() override { Done_Button_Click(); }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void register_handle(int i);
    void load_layout();
    void save_layout() const;
    void show_boxes();
    void place_handles();
    void place_handle(int i);
    void show_options(const log3d_options_choice& choice);
    void mark_label(int marked);

    striplog_3d_layout layout_;
    bool shown_ = false;
    TOVShape* active_ = nullptr;
    std::array<TOVShape*, log3d_item_count> shapes_{};
    std::array<QCheckBox*, log3d_item_count> boxes_{};
    std::array<QLabel*, log3d_item_count> labels_{};
    QCheckBox *title_box_ = nullptr, *axis_box_ = nullptr;
    QLabel *title_label_ = nullptr, *axis_label_ = nullptr;
    QLabel* caption_label_ = nullptr;
    QLabel* log_title_ = nullptr;
    QLabel* axis_picture_ = nullptr;
    QWidget* canvas_ = nullptr;
    QScrollArea* preview_scroll_ = nullptr;
    QGroupBox* preview_group_ = nullptr;
    QAction *check_all_action_ = nullptr, *uncheck_all_action_ = nullptr, *clip_action_ = nullptr,
            *snap_action_ = nullptr, *align_action_ = nullptr, *more_action_ = nullptr, *summary_action_ = nullptr,
            *help_action_ = nullptr;
    QMenu* handle_menu_ = nullptr;
};

// Creates the form, shows it modally and frees it; true when the user left
// it with "Continue". Where no window can be shown it is false.
bool show_striplog_3d_designer();
// handle_size from the primary screen's pixels per inch.
void set_handle_size_from_screen();
