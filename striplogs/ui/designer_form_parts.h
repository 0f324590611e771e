#pragma once
// What the 2D and 3D striplog layout designers share of their windows: the
// list of visible items, the options group with its option tree, the
// Continue and Cancel buttons, the marked item label and the help topic.
#include <QDialog>
#include <QMouseEvent>
#include <QString>
#include <initializer_list>
#include <string>

class QAction;
class QCheckBox;
class QBoxLayout;
class QEvent;
class QKeyEvent;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QObject;
class QPushButton;
class QScrollArea;
class QToolBar;
class QWidget;
class TTreeFrame;

// The group "Visible Items": a scroll box with a grid of check boxes and
// clickable labels.
struct designer_items_list {
    QGroupBox* group = nullptr;
    QScrollArea* scroll = nullptr;
    QWidget* rows = nullptr;
    QGridLayout* grid = nullptr;
};
designer_items_list make_designer_items_list(QWidget* parent);
// A box and its label at row, column pair column (0 or 1); a press on the
// label goes to the event filter, which shows the item's options.
void add_designer_item(const designer_items_list& list, QObject* label_filter, QCheckBox*& box, QLabel*& label,
                       const QString& text, int row, int column = 0);
// The label's background: white when marked, the button face otherwise.
void mark_designer_label(QLabel* label, bool marked);

// The options group: a hint until the first item is clicked, then the
// option tree of that item under the item's options caption.
struct designer_options {
    QGroupBox* group = nullptr;
    QLabel* placeholder = nullptr;
    TTreeFrame* tree = nullptr;
};
designer_options make_designer_options(QWidget* parent, const QString& hint);
void show_designer_options(const designer_options& options, const std::string& menu, const std::string& caption);

// The tool bar of the form's actions, as text buttons.
QToolBar* make_designer_tool_bar(QWidget* parent, std::initializer_list<QAction*> actions);
void set_widgets_visible(std::initializer_list<QWidget*> widgets, bool visible);
// Hides the groups while fn changes many boxes, then shows them again.
template <class Fn> void with_groups_hidden(std::initializer_list<QWidget*> groups, Fn fn)
{
    set_widgets_visible(groups, false);
    fn();
    set_widgets_visible(groups, true);
}

// Opens the option tree's help topic, or topic when the tree has none.
void open_designer_help(const TTreeFrame& tree, const char* topic);

// The folder of the designers' pictures in the installation.
std::string striplog_designer_picture_folder();

// The frame of both designer forms: the items list, the options group,
// Continue and Cancel below what the form adds to layout; F1 and the Help
// action open the help topic; a press on a label given this form as its
// event filter shows that item's options.
class striplog_designer_form : public QDialog {
public:
    striplog_designer_form(QWidget* parent, const char* object_name, const char* title, const char* help_topic);

    bool ok() const { return ok_; }
    QGroupBox* options_group() const { return options_.group; }
    TTreeFrame* tree() const { return tree_; }
    QPushButton* continue_button() const { return continue_button_; }
    QPushButton* cancel_button() const { return cancel_button_; }

    virtual void more_info(QObject* sender) = 0;
    void HelpBtnClick();

protected:
    // Continue: the form saves its layout first.
    void close_with_continue();
    // The Continue and Cancel row at the foot of layout; Continue runs
    // on_continue.
    void add_buttons(QBoxLayout* layout);
    virtual void on_continue() = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    designer_items_list items_;
    designer_options options_;
    TTreeFrame* tree_ = nullptr;
    QPushButton* continue_button_ = nullptr;
    QPushButton* cancel_button_ = nullptr;

private:
    const char* help_topic_;
    bool ok_ = false;
};

// Hands a press, move or release on a control of the form's drag kind
// (a 2D panel, a 3D handle) to the form's drag handlers; true when it did.
template <class Control, class Form> bool route_drag_event(Form& form, QObject* watched, QEvent* event)
{
    auto* control = dynamic_cast<Control*>(watched);
    if (!control) return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: form.control_mouse_down(control, mouse); return true;
    case QEvent::MouseMove: form.control_mouse_move(control, mouse); return true;
    case QEvent::MouseButtonRelease: form.control_mouse_up(control, mouse); return true;
    default: return false;
    }
}

// Creates the form, shows it modally and frees it; true when it was left
// with "Continue". Where no window can be shown it is false.
template <class Form> bool run_striplog_designer(QWidget* parent);
int run_designer_modally(striplog_designer_form& form);
template <class Form> bool run_striplog_designer(QWidget* parent)
{
    Form form(parent);
    return run_designer_modally(form) == QDialog::Accepted && form.ok();
}
