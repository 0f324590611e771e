#pragma once
// The toolbox frame: the tree of calculators and its pages.
#include <QWidget>

#include "core/ui/hosted_frames.h"

class QStackedWidget;
class QTreeWidget;

class TToolBoxFrame : public QWidget, public toolbox_frame_host {
    Q_OBJECT
public:
    explicit TToolBoxFrame(QWidget* parent);

    QWidget* widget() override { return this; }
    // Fills the tree and shows the blank page.
    void BuildTree() override;

private:
    QTreeWidget* tree_ = nullptr;
    QStackedWidget* pages_ = nullptr;
};
