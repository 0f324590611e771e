#pragma once
#include <QWidget>

// The dashboard page of the main window.
class TDashBoardFrame : public QWidget {
    Q_OBJECT
public:
    explicit TDashBoardFrame(QWidget* parent);
    void Load();
};
