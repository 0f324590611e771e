// The pattern tables and their scene-XML form.
#include "viewer/scene/pattern_list.h"

#include <stdexcept>

#include "core/number_text.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"

// Holds named tables of pattern entries and writes them to the scene XML. A list owns its entries
// in insertion order; its WriteXML creates the TABLE element and passes it to each entry, which
// appends itself there.
TPatternItem::TPatternItem(std::string n, int32_t background, bool show, double g)
    : name(std::move(n)), background_color(background), show_in_legend(show), g_value(g)
{
}

void TPatternItem::WriteXML(_xmlNode* table) const
{
    _xmlNode* e = xml_write_element(table, "LEGEND_ENTRY");
    xml_set_attribute(e, "Show_In_Legend", yn_text(show_in_legend));
    xml_set_attribute(e, "GValue", english_real_to_text(g_value));
    xml_write_text(e, "NAME", name);
    xml_write_color(e, background_color, "BG_COLOR");
}

TPatternList::TPatternList(std::string table_name) : name(std::move(table_name)) {}

void TPatternList::AddPattern(const std::string& item_name, int32_t background_color, bool show_in_legend,
                              double g_value)
{
    // Each entry has its own allocation, so a reference from GetItem survives later additions,
    // until Clear.
    items_.push_back(std::make_unique<TPatternItem>(item_name, background_color, show_in_legend, g_value));
}

TPatternItem& TPatternList::GetItem(int index)
{
    // A negative index is caught before the cast would turn it into a huge unsigned one.
    if (index < 0 || index >= Count()) throw std::out_of_range("Index [" + std::to_string(index) + "] is out of range.");
    return *items_[static_cast<std::size_t>(index)];
}

// Casting away const is harmless here because the other overload only reads.
const TPatternItem& TPatternList::GetItem(int index) const { return const_cast<TPatternList*>(this)->GetItem(index); }

void TPatternList::WriteXML(_xmlNode* parent, int table_type) const
{
    _xmlNode* table = xml_write_element(parent, "TABLE");
    xml_set_attribute(table, "NAME", name);
    xml_set_attribute(table, "Type", upper_case(table_type_text(table_type)));
    for (const auto& item : items_) item->WriteXML(table);
}
