#include "boreholemanager/ui/borehole_manager_frame.h"

#include <QGroupBox>
#include <QVBoxLayout>

TBM::TBM(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    group_ = new QGroupBox(this);
    group_->setObjectName("BoreholeGroup");
    layout->addWidget(group_);
    dsBoreholeStateChange();
}

void TBM::FormCloseQuery(bool& can_close)
{
    // No table is edited in place yet, so there is nothing to save; the
    // query never sets can_close to true.
    (void)can_close;
}

void TBM::dsBoreholeStateChange()
{
    const int count = 0;  // the borehole list arrives with the project database
    group_->setTitle(QString::asprintf("Borehole Data Manager (%d borehole%s)", count, count == 1 ? "" : "s"));
}
