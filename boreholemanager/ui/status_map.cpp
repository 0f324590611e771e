/*
 * Plots the enabled boreholes on a small bitmap and translates mouse positions over it back to map
 * coordinates. The constructor lays out the form and takes the extent, PlotButtonClick scales each
 * location into the bitmap, and eventFilter passes mouse moves to BoreMapImageMouseMove, which
 * does the reverse. Both directions use the same minima, width_ and height_, so a change to one
 * scale must be made in the other.
 */
#include "boreholemanager/ui/status_map.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/number_text.h"
#include "widgets/editor_platform.h"

TBoreholeStatusMapForm::TBoreholeStatusMapForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("BoreholeStatusMapForm");
    setWindowTitle("BoreholeStatusMapForm");
    auto* outer = new QHBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::Box);
    auto* panel_layout = new QVBoxLayout(panel);
    panel_layout->setContentsMargins(1, 1, 1, 1);
    BoreMapImage = new QLabel(panel);
    BoreMapImage->setObjectName("BoreMapImage");
    BoreMapImage->setFixedSize(177, 185);
    BoreMapImage->setScaledContents(true);
    // Without tracking, Qt sends mouse moves only while a button is held, and the hint would not
    // follow a bare pointer.
    BoreMapImage->setMouseTracking(true);
    BoreMapImage->installEventFilter(this);
    QPixmap blank(177, 185);
    blank.fill(Qt::white);
    BoreMapImage->setPixmap(blank);
    panel_layout->addWidget(BoreMapImage);
    outer->addWidget(panel);
    auto* side = new QVBoxLayout();
    PlotButton = new QPushButton("Plot Boreholes", this);
    PlotButton->setObjectName("PlotButton");
    side->addWidget(PlotButton);
    auto* note = new QLabel("The enabled boreholes within the project dimensions.", this);
    note->setWordWrap(true);
    side->addWidget(note);
    side->addStretch();
    outer->addLayout(side);
    connect(PlotButton, &QPushButton::clicked, this, [this] { PlotButtonClick(); });
    // Without a project the extent stays 0 to 100 on both axes.
    if (project_data) {
        x_min_ = project_data->Xmin;
        x_max_ = project_data->Xmax;
        y_min_ = project_data->Ymin;
        y_max_ = project_data->Ymax;
    }
    width_ = x_max_ - x_min_;
    height_ = y_max_ - y_min_;
}

void TBoreholeStatusMapForm::PlotButtonClick()
{
    // A project without width or height has no map scale.
    if (!dm || !dm->qLocation.active() || width_ == 0 || height_ == 0) return;
    QPixmap image = BoreMapImage->pixmap();
    const int w = image.width(), h = image.height();
    QPainter p(&image);
    p.setPen(Qt::red);
    p.setBrush(Qt::red);
    db_record_set& list = dm->qLocation;
    for (list.first(); !list.eof(); list.next()) {
        // A null Enabled counts as enabled; only an explicit false skips the borehole.
        if (!list.field("Enabled").is_null() && !list.field("Enabled").as_boolean()) continue;
        // With the extent 0 to 100 and a 177 by 185 bitmap, Easting 50 gives 88.5, rounded to 89,
        // and Northing 25 gives 46.25, rounded to 46. Image rows grow downwards, so the dot is
        // centred on row 185 - 46 = 139.
        const long x = std::lround((list.field("Easting").as_real() - x_min_) / width_ * w);
        const long y = std::lround((list.field("Northing").as_real() - y_min_) / height_ * h);
        p.drawEllipse(QRect(QPoint(int(x - 2), int(h - y - 2)), QPoint(int(x + 2), int(h - y + 2))));
    }
    p.end();
    BoreMapImage->setPixmap(image);
}

void TBoreholeStatusMapForm::BoreMapImageMouseMove(int x, int y)
{
    const double w = BoreMapImage->width(), h = BoreMapImage->height();
    BoreMapImage->setToolTip(QString::fromStdString("X=" + format_real(6, x / w * width_ + x_min_) +
                                                    " Y=" + format_real(6, (h - y) / h * height_ + y_min_)));
}

bool TBoreholeStatusMapForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BoreMapImage && event->type() == QEvent::MouseMove) {
        const QPointF at = static_cast<QMouseEvent*>(event)->position();
        BoreMapImageMouseMove(static_cast<int>(at.x()), static_cast<int>(at.y()));
    }
    // The move is only observed; the base class still decides whether the event goes on to the
    // label.
    return QDialog::eventFilter(watched, event);
}

void show_borehole_status_map()
{
    TBoreholeStatusMapForm form;
    run_modal_form(form);
}
