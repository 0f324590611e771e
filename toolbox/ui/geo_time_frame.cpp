/*
 * Shows a table of time units as a tree and displays the selected unit in labels, an event memo
 * and three bars. The constructor loads units_ and creates one tree item per unit in the same
 * order, so an index in items_ is also the index in units_. A selection goes from the item through
 * that index to the unit, whose description fills the texts and whose address goes to the bars.
 * The bars keep that address, so units_ must not be changed or reloaded while they show a unit.
 */
#include "toolbox/ui/geo_time_frame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/error_report.h"

namespace {
QString as_text(const std::string& s) { return QString::fromStdString(s); }
// Indexed by the bar number, which must therefore be 0, 1 or 2.
const QColor bar_colours[3] = {QColor(190, 160, 120), QColor(150, 190, 140), QColor(240, 220, 120)};
}  // namespace

time_bar_shape::time_bar_shape(int bar, QWidget* parent) : QWidget(parent), bar_(bar)
{
    setMinimumHeight(14);
    // Gives odd numbers: bars 0, 1 and 2 become Shape1, Shape3 and Shape5.
    setObjectName(QString("Shape%1").arg(2 * bar + 1));
}

// Keeps the pointer without copying the unit, so the unit must outlive its display; null removes
// the highlight.
void time_bar_shape::show_unit(const geo_time_unit* unit)
{
    unit_ = unit;
    update();
}

bar_highlight time_bar_shape::highlight() const
{
    // Worked out from the current width at each call, so the highlight follows a resize without
    // being stored.
    return unit_ ? highlight_on_bar(bar_, *unit_, 0, width()) : bar_highlight{};
}

void time_bar_shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), bar_colours[bar_]);
    p.setPen(Qt::black);
    // A one pixel pen draws the right and bottom edges one pixel past the rectangle's size. At
    // width 100 the unadjusted edge would fall on x = 100, outside the widget; one less puts it on
    // 99.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    const bar_highlight h = highlight();
    // Drawn last so that it covers both the bar colour and the outline.
    if (h.width > 0) p.fillRect(QRect(h.left, 0, h.width, height()), QColor(200, 0, 0));
}

TGeoTimerForm::TGeoTimerForm(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Geological Time Chart", this);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);

    auto* time_line = new QWidget(box);
    time_line->setObjectName("TimeLinePanel");
    auto* time_layout = new QVBoxLayout(time_line);
    for (int b = 0; b < 3; ++b) {
        auto* group = new QGroupBox(time_bars[b].caption, time_line);
        auto* grid = new QGridLayout(group);
        bars[b] = new time_bar_shape(b, group);
        // Covers both grid columns, so the two labels below sit under the ends of the bar.
        grid->addWidget(bars[b], 0, 0, 1, 2);
        grid->addWidget(new QLabel(time_bars[b].left_label, group), 1, 0, Qt::AlignLeft);
        grid->addWidget(new QLabel("Present^", group), 1, 1, Qt::AlignRight);
        time_layout->addWidget(group);
    }
    layout->addWidget(time_line);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    Outline1 = new QTreeWidget(box);
    Outline1->setObjectName("Outline1");
    Outline1->setHeaderHidden(true);
    left->addWidget(Outline1, 1);
    auto* buttons = new QHBoxLayout;
    ExpandButton = new QPushButton("&Expand", box);
    ExpandButton->setObjectName("ExpandButton");
    CollapseButton = new QPushButton("&Collapse", box);
    CollapseButton->setObjectName("CollapseButton");
    buttons->addWidget(ExpandButton);
    buttons->addWidget(CollapseButton);
    left->addLayout(buttons);
    body->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    GroupBox1 = new QGroupBox(box);
    GroupBox1->setObjectName("GroupBox1");
    auto* ages = new QGridLayout(GroupBox1);
    FromLabel = new QLabel(GroupBox1);
    ToLabel = new QLabel(GroupBox1);
    DurationLabel = new QLabel(GroupBox1);
    const std::pair<const char*, QLabel*> rows[] = {{"From:", FromLabel}, {"To:", ToLabel}, {"Duration:", DurationLabel}};
    for (int r = 0; r < 3; ++r) {
        ages->addWidget(new QLabel(rows[r].first, GroupBox1), r, 0);
        ages->addWidget(rows[r].second, r, 1);
    }
    right->addWidget(GroupBox1);
    auto* events = new QGroupBox("Events", box);
    Memo1 = new QPlainTextEdit(events);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText("Double-click on a \nselected time period to \nshow subdivisions.");
    (new QVBoxLayout(events))->addWidget(Memo1);
    right->addWidget(events, 1);
    body->addLayout(right, 1);
    layout->addLayout(body, 1);

    // A failed read is reported but construction goes on, with a tree of whatever units_ then
    // holds.
    if (!read_geo_time_table(units_))
        show_error_screen(0, "The time table Tables/geo_time.txt cannot be read.");
    // Each unit hangs below the nearest earlier unit of a smaller level.
    std::vector<std::pair<int, QTreeWidgetItem*>> parents;
    // The parents stack holds the open ancestors, with levels rising towards its end. For levels
    // 1, 2, 3, 2 the last unit pops the 3 and the first 2, then hangs below the 1. A unit that
    // empties the stack becomes a top item.
    for (const geo_time_unit& unit : units_) {
        while (!parents.empty() && parents.back().first >= unit.level) parents.pop_back();
        auto* item = parents.empty() ? new QTreeWidgetItem(Outline1) : new QTreeWidgetItem(parents.back().second);
        item->setText(0, as_text(unit.name));
        // Added for every unit without exception, which keeps both vectors in step.
        items_.push_back(item);
        parents.emplace_back(unit.level, item);
    }
    // Both signals are needed: keyboard moves send only currentItemChanged, and a click on the
    // item that is already current sends only itemClicked. A click on another item runs the
    // handler twice with the same result.
    connect(Outline1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { Outline1Click(item); });
    connect(Outline1, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { Outline1Click(item); });
    connect(ExpandButton, &QPushButton::clicked, this, [this] { ExpandButtonClick(); });
    connect(CollapseButton, &QPushButton::clicked, this, [this] { CollapseButtonClick(); });
}

QTreeWidgetItem* TGeoTimerForm::item_of_line(int k) const
{
    return k >= 1 && k <= static_cast<int>(items_.size()) ? items_[k - 1] : nullptr;
}

void TGeoTimerForm::Outline1Click(QTreeWidgetItem* item)
{
    const auto found = std::find(items_.begin(), items_.end(), item);
    // Also catches the null that currentItemChanged passes when no item is current; the display
    // then stays as it was.
    if (found == items_.end()) return;
    const geo_time_unit& unit = units_[found - items_.begin()];
    const geo_time_view view = describe_geo_time_unit(unit);
    GroupBox1->setTitle(as_text(view.caption));
    FromLabel->setText(as_text(view.from));
    ToLabel->setText(as_text(view.to));
    DurationLabel->setText(as_text(view.duration));
    for (time_bar_shape* bar : bars) bar->show_unit(&unit);
    Memo1->clear();
    for (const std::string& line : view.events) Memo1->appendPlainText(as_text(line));
}

void TGeoTimerForm::ExpandButtonClick() { Outline1->expandAll(); }
void TGeoTimerForm::CollapseButtonClick() { Outline1->collapseAll(); }
