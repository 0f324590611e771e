#pragma once
// The geological time chart page of the toolbox over toolbox/geo_time.h:
// the outline of the time table, three time bars with the selected unit
// highlighted, its ages and its events.
#include <QWidget>
#include <vector>

#include "toolbox/geo_time.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One time bar: the whole width is the bar, the highlight is drawn over it.
class time_bar_shape : public QWidget {
public:
    explicit time_bar_shape(int bar, QWidget* parent);
    void show_unit(const geo_time_unit* unit);
    bar_highlight highlight() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int bar_;
    const geo_time_unit* unit_ = nullptr;
};

class TGeoTimerForm : public QWidget {
public:
    explicit TGeoTimerForm(QWidget* parent = nullptr);
    // The unit of the item (its line number from 1 is its index).
    void Outline1Click(QTreeWidgetItem* item);
    void ExpandButtonClick();
    void CollapseButtonClick();
    const std::vector<geo_time_unit>& units() const { return units_; }
    // The item of line k (from 1); null outside the table.
    QTreeWidgetItem* item_of_line(int k) const;

    QTreeWidget* Outline1 = nullptr;
    QPushButton* ExpandButton = nullptr;
    QPushButton* CollapseButton = nullptr;
    time_bar_shape* bars[3] = {};
    QGroupBox* GroupBox1 = nullptr;
    QLabel* FromLabel = nullptr;
    QLabel* ToLabel = nullptr;
    QLabel* DurationLabel = nullptr;
    QPlainTextEdit* Memo1 = nullptr;

private:
    std::vector<geo_time_unit> units_;
    std::vector<QTreeWidgetItem*> items_;
};
