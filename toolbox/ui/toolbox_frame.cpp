/*
 * Builds the toolbox window: a tree of calculators on the left, a stack of pages in the middle and
 * a help pane on the right. The constructor makes the pages up front from the catalogue and files
 * them by name. It leaves the tree empty, so BuildTree has to run before there is anything to
 * click. A click leads from the item's caption to its catalogue entry, which names both the page
 * to raise and the help topic to show. The help pane is not part of the splitter; its width is
 * worked out again at each resize.
 */
#include "toolbox/ui/toolbox_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSplitter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>
#include <functional>

#include "core/error_report.h"
#include "plotwindow/ui/assist_frame.h"
#include "toolbox/toolbox_catalogue.h"
#include "toolbox/ui/calculator_frames.h"
#include "toolbox/ui/conversion_frames.h"
#include "toolbox/ui/coordinate_frames.h"
#include "toolbox/ui/finance_frames.h"
#include "toolbox/ui/geo_time_frame.h"
#include "toolbox/ui/geometry_frames.h"
#include "toolbox/ui/igneous_frames.h"
#include "toolbox/ui/periodic_table_frame.h"
#include "toolbox/unit_conversions.h"

namespace {
// Qt keeps the item roles below UserRole for itself, so the catalogue's image number is stored
// above that limit.
constexpr int image_role = Qt::UserRole + 1;

// The tree's pictures: a numbered disc in a colour of its own per index.
QIcon toolbox_image(int index)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before the disc is drawn; the corners
    // outside the disc stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // 47 and 360 share no factor, so hues repeat only after 360 indexes. Index 7 gives hue 329 and
    // index 8 wraps from 376 to 16. The index must not be negative, or the hue would leave its
    // range.
    p.setBrush(QColor::fromHsv((index * 47) % 360, 160, 220));
    p.setPen(Qt::darkGray);
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(Qt::black);
    QFont f;
    f.setPixelSize(8);
    p.setFont(f);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(index));
    return QIcon(pixmap);
}

using frame_maker = std::function<QWidget*(QWidget*)>;
// Hides the concrete widget class behind one function type, so a single map can hold the makers of
// them all. T needs a constructor taking the parent widget, and that parent owns the new frame.
template <class T>
frame_maker make() { return [](QWidget* parent) -> QWidget* { return new T(parent); }; }

// The map is built on the first call and shared by later ones. Its keys must match the catalogue's
// frame names letter for letter; an entry whose frame is not found here gets a page with a plain
// notice instead. A new calculator therefore needs a line here as well as a catalogue entry.
const std::map<std::string, frame_maker>& built_frames()
{
    static const std::map<std::string, frame_maker> frames = {
        {"TTwoPtsFrame", make<TTwoPtsFrame>()},
        {"TThreePtsFrame", make<TThreePtsFrame>()},
        {"TAppDipFrame", make<TAppDipFrame>()},
        {"THeightEstimatorFrame", make<THeightEstimatorFrame>()},
        {"TMapThk1Frame", make<TMapThk1Frame>()},
        {"TMapThk2Frame", make<TMapThk2Frame>()},
        {"TPolar2XyzFrame", make<TPolar2XyzFrame>()},
        {"TTrueDipFrame", make<TTrueDipFrame>()},
        {"TDThickFrame", make<TDThickFrame>()},
        {"TVertExagFrame", make<TVertExagFrame>()},
        {"TAngleCalcFrame", make<TAngleCalcFrame>()},
        {"TAngularVelocityFrame", make<TAngularVelocityFrame>()},
        {"TAreaCalcFrame", make<TAreaCalcFrame>()},
        {"TDensityCalcFrame", make<TDensityCalcFrame>()},
        {"TEnergyCalcFrame", make<TEnergyCalcFrame>()},
        {"TFlowCalcFrame", make<TFlowCalcFrame>()},
        {"TForceCalcFrame", make<TForceCalcFrame>()},
        {"TLengthCalcFrame", make<TLengthCalcFrame>()},
        {"TMassCalcFrame", make<TMassCalcFrame>()},
        {"TPowerCalcFrame", make<TPowerCalcFrame>()},
        {"TPressureCalcFrame", make<TPressureCalcFrame>()},
        {"TTimeCalcFrame", make<TTimeCalcFrame>()},
        {"TVelocityCalcFrame", make<TVelocityCalcFrame>()},
        {"TVolumeCalcFrame", make<TVolumeCalcFrame>()},
        {"TUTM2LonLatFrame", make<TUTM2LonLatFrame>()},
        {"TLonLat2UtmFrame", make<TLonLat2UtmFrame>()},
        {"TLonLatCalcFrame", make<TLonLatCalcFrame>()},
        {"TBearingCalcFrame", make<TBearingCalcFrame>()},
        {"TTemperatureCalcFrame", make<TTemperatureCalcFrame>()},
        {"TRGB2WindowsForm", make<TRGB2WindowsForm>()},
        {"TColorNumberForm", make<TColorNumberForm>()},
        {"TBoxCubeCalcFrame", make<TBoxCubeCalcFrame>()},
        {"TCircleCalcFrame", make<TCircleCalcFrame>()},
        {"TConeCalcFrame", make<TConeCalcFrame>()},
        {"TCylinderCalcFrame", make<TCylinderCalcFrame>()},
        {"TEllipseCalcFrame", make<TEllipseCalcFrame>()},
        {"TPolygonCalcFrame", make<TPolygonCalcFrame>()},
        {"TPyramidCalcFrame", make<TPyramidCalcFrame>()},
        {"TRectangleCalcFrame", make<TRectangleCalcFrame>()},
        {"TSphereCalcFrame", make<TSphereCalcFrame>()},
        {"TToroidCalcFrame", make<TToroidCalcFrame>()},
        {"TLoanFrame", make<TLoanFrame>()},
        {"TFrame1", make<TFrame1>()},
        {"TBreakevenFrame", make<TBreakevenFrame>()},
        {"TIgneousIDForm", make<TIgneousIDForm>()},
        {"TGeoTimerForm", make<TGeoTimerForm>()},
        {"TPeriodicTableFrame", make<TPeriodicTableFrame>()},
    };
    return frames;
}
}  // namespace

