#include "commands/ui/tree_form.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/ui/shell_open.h"
#include "core/ui/ui_platform.h"
#include "platform/safe_file_write.h"
#include "core/ui/widget_helpers.h"

namespace {
value_box_painters g_painters;
std::function<std::vector<std::string>()> g_utilities_titles;

constexpr int item_index_role = Qt::UserRole + 1;

QColor windows_colour(int32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

bool is_radio(MenuItemKind k) { return k == MenuItemKind::BCHOICE || k == MenuItemKind::CHOICE; }
// Items whose node carries a check box or a radio button.
bool has_mark(MenuItemKind k) { return k == MenuItemKind::BOOLEAN || is_radio(k); }

// Kinds whose value the tree draws itself (no framed box).
bool tree_draws_alone(MenuItemKind k)
{
    switch (k) {
    case MenuItemKind::HELP:
    case MenuItemKind::BLANK:
    case MenuItemKind::BOOLEAN:
    case MenuItemKind::BCHOICE:
    case MenuItemKind::CHOICE:
    case MenuItemKind::FONT2D:
    case MenuItemKind::FONT3D:
    case MenuItemKind::SPECIAL: return true;
    default: return false;
    }
}

// Draws the value part of a node in a framed box behind its caption part:
// a colour swatch, a line, pattern or symbol sample, or the value's text.
class value_box_delegate : public QStyledItemDelegate {
public:
    value_box_delegate(options_model& model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int i = index.data(item_index_role).toInt();
        const MenuItemRecord& item = model_.items().at(static_cast<size_t>(i));
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        if (is_radio(item.kind)) {
            // A radio button in place of the check box.
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            const int size = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &opt, opt.widget);
            QStyleOptionButton radio;
            radio.rect = QRect(opt.rect.left() + 2, opt.rect.center().y() - size / 2, size, size);
            radio.state = (item.checked ? QStyle::State_On : QStyle::State_Off) | QStyle::State_Enabled;
            style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, opt.widget);
            opt.rect.setLeft(opt.rect.left() + size + 6);
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        if (tree_draws_alone(item.kind)) {
            style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
            return;
        }
        std::string caption_part, value_part;
        options_model::split_node_text(opt.text.toStdString(), caption_part, value_part);
        const QString shown_value = value_part.empty() ? QString("- blank -") : QString::fromStdString(value_part);
        opt.text = QString::fromStdString(caption_part);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QRect text_rect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        const QFontMetrics fm(opt.font);
        const int left = text_rect.left() + fm.horizontalAdvance(opt.text) + 2;
        const QRect box(left, text_rect.top() + 1, fm.horizontalAdvance(shown_value) + 4, text_rect.height() - 2);
        painter->save();
        painter->setPen(Qt::black);
        painter->drawRect(box.adjusted(-1, -1, 0, 0));
        const QRect inner = box.adjusted(0, 0, -1, -1);
        switch (item.kind) {
        case MenuItemKind::COLOR: painter->fillRect(inner, windows_colour(item.colour)); break;
        case MenuItemKind::LTYPE: {
            painter->fillRect(inner, opt.palette.base());
            TLineTypeRec lt;
            parse_line_type(item.text_value, lt);
            if (g_painters.line_type) g_painters.line_type(*painter, inner, lt);
            break;
        }
        case MenuItemKind::PATTERN: {
            painter->fillRect(inner, windows_colour(item.pattern_background));
            TPatternFillRec p;
            p.number = item.integer_value;
            p.density = item.real_value;
            p.background = item.pattern_background;
            p.foreground = item.pattern_foreground;
            p.thickness = item.choice_number;
            if (g_painters.pattern) g_painters.pattern(*painter, inner, p);
            break;
        }
        case MenuItemKind::SYMBOL:
            painter->fillRect(inner, opt.palette.base());
            if (g_painters.symbol) g_painters.symbol(*painter, inner, item.choice_number, item.current_value);
            break;
        default:
            painter->fillRect(inner, opt.palette.base());
            painter->drawText(inner.adjusted(2, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, shown_value);
            break;
        }
        painter->restore();
    }

private:
    options_model& model_;
};
} // namespace

value_box_painters& value_box_painter_hooks() { return g_painters; }

void set_utilities_title_row_source(std::function<std::vector<std::string>()> source)
{
    g_utilities_titles = std::move(source);
}

TTreeForm::TTreeForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("TreeForm");
    auto* outer = new QHBoxLayout(this);
    auto* splitter = new QSplitter(this);
    outer->addWidget(splitter);

