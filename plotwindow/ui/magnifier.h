#pragma once
// The magnifier of a plot window: a small framed child window over the
// plot image that shows, enlarged (or at 0.5X reduced), the part of the
// image that lies under it. Dragging it anywhere moves it; its context
// menu chooses 0.5X, 2X, 3X or 4X. A close request hides it, so its plot
// window can show it again.
#include <QWidget>

class QActionGroup;
class QImage;

class TMagFrm : public QWidget {
public:
    // source: the plot window's image buffer, read at every paint.
    TMagFrm(QWidget* parent, const QImage* source);

    double magnification() const { return magnification_; }
    void ChangeMag(double factor);
    // The enlarged picture as painted (for tests and the paint event).
    QImage magnified_picture() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void moveEvent(QMoveEvent*) override;
    void contextMenuEvent(QContextMenuEvent*) override;
    void closeEvent(QCloseEvent*) override;

private:
    const QImage* source_;
    double magnification_ = 2.0;
    QActionGroup* factors_ = nullptr;
    bool dragging_ = false;
    QPoint drag_offset_;
};