// Reads the whole table just to learn whether it can be read; the text itself is dropped.
void report_missing_conversion_table()
{
    const auto table = read_unit_conversion_table();
    if (table.error) show_error_screen(0, table.error.text);
}

TToolBoxFrame::TToolBoxFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName("ToolBox");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* left_splitter = new QSplitter(Qt::Horizontal, this);
    // FrameResize asks this widget for its least width, so it must cover both the tree and the
    // pages.
    left_side_ = left_splitter;
    left_splitter->setObjectName("LeftSplitter");

    auto* left = new QWidget(left_splitter);
    left->setObjectName("LeftPanel");
    auto* left_layout = new QVBoxLayout(left);
    left_layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new QTreeWidget(left);
    tree_->setObjectName("Tree");
    tree_->setHeaderHidden(true);
    left_layout->addWidget(tree_, 1);
    auto* buttons = new QWidget(left);
    buttons->setObjectName("ButtonPanel");
    auto* buttons_layout = new QHBoxLayout(buttons);
    auto* expand = new QToolButton(buttons);
    expand->setObjectName("ExpandButton");
    expand->setText("+");
    expand->setToolTip("Show all menu sub-options.");
    auto* collapse = new QToolButton(buttons);
    collapse->setObjectName("CollapseButton");
    collapse->setText("-");
    collapse->setToolTip("Collapse menu tree into main groups.");
    buttons_layout->addWidget(expand);
    buttons_layout->addWidget(collapse);
    buttons_layout->addStretch(1);
    left_layout->addWidget(buttons);
    connect(expand, &QToolButton::clicked, this, [this] { ExpandButtonClick(); });
    connect(collapse, &QToolButton::clicked, this, [this] { CollapseButtonClick(); });
    // The lambda drops the signal's item and column; TreeClick takes the tree's current item
    // instead.
    connect(tree_, &QTreeWidget::itemClicked, this, [this] { TreeClick(); });

    auto* center = new QWidget(left_splitter);
    center->setObjectName("CenterPanel");
    auto* center_layout = new QVBoxLayout(center);
    center_layout->setContentsMargins(0, 0, 0, 0);
    // The pages scroll rather than ask for the widest calculator's width:
    // a stack is as wide as its widest page, and that width would widen
    // the main window for every mode.
    auto* page_scroll = new QScrollArea(center);
    page_scroll->setObjectName("PageScroll");
    // Lets the stack fill the visible area when there is room; scroll bars appear only when a page
    // needs more than that.
    page_scroll->setWidgetResizable(true);
    page_scroll->setFrameShape(QFrame::NoFrame);
    pages_ = new QStackedWidget(page_scroll);
    pages_->setObjectName("PageControl");
    page_scroll->setWidget(pages_);
    center_layout->addWidget(page_scroll);
    left->setMinimumWidth(190);
    // The indexes follow the order in which the two panels were created as children of the
    // splitter: 0 is the tree, 1 the pages. Extra width goes mostly to the pages.
    left_splitter->setStretchFactor(0, 1);
    left_splitter->setStretchFactor(1, 3);

    // Added first, this page is the one the stack shows until another is chosen.
    auto* blank = new QWidget(pages_);
    blank->setObjectName("BlankPage");
    auto* blank_layout = new QVBoxLayout(blank);
    blank_layout->addWidget(new QLabel("Click on a sub-item within the menu outline to the left.", blank));
    blank_layout->addStretch(1);
    pages_->addWidget(blank);
    pages_by_name_["BlankPage"] = blank;

    // One page per calculator, each holding its frame, made now: the
    // converters read their table here, once.
    for (const toolbox_entry& e : toolbox_catalogue()) {
        // Entries without a calculator point at the blank page, which already exists; making it
        // again would replace the one filed under that name.
        if (std::string(e.page) == "BlankPage") continue;
        auto* page = new QWidget(pages_);
        page->setObjectName(e.page);
        auto* page_layout = new QVBoxLayout(page);
        const auto maker = built_frames().find(e.frame);
        if (maker != built_frames().end()) {
            QWidget* frame = maker->second(page);
            frame->setObjectName(e.frame);
            page_layout->addWidget(frame);
        } else {
            // The entry keeps a page of its own even without a frame, so a click on it still
            // changes the page and the help topic.
            page_layout->addWidget(
                new QLabel(QString("The %1 calculator is not available in this build.").arg(e.caption), page));
            page_layout->addStretch(1);
        }
        pages_->addWidget(page);
        pages_by_name_[e.page] = page;
    }

    // A child of the frame rather than of the splitter, so the user cannot drag its edge and
    // FrameResize alone decides its width.
    help_panel_ = new QWidget(this);
    help_panel_->setObjectName("HelpPanel");
    auto* help_layout = new QVBoxLayout(help_panel_);
    help_layout->setContentsMargins(0, 0, 0, 0);
    assist_ = new TAssistFrame(help_panel_);
    help_layout->addWidget(assist_);

    layout->addWidget(left_splitter, 1);
    layout->addWidget(help_panel_);
    report_missing_conversion_table();
}

