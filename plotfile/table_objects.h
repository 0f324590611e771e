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

class TVSPatternLegend : public TVSTextTable {
public:
    TVSPatternLegend(int32_t layer, TVskList* owner);
    const char* ClassName() const override { return "TVSPatternLegend"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;
    std::unique_ptr<TItemList> CreateRowList() const override;

    bool FillBG = true;
    bool PlotPatterns = true;
    double CellSpacing = 2;
    double TitleWidth = 60;
    double RightMargin = 2;
    double TitleHeight = 20;
    double CellWidth = 5;
    double LeftMargin = 2;
    double CenterMargin = 2;
    bool PlotDividers = true;

protected:
    TVSPatternLegend(int32_t layer, TVskList* owner, std::unique_ptr<TItemList> rows);
    // The seven dimensions and the common keys of both legends.
    void read_dimensions(TCustomDefaults& store, const std::string& default_title);
    void write_dimensions(TCustomDefaults& store);
};

class TVSColorLegend : public TVSPatternLegend {
public:
    TVSColorLegend(int32_t layer, TVskList* owner);
    const char* ClassName() const override { return "TVSColorLegend"; }

    bool LoadFromRecord(std::string_view payload) override;
    bool WriteTo(g_primal_object& writer) override;
    void WriteStyleDefaults(TCustomDefaults& store) override;
    void ReadStyleDefaults(TCustomDefaults& store) override;
    void Draw(vsk2can_object& renderer) override;

    bool PlotRectangles = true;
    bool ManualDecimals = false;
    bool PlotTicks = false;
    int32_t ColorScheme = 2;
    int32_t Decimals = 2;
    TLineTypeRec RectangleLtype = plain_line_type();
    TLineTypeRec TickLtype = plain_line_type();
    double ContourInterval = 10;
    double ZMin = 0;
    double ZMax = 100;
    std::string TableName;
    int32_t FalseColor = 255;
    int32_t TrueColor = 16711680;
};
