/*
 * Builds a clickable periodic table and shows the properties of the element chosen. The
 * constructor places a button for atomic numbers 1 to 105 at the position cell_of gives, then
 * makes the property labels from property_boxes. Buttons are stored by symbol and labels by object
 * name in two maps, which the lookups and display share. A click passes the atomic number to
 * display, which empties the labels before filling them from the element's row.
 */
#include "toolbox/ui/periodic_table_frame.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/number_text.h"
#include "toolbox/periodic_table.h"

namespace {

// Row and column (from 0) of an element among the 7 periods of 18 groups
// and the two series rows below them (rows 7 and 8, columns 3 to 16).
std::pair<int, int> cell_of(int n)
{
    if (n == 1) return {0, 0};
    if (n == 2) return {0, 17};
    // Periods 2 and 3 leave a gap between the second and the thirteenth column: beryllium (4) gets
    // column 1 and boron (5) column 12.
    if (n <= 10) return {1, n <= 4 ? n - 3 : n + 7};
    if (n <= 18) return {2, n <= 12 ? n - 11 : n - 1};
    if (n <= 36) return {3, n - 19};
    if (n <= 54) return {4, n - 37};
    // The two series must be picked out before the general tests for periods 6 and 7. Otherwise 58
    // would reach n - 69 and get column -11.
    if (n >= 58 && n <= 71) return {7, n - 55};
    if (n >= 90 && n <= 103) return {8, n - 87};
    if (n <= 57) return {5, n - 55};
    // Period 6 goes on after the series: 72 lands in column 3 and 86 in column 17. Period 7 does
    // the same, with 104 in column 3.
    if (n <= 86) return {5, n - 69};
    return {6, n <= 89 ? n - 87 : n - 101};
}

// Caption, object name and tool tip of the boxes. The object names are also the keys display uses
// for labels_, so a name changed here must be changed there too.
const char* const property_boxes[][3] = {
    {"Name", "NameLabel", ""},
    {"Symbol", "SymbolLabel", ""},
    {"Atomic Number", "AtomicNumber", ""},
    {"Atomic Weight", "AtomicWeight", ""},
    {"Valence", "Valence", ""},
    {"Density", "Density1", "Grams Per Cubic Centimeter"},
    {"State", "State", ""},
    {"Melting Point", "Melting", "Degrees Centigrade"},
    {"Boiling Point", "Boiling", "Degrees Centigrade"},
    {"Abundance", "Abundance", "Average amount in crustal rocks."},
};

}  // namespace

TPeriodicTableFrame::TPeriodicTableFrame(QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Periodic Table", this);
    outer->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    auto* grid = new QGridLayout;
    grid->setSpacing(1);
    // The group labels over the columns; VIII spans the three columns 8 to 10.
    const char* const groups[] = {"IA", "IIA", "IIIB", "IVB", "VB", "VIB", "VIIB", "VIII",
                                  "IB", "IIB", "IIIA", "IVA", "VA",  "VIA", "VIIA", "VIIIA"};
    // The 16 labels cover 18 columns, since the eighth takes three: VIIB sits in column 6, VIII in
    // 7 to 9 and IB in 10.
    for (int g = 0, column = 0; g < 16; ++g) {
        const int span = g == 7 ? 3 : 1;
        grid->addWidget(new QLabel(groups[g], box), 0, column, 1, span, Qt::AlignCenter);
        column += span;
    }
    grid->addWidget(new QLabel("Lanthanide Series:", box), 9, 0, 1, 3, Qt::AlignRight);
    grid->addWidget(new QLabel("Actinide Series:", box), 10, 0, 1, 3, Qt::AlignRight);
    // Grid row 0 holds the group labels and rows 1 to 7 the periods. Row 8 stays empty as the gap,
    // so the series rows 7 and 8 of cell_of land in grid rows 9 and 10.
    grid->setRowMinimumHeight(8, 8);
    for (int n = 1; n <= 105; ++n) {
        const element_row* e = element_of(n);
        auto* b = new QToolButton(box);
        b->setObjectName(e->symbol);
        b->setText(e->symbol);
        b->setMinimumWidth(28);
        const auto [row, column] = cell_of(n);
        // Below the group labels; a gap row between the periods and the series.
        grid->addWidget(b, row + 1 + (row >= 7 ? 1 : 0), column);
        buttons_[e->symbol] = b;
        connect(b, &QToolButton::clicked, this, [this, n] { display(n); });
    }
    layout->addLayout(grid);
    auto* properties = new QHBoxLayout;
    for (const auto& [caption, name, hint] : property_boxes) {
        auto* group = new QGroupBox(caption, box);
        auto* inner = new QVBoxLayout(group);
        // The density box gets three labels, Density1 to Density3, for the three density texts of
        // an element; the other boxes get one label under their own name.
        const bool density = std::string(name) == "Density1";
        for (int i = 0; i < (density ? 3 : 1); ++i) {
            const std::string label_name = density ? "Density" + std::to_string(i + 1) : name;
            auto* label = new QLabel(group);
            label->setObjectName(QString::fromStdString(label_name));
            label->setToolTip(hint);
            inner->addWidget(label);
            labels_[label_name] = label;
        }
        if (*hint) group->setToolTip(hint);
        properties->addWidget(group);
    }
    layout->addLayout(properties);
    layout->addStretch(1);
    clear_fields();
}

void TPeriodicTableFrame::clear_fields()
{
    for (auto& [name, label] : labels_) label->clear();
}

void TPeriodicTableFrame::display(int n)
{
    clear_fields();
    // The number is set before the lookup, so it still appears when there is no such element and
    // the other labels stay empty.
    labels_["AtomicNumber"]->setText(QString::fromStdString(int_to_text_grouped(n)));
    const element_row* e = element_of(n);
    if (!e) return;
    const std::pair<const char*, const char*> texts[] = {
        {"NameLabel", e->name},     {"SymbolLabel", e->symbol}, {"AtomicWeight", e->weight},
        {"Valence", e->valence},    {"Melting", e->melting},    {"Boiling", e->boiling},
        {"Density1", e->density[0]}, {"Density2", e->density[1]}, {"Density3", e->density[2]},
        {"Abundance", e->abundance}};
    for (const auto& [name, text] : texts) labels_[name]->setText(text);
    labels_["State"]->setText(QString::fromStdString(state_name(e->state)));
}

// An unknown symbol gives null. Using find keeps the lookup from adding an empty entry, as
// operator[] would.
QToolButton* TPeriodicTableFrame::button(const std::string& symbol) const
{
    const auto it = buttons_.find(symbol);
    return it == buttons_.end() ? nullptr : it->second;
}

QLabel* TPeriodicTableFrame::label(const std::string& name) const
{
    const auto it = labels_.find(name);
    return it == labels_.end() ? nullptr : it->second;
}
