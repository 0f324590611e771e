#pragma once
// Boxed plot objects with rows: the text table (record 45) of two text
// columns with title, border and dividers, whose rows follow the record;
// the pattern legend (39), whose rows are legend entries; and the colour
// legend (48), a colour scale without rows. All three lie between two
// corners: point 0 top-left (minimum x, maximum y), point 1 bottom-right.
#include <memory>
#include <string>

#include "plotfile/shape_objects.h"

class TVSTextTable : public corner_object, public text_table_fields {
public:
    TVSTextTable(int32_t layer, TVskList* owner);
    const char* ClassName() const override { return "TVSTextTable"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;
    // A new, empty row list of the kind's rows.
    virtual std::unique_ptr<TItemList> CreateRowList() const;

    // The title, border, dividers and columns: text_table_fields
    // (plot_format.h); the legends use the title and border of them.
    std::unique_ptr<TItemList> Rows;

protected:
    // For the legends: their own row list.
    TVSTextTable(int32_t layer, TVskList* owner, std::unique_ptr<TItemList> rows);
};

class TVSPatternLegend : public TVSTextTable, public legend_fields {
public:
    TVSPatternLegend(int32_t layer, TVskList* owner);
    const char* ClassName() const override { return "TVSPatternLegend"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;
    std::unique_ptr<TItemList> CreateRowList() const override;

    // The cells and dimensions (legend_fields) are described once in
    // plot_format.h. The legend as its record holds it, and its fields
    // from a record.
    plot_pattern_legend_payload record() const;
    void take_fields(const plot_pattern_legend_payload& r);

protected:
    TVSPatternLegend(int32_t layer, TVskList* owner, std::unique_ptr<TItemList> rows);
};

class TVSColorLegend : public TVSPatternLegend, public colour_scale_fields, public colour_legend_fields {
public:
    TVSColorLegend(int32_t layer, TVskList* owner);
    const char* ClassName() const override { return "TVSColorLegend"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;

    // The scale and the colour legend's own fields (colour_scale_fields,
    // colour_legend_fields) are described once in plot_format.h. The
    // legend as its record holds it, and its fields from a record.
    plot_color_legend_payload record() const;
    void take_fields(const plot_color_legend_payload& r);
};
