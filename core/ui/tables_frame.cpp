#include "core/ui/tables_frame.h"

#include <QTreeWidget>
#include <QVBoxLayout>

TTablesFrame::TTablesFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* tree = new QTreeWidget(this);
    tree->setObjectName("TablesTree");
    tree->setHeaderHidden(true);
    layout->addWidget(tree);
}

void TTablesFrame::Load()
{
    // The groups of reference tables are filled in as their editors land.
}