// Searches with find, so that an unknown name gives null and adds no empty entry to the map.
// Callers have to test the result.
QWidget* TToolBoxFrame::page(const std::string& name) const
{
    const auto it = pages_by_name_.find(name);
    return it == pages_by_name_.end() ? nullptr : it->second;
}

// Can be called again, since clear deletes the old items first. The catalogue is a flat list in
// display order: group and item remember the latest node of levels 0 and 1, and each deeper entry
// hangs under them. Levels 0, 1, 2, 2, 1 give one group with two items, the first of which has two
// children.
void TToolBoxFrame::BuildTree()
{
    pages_->setCurrentWidget(page("BlankPage"));
    tree_->clear();
    QTreeWidgetItem* group = nullptr;
    QTreeWidgetItem* item = nullptr;
    for (const toolbox_entry& e : toolbox_catalogue()) {
        QTreeWidgetItem* node = nullptr;
        // Without a group yet, the entry becomes a top node whatever its level, so no node is ever
        // made under a null parent.
        if (e.level == 0 || !group) {
            node = new QTreeWidgetItem(tree_);
            group = node;
            // Forgetting the item keeps a level 2 entry that directly follows a new group from
            // landing under the previous group; it becomes an item of the new one.
            item = nullptr;
        } else if (e.level == 1 || !item) {
            node = new QTreeWidgetItem(group);
            item = node;
        } else {
            node = new QTreeWidgetItem(item);
        }
        node->setText(0, e.caption);
        node->setIcon(0, toolbox_image(e.image));
        node->setData(0, image_role, e.image);
    }
    tree_->collapseAll();
    if (tree_->topLevelItemCount() > 0) tree_->scrollToItem(tree_->topLevelItem(0), QAbstractItemView::PositionAtTop);
}

// Only the caption is used for the lookup, so entries with equal captions cannot be told apart
// here. Group nodes pass through the same path as calculators.
void TToolBoxFrame::TreeClick()
{
    const QTreeWidgetItem* node = tree_->currentItem();
    if (!node) return;
    const toolbox_entry* e = find_toolbox_entry(node->text(0).toStdString());
    if (!e) return;
    // If the page name is unknown the current page stays up, but the help still moves to the
    // topic.
    if (QWidget* p = page(e->page)) pages_->setCurrentWidget(p);
    assist_->ShowTopic(std::string("trevkit.htm#") + e->topic);
}

void TToolBoxFrame::ExpandButtonClick() { tree_->expandAll(); }
void TToolBoxFrame::CollapseButtonClick() { tree_->collapseAll(); }

void TToolBoxFrame::FrameResize()
{
    // A third of the frame, but never so much that the frame's least width
    // grows with it (each widening would widen the next third).
    const int third = static_cast<int>(std::lround(width() * 0.33));
    // The width left once the tree and pages have their minimum. At width 1000 with a minimum of
    // 400, room is 600 and the third, 330, is used; at width 500 the third would be 165 but only
    // 100 is left. Below the minimum room turns negative, hence the floor of 0.
    const int room = width() - (left_side_ ? left_side_->minimumSizeHint().width() : 0);
    help_panel_->setFixedWidth(std::max(0, std::min(third, room)));
}

void TToolBoxFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}
