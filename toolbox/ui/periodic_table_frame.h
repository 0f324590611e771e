#pragma once
// The periodic table page of the toolbox: one button per element in the
// usual arrangement, the two series below, and the properties of the
// element clicked.
#include <QWidget>
#include <map>
#include <string>

class QLabel;
class QToolButton;

class TPeriodicTableFrame : public QWidget {
public:
    explicit TPeriodicTableFrame(QWidget* parent = nullptr);
    // Empties the twelve property labels.
    void clear_fields();
    // Shows the element of atomic number n (only the number outside 1..105).
    void display(int n);
    QToolButton* button(const std::string& symbol) const;
    QLabel* label(const std::string& name) const;

private:
    std::map<std::string, QToolButton*> buttons_;
    std::map<std::string, QLabel*> labels_;
};
