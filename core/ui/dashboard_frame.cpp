#include "core/ui/dashboard_frame.h"

#include <QTextBrowser>
#include <QVBoxLayout>

TDashBoardFrame::TDashBoardFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* page = new QTextBrowser(this);
    page->setObjectName("DashboardBrowser");
    layout->addWidget(page);
}

void TDashBoardFrame::Load()
{
    // The dashboard's page is loaded once its content exists.
}
