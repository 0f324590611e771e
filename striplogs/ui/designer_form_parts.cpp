/*
 * Builds the window parts shared by the striplog designer dialogs and runs the dialog frame around
 * them. The form's constructor creates the items group and the options group, and the option tree
 * stays hidden behind a hint until show_designer_options loads a menu. A press on an item label
 * reaches the form's event filter, which passes the label to more_info of the concrete form.
 * Continue runs on_continue, and the form counts as confirmed only once close_with_continue has
 * set its flag.
 */
#include "striplogs/ui/designer_form_parts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

#include "commands/ui/tree_frame.h"
#include "core/globals.h"
#include "core/ui/help_viewer.h"
#include "widgets/dialog_buttons.h"
#include "widgets/editor_platform.h"

designer_items_list make_designer_items_list(QWidget* parent)
{
    designer_items_list list;
    list.group = new QGroupBox("Visible Items", parent);
    auto* outer = new QVBoxLayout(list.group);
    list.scroll = new QScrollArea(list.group);
    // Items are added after setWidget, so the rows widget has to be resized as its grid grows.
    list.scroll->setWidgetResizable(true);
    // Needs no parent, since setWidget takes ownership. Its layout must exist before that call, or
    // the contents would not show.
    list.rows = new QWidget;
    list.grid = new QGridLayout(list.rows);
    list.grid->setVerticalSpacing(2);
    list.scroll->setWidget(list.rows);
    outer->addWidget(list.scroll);
    return list;
}

void add_designer_item(const designer_items_list& list, QObject* label_filter, QCheckBox*& box, QLabel*& label,
                       const QString& text, int row, int column)
{
    box = new QCheckBox(list.rows);
    label = new QLabel(text, list.rows);
    // A label does not paint its own background by default, so without this the colour set by
    // mark_designer_label would not appear.
    label->setAutoFillBackground(true);
    label->setCursor(Qt::PointingHandCursor);
    label->installEventFilter(label_filter);
    mark_designer_label(label, false);
    // Each column pair takes two grid columns: pair 0 uses 0 and 1, pair 1 puts the box in 2 and
    // the label in 3.
    list.grid->addWidget(box, row, column * 2);
    list.grid->addWidget(label, row, column * 2 + 1);
}

void mark_designer_label(QLabel* label, bool marked)
{
    QPalette p = label->palette();
    // The unmarked colour is read from the application palette at each call, not remembered from
    // before the marking.
    p.setColor(QPalette::Window, marked ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
    label->setPalette(p);
}

designer_options make_designer_options(QWidget* parent, const QString& hint)
{
    designer_options options;
    options.group = new QGroupBox("Options", parent);
    auto* layout = new QVBoxLayout(options.group);
    options.placeholder = new QLabel(hint, options.group);
    options.placeholder->setWordWrap(true);
    layout->addWidget(options.placeholder);
    options.tree = new TTreeFrame(options.group);
    options.tree->hide();
    layout->addWidget(options.tree, 1);
    return options;
}

void show_designer_options(const designer_options& options, const std::string& menu, const std::string& caption)
{
    options.group->setTitle(QString::fromStdString(caption));
    options.tree->LoadMenu(menu);
    options.placeholder->hide();
    options.tree->show();
}

QToolBar* make_designer_tool_bar(QWidget* parent, std::initializer_list<QAction*> actions)
{
    auto* bar = new QToolBar(parent);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (QAction* a : actions) bar->addAction(a);
    return bar;
}

void set_widgets_visible(std::initializer_list<QWidget*> widgets, bool visible)
{
    for (QWidget* w : widgets) w->setVisible(visible);
}

void open_designer_help(const TTreeFrame& tree, const char* topic)
{
    // A block without a topic of its own gives the frame "welcome.htm".
    std::string keyword = tree.help_keyword();
    if (keyword.empty() || keyword == "welcome.htm") keyword = topic;
    show_help_topic(keyword);
}

// Joined without a separator, so program_folder must already end in one.
std::string striplog_designer_picture_folder() { return program_folder + "Tables/Striplog_Designer/"; }

// Keeps the help_topic pointer without copying the text, so the string must outlive the form; a
// literal does. Both groups are children of the form but in no layout yet, and the buttons stay
// null until add_buttons runs.
striplog_designer_form::striplog_designer_form(QWidget* parent, const char* object_name, const char* title,
                                               const char* help_topic)
    : QDialog(parent), help_topic_(help_topic)
{
    setObjectName(object_name);
    setWindowTitle(title);
    items_ = make_designer_items_list(this);
    options_ = make_designer_options(this, "Click an item to show its options here.");
    tree_ = options_.tree;
}

void striplog_designer_form::add_buttons(QBoxLayout* layout)
{
    const dialog_button_row row = add_dialog_buttons(this, layout, "Continue", "Cancel");
    continue_button_ = row.ok;
    cancel_button_ = row.cancel;
    connect(continue_button_, &QPushButton::clicked, this, [this] { on_continue(); });
    connect(cancel_button_, &QPushButton::clicked, this, &QDialog::reject);
}

void striplog_designer_form::close_with_continue()
{
    // Set before accept, because run_striplog_designer requires both the Accepted result and this
    // flag.
    ok_ = true;
    accept();
}

void striplog_designer_form::HelpBtnClick() { open_designer_help(*tree_, help_topic_); }

bool striplog_designer_form::eventFilter(QObject* watched, QEvent* event)
{
    // Reacts to any mouse button and does not consume the press, which continues to the watched
    // object.
    if (event->type() == QEvent::MouseButtonPress) more_info(watched);
    return QDialog::eventFilter(watched, event);
}

void striplog_designer_form::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1) return HelpBtnClick();
    QDialog::keyPressEvent(event);
}

// Not a template, so the header's run_striplog_designer can call it without needing the
// declaration of run_modal_form.
int run_designer_modally(striplog_designer_form& form) { return run_modal_form(form); }
