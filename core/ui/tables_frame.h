#pragma once
#include <QWidget>

// The tables page of the main window: the reference tables of the
// program in their groups.
class TTablesFrame : public QWidget {
    Q_OBJECT
public:
    explicit TTablesFrame(QWidget* parent);
    void Load();
};
