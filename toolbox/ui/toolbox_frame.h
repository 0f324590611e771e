#pragma once
// The toolbox frame: the tree of calculators, the page of the chosen one
// and its help pane.
#include <QWidget>
#include <map>
#include <string>

#include "core/ui/hosted_frames.h"

class QLabel;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAssistFrame;

// Shown once when the toolbox is made and the unit conversion table is
// missing; the converters stay empty.
void report_missing_conversion_table();

class TToolBoxFrame : public QWidget, public toolbox_frame_host {
public:
    explicit TToolBoxFrame(QWidget* parent);

    QWidget* widget() override { return this; }
    // Fills the tree (collapsed, the first node at the top) and shows the
    // blank page.
    void BuildTree() override;
    void TreeClick();
    void ExpandButtonClick();
    void CollapseButtonClick();
    void FrameResize();

    QTreeWidget* tree() const { return tree_; }
    QStackedWidget* pages() const { return pages_; }
    QWidget* help_panel() const { return help_panel_; }
    TAssistFrame* assist() const { return assist_; }
    // The page of that name ("BlankPage", "AppDipPage", ...), or null.
    QWidget* page(const std::string& name) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTreeWidget* tree_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QWidget* help_panel_ = nullptr;
    // The tree and the pages, left of the help panel.
    QWidget* left_side_ = nullptr;
    TAssistFrame* assist_ = nullptr;
    std::map<std::string, QWidget*> pages_by_name_;
};