    auto* left = new QWidget(splitter);
    left->setObjectName("LeftPanel");
    auto* left_layout = new QVBoxLayout(left);
    tree_ = new QTreeWidget(left);
    tree_->setObjectName("Tree");
    tree_->setHeaderHidden(true);
    tree_->setExpandsOnDoubleClick(true);
    tree_->setItemDelegate(new value_box_delegate(model_, tree_));
    left_layout->addWidget(tree_, 1);
    auto* buttons = new QHBoxLayout;
    expand_button_ = new QPushButton("Expand", left);
    expand_button_->setObjectName("ExpandButton");
    expand_button_->setToolTip("Expand All:  Expand all nodes within currently highlighted \"limb\".");
    auto* collapse = new QPushButton("Collapse", left);
    collapse->setObjectName("CollapseButton");
    collapse->setToolTip("Collapse:  Collapse all nodes within option tree.");
    auto* ok = new QPushButton("O&k", left);
    ok->setObjectName("OkButton");
    ok->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", left);
    cancel->setObjectName("CancelButton");
    auto* help = new QPushButton("&Help", left);
    help->setObjectName("HelpBtn");
    for (QPushButton* b : {expand_button_, collapse, ok, cancel, help}) buttons->addWidget(b);
    left_layout->addLayout(buttons);
    connect(expand_button_, &QPushButton::clicked, this, [this] {
        if (QTreeWidgetItem* n = tree_->currentItem()) {
            n->setExpanded(true);
            std::function<void(QTreeWidgetItem*)> open_all = [&](QTreeWidgetItem* x) {
                x->setExpanded(true);
                for (int c = 0; c < x->childCount(); ++c) open_all(x->child(c));
            };
            open_all(n);
        }
    });
    connect(collapse, &QPushButton::clicked, tree_, &QTreeWidget::collapseAll);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (OkButtonClick()) accept();
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        status_done();
        reject();
    });

    auto* right = new QWidget(splitter);
    auto* right_layout = new QVBoxLayout(right);
    input_panel_ = new QGroupBox(" Input Columns", right);
    input_panel_->setObjectName("InputColumnsPanel");
    output_panel_ = new QGroupBox(" Output Columns", right);
    output_panel_->setObjectName("OutputColumnsPanel");
    right_layout->addWidget(input_panel_);
    right_layout->addWidget(output_panel_);
    right_layout->addStretch(1);
    build_column_side(true);
    build_column_side(false);
    connect(tree_, &QTreeWidget::itemChanged, this, &TTreeForm::on_item_changed);
    status_done();
}

void TTreeForm::build_column_side(bool input)
{
    QWidget* panel = input ? input_panel_ : output_panel_;
    auto* layout = new QVBoxLayout(panel);
    auto* scroll = new QScrollArea(panel);
    scroll->setWidgetResizable(true);
    auto* holder = new QWidget(scroll);
    auto* boxes_layout = new QVBoxLayout(holder);
    auto& boxes = input ? input_boxes_ : output_boxes_;
    auto& lists = input ? input_lists_ : output_lists_;
    for (int n = 1; n <= menu_column_box_limit; ++n) {
        const QString number = QString::asprintf("%02d", n);
        auto* box = new QGroupBox(holder);
        box->setObjectName((input ? "InputBox" : "OutputBox") + number);
        auto* box_layout = new QVBoxLayout(box);
        auto* list = new QComboBox(box);
        list->setObjectName((input ? "InputCol" : "OutputCol") + number);
        box_layout->addWidget(list);
        boxes_layout->addWidget(box);
        box->hide();
        boxes.push_back(box);
        lists.push_back(list);
        connect(list, &QComboBox::currentIndexChanged, this, [box, list] {
            list->setToolTip(box->title() + " Column = " + list->currentText());
        });
    }
    boxes_layout->addStretch(1);
    scroll->setWidget(holder);
    layout->addWidget(scroll);
    panel->hide();
}

QTreeWidgetItem* TTreeForm::node(int i) const
{
    return i >= 0 && i < static_cast<int>(nodes_.size()) ? nodes_[static_cast<size_t>(i)] : nullptr;
}

QComboBox* TTreeForm::input_column(int n) const { return input_lists_.at(static_cast<size_t>(n - 1)); }
QComboBox* TTreeForm::output_column(int n) const { return output_lists_.at(static_cast<size_t>(n - 1)); }

bool TTreeForm::LoadMenu() { return LoadMenu(load_menu_definition(menu_name_)); }

bool TTreeForm::LoadMenu(const menu_definition& definition)
{
    building_ = true;
    for (QGroupBox* b : input_boxes_) b->hide();
    for (QGroupBox* b : output_boxes_) b->hide();
    input_panel_->hide();
    output_panel_->hide();
    tree_->clear();
    nodes_.clear();
    const bool complete = model_.load(definition, title_row_);
    setWindowTitle(QString::fromStdString(model_.window_caption()));

    const auto& items = model_.items();
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemRecord& item = items[i];
        QTreeWidgetItem* n = item.parent >= 0 ? new QTreeWidgetItem(nodes_[static_cast<size_t>(item.parent)])
                                              : new QTreeWidgetItem(tree_);
        n->setData(0, item_index_role, static_cast<int>(i));
        if (has_mark(item.kind)) n->setCheckState(0, item.checked ? Qt::Checked : Qt::Unchecked);
        else n->setFlags(n->flags() & ~Qt::ItemIsUserCheckable);
        nodes_.push_back(n);
    }
    auto fill_side = [this](std::vector<column_box_state>& states, std::vector<QGroupBox*>& boxes,
                            std::vector<QComboBox*>& lists, QWidget* panel) {
        for (size_t b = 0; b < states.size() && b < boxes.size(); ++b) {
            boxes[b]->setTitle(QString::fromStdString(states[b].box.caption));
            fill_column_combo(lists[b], states[b].column, title_row_);
            lists[b]->setToolTip(boxes[b]->title() + " Column = " + lists[b]->currentText());
            boxes[b]->show();
            panel->show();
        }
    };
    fill_side(model_.input_boxes(), input_boxes_, input_lists_, input_panel_);
    fill_side(model_.output_boxes(), output_boxes_, output_lists_, output_panel_);
    if (complete) expand_button_->setToolTip(QString::fromStdString(model_.expand_hint()));
    refresh_nodes();
    building_ = false;
    return complete;
}

