/*
 * Shows a scaled copy of the part of an image that lies under a movable child widget. Each paint
 * cuts the piece out of the source afresh, using the widget's position, its size and the current
 * factor, so a change of position or factor only has to ask for a repaint. The source is borrowed
 * and must stay valid as long as the widget can paint. Dragging keeps the grabbed point under the
 * mouse.
 */
#include "plotwindow/ui/magnifier.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>

#include "core/raster/raster.h"
#include "plotwindow/plot_view.h"

TMagFrm::TMagFrm(QWidget* parent, const QImage* source) : QWidget(parent), source_(source)
{
    setObjectName("TMagFrm");
    resize(300, 300);
    setCursor(Qt::SizeAllCursor);
    setAutoFillBackground(false);
    // The sizing frame: a grip at the lower right corner.
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QSizeGrip(this), 0, 0, Qt::AlignBottom | Qt::AlignRight);
    factors_ = new QActionGroup(this);
    const std::pair<const char*, double> items[] = {{"0.5X", 0.5}, {"2X", 2}, {"3X", 3}, {"4X", 4}};
    const char* names[] = {"MagHalfmnu", "Mag2mnu", "Mag3mnu", "Mag4mnu"};
    int i = 0;
    for (const auto& [caption, factor] : items) {
        QAction* a = factors_->addAction(caption);
        a->setObjectName(names[i++]);
        a->setCheckable(true);
        // The checked entry has to match the initial magnification_ of 2.0.
        a->setChecked(factor == 2.0);
        // C++17 does not let a lambda capture a structured binding, so the factor is copied into a
        // plain variable.
        const double f = factor;
        connect(a, &QAction::triggered, this, [this, f] { ChangeMag(f); });
    }
    hide();
}

void TMagFrm::ChangeMag(double factor)
{
    magnification_ = factor;
    for (QAction* a : factors_->actions())
        a->setChecked(a->text() == (factor == 0.5 ? "0.5X" : QString::number(factor) + "X"));
    update();
}

QImage TMagFrm::magnified_picture() const
{
    if (!source_ || source_->isNull() || width() <= 0 || height() <= 0) return {};
    const magnifier_rect r = magnifier_source(x(), y(), width(), height(), magnification_);
    QImage part(r.right - r.left, r.bottom - r.top, QImage::Format_ARGB32);
    if (part.isNull()) return {};
    // Where the rectangle reaches past the edge of the source nothing is drawn, and this white
    // remains.
    part.fill(Qt::white);
    {
        // The inner block ends the painter before the image is read for resizing.
        QPainter p(&part);
        p.drawImage(QPoint(0, 0), *source_, QRect(r.left, r.top, part.width(), part.height()));
    }
    try {
        return resize_bitmap(part, width(), height(), sf_mitchell);
    } catch (const std::exception&) {
        // When the filtered resize throws, Qt's plain scaling gives a picture of the same size.
        return part.scaled(width(), height());
    }
}

void TMagFrm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage picture = magnified_picture();
    if (picture.isNull()) p.fillRect(rect(), Qt::white);
    else p.drawImage(QPoint(0, 0), picture);
    p.setPen(QPen(Qt::darkGray, 1));
    // A pen one pixel wide draws a rectangle one pixel larger than its size, so 299 covers the
    // pixels 0..299 of a width of 300.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TMagFrm::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
    dragging_ = true;
    drag_offset_ = e->position().toPoint();
}

void TMagFrm::mouseMoveEvent(QMouseEvent* e)
{
    // With the magnifier at (100, 50) and grabbed at (10, 20), a mouse now at (15, 20) inside it
    // is (115, 70) in the parent; less the offset, the new corner is (105, 50).
    if (dragging_) move(mapToParent(e->position().toPoint()) - drag_offset_);
}

void TMagFrm::mouseReleaseEvent(QMouseEvent*) { dragging_ = false; }

// The picture depends on the position, so a move alone makes it out of date.
void TMagFrm::moveEvent(QMoveEvent*) { update(); }

void TMagFrm::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    menu.addActions(factors_->actions());
    menu.exec(e->globalPos());
}

void TMagFrm::closeEvent(QCloseEvent* e)
{
    // Ignoring the event keeps the widget from being closed; it is only hidden.
    e->ignore();
    hide();
}
