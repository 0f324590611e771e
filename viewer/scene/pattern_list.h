#pragma once
// The pattern tables of a scene: lithology, stratigraphy, well
// construction and hydro-stratigraphy types, each entry a name, a
// background colour, a G-value and a show-in-legend flag.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _xmlNode;

class TPatternItem {
public:
    TPatternItem(std::string name, int32_t background_color, bool show_in_legend, double g_value);
    // Appends one LEGEND_ENTRY to the table element.
    void WriteXML(_xmlNode* table) const;

    std::string name;
    int32_t background_color = 0;   // packed RGB
    bool show_in_legend = false;
    double g_value = 0;
};

class TPatternList {
public:
    explicit TPatternList(std::string table_name);

    void AddPattern(const std::string& name, int32_t background_color, bool show_in_legend, double g_value);
    // Throws std::out_of_range "Index [i] is out of range." for a bad index.
    TPatternItem& GetItem(int index);
    const TPatternItem& GetItem(int index) const;
    int Count() const { return static_cast<int>(items_.size()); }
    void Clear() { items_.clear(); }
    // Appends a TABLE with NAME, the type text upper-cased as Type, and
    // the entries.
    void WriteXML(_xmlNode* parent, int table_type) const;

    std::string name;

private:
    std::vector<std::unique_ptr<TPatternItem>> items_;
};