void TTreeForm::refresh_nodes()
{
    const bool was_building = building_;
    building_ = true;
    const auto& items = model_.items();
    for (size_t i = 0; i < nodes_.size(); ++i) {
        nodes_[i]->setText(0, QString::fromStdString(model_.node_text(static_cast<int>(i))));
        if (has_mark(items[i].kind)) nodes_[i]->setCheckState(0, items[i].checked ? Qt::Checked : Qt::Unchecked);
    }
    building_ = was_building;
}

void TTreeForm::on_item_changed(QTreeWidgetItem* n, int)
{
    if (building_) return;
    const int i = n->data(0, item_index_role).toInt();
    MenuItemRecord& item = model_.items().at(static_cast<size_t>(i));
    const bool checked = n->checkState(0) == Qt::Checked;
    if (is_radio(item.kind) && checked) {
        model_.check_radio(i);
        refresh_nodes();
        tree_->setCurrentItem(n);
    } else if (is_radio(item.kind)) {
        // A radio button is unchecked only by checking another one.
        refresh_nodes();
    } else {
        item.checked = checked;
    }
}

void TTreeForm::FormShow()
{
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    if (read_setting_boolean("GENERAL", "SUBMENUS_FULLSCREEN"))
        setGeometry(area.left() + 10, area.top() + 20, area.width() - 20, area.height() - 42);
    else
        setGeometry(area.left() + (area.width() - 640) / 2, area.top() + (area.height() - 480) / 2, 640, 480);
    refresh_nodes();
    const auto& items = model_.items();
    for (size_t i = 0; i < nodes_.size(); ++i) nodes_[i]->setExpanded(items[i].expanded);
    tree_->setFocus();
    if (tree_->topLevelItemCount() > 0) tree_->setCurrentItem(tree_->topLevelItem(0));
}

bool TTreeForm::OkButtonClick()
{
    // The column lists' selections are the boxes' values (no selection: 0).
    for (size_t b = 0; b < model_.input_boxes().size(); ++b)
        model_.input_boxes()[b].column = input_lists_[b]->currentIndex() + 1;
    for (size_t b = 0; b < model_.output_boxes().size(); ++b)
        model_.output_boxes()[b].column = output_lists_[b]->currentIndex() + 1;
    int failing = -1;
    std::string message;
    if (!model_.check_file_items(failing, message)) {
        message_box(dialog_kind::custom, message);
        if (QTreeWidgetItem* n = node(failing)) tree_->setCurrentItem(n);
        return false;
    }
    model_.write_values();
    save_settings();
    if (read_setting_boolean("GENERAL", "MENU_SUMMARY")) WriteMenuSummary();
    return true;
}

void TTreeForm::WriteMenuSummary()
{
    const bool variables = read_setting_boolean("GENERAL", "MENU_SUMMARY_VARIABLES");
    const bool kcl = read_setting_boolean("GENERAL", "MENU_SUMMARY_KCL_FORMAT");
    const std::string file = project_folder() + "/MenuSummary.txt";
    const std::string failure = write_file_safely(file, model_.menu_summary_text(kcl, variables));
    if (!failure.empty()) {
        message_box(dialog_kind::error, "Cannot create file \"" + file + "\". " + failure);
        return;
    }
    if (display_is_visible() && !batch_mode) open_with_shell(file);
}

void TTreeForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

bool show_menu_options_for_grid(const std::string& menu_name, const std::vector<std::string>& title_row)
{
    TTreeForm form(QApplication::activeWindow());
    form.set_grid_titles(title_row);
    form.set_menu_name(menu_name);
    form.LoadMenu();
    // Where nobody can answer the dialog it is confirmed as it stands.
    if (batch_mode || !display_is_visible()) {
        status_message("Options of " + menu_name + " confirmed unattended.");
        return form.OkButtonClick();
    }
    return form.exec() == QDialog::Accepted;
}

bool show_menu_options(const std::string& menu_name)
{
    return show_menu_options_for_grid(menu_name, g_utilities_titles ? g_utilities_titles() : std::vector<std::string>{});
}
