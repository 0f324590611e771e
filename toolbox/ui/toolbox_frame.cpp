#include "toolbox/ui/toolbox_frame.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QTreeWidget>

TToolBoxFrame::TToolBoxFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("ToolTree");
    tree_->setHeaderHidden(true);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(new QWidget(pages_));  // the blank page
    layout->addWidget(tree_, 1);
    layout->addWidget(pages_, 3);
}

void TToolBoxFrame::BuildTree()
{
    // The calculators add their entries as they are built.
    tree_->clear();
    pages_->setCurrentIndex(0);
}
