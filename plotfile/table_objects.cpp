#include "plotfile/table_objects.h"

#include "plotfile/plot_writer.h"

// Text table.

TVSTextTable::TVSTextTable(int32_t layer, TVskList* owner)
    : TVSTextTable(layer, owner, std::make_unique<TTextTableList>())
{
}

TVSTextTable::TVSTextTable(int32_t layer, TVskList* owner, std::unique_ptr<TItemList> rows)
    : corner_object(layer, owner), Rows(std::move(rows))
{
    Points.resize(2);
}

std::unique_ptr<TItemList> TVSTextTable::CreateRowList() const { return std::make_unique<TTextTableList>(); }

bool TVSTextTable::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_text_table_payload>(payload);
    Layer = r.layer;
    take_corners(r.x_min, r.y_min, r.x_max, r.y_max);
    static_cast<text_table_fields&>(*this) = r;
    Visible = r.box.visible != 0;
    Rows->Clear();
    UpdateBounds(1.0);
    return true;
}

bool TVSTextTable::WriteTo(g_primal_object& writer)
{
    if (Rows->Count() <= 0 || Count < 2) return false;
    writer.table_rows.CopyFrom(*Rows);
    writer.write_text_table(Layer, Points[0].x, Points[1].y, Points[1].x, Points[0].y, *this, Visible);
    writer.table_rows.Clear();
    return true;
}

void TVSTextTable::WriteStyleDefaults(TCustomDefaults& store)
{
    write_style_fields(store, ClassName(),
                       record_with<plot_text_table_payload>(static_cast<const text_table_fields&>(*this)));
}

void TVSTextTable::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record_with<plot_text_table_payload>(static_cast<const text_table_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<text_table_fields&>(*this) = style;
    // The title as a record can hold it.
    Title = short_text(Title);
}

void TVSTextTable::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    renderer.table_rows.CopyFrom(*Rows);
    renderer.draw_text_table(Layer, Points[0].x, Points[1].y, Points[1].x, Points[0].y, *this);
    renderer.table_rows.Clear();
}

// Pattern legend.

TVSPatternLegend::TVSPatternLegend(int32_t layer, TVskList* owner)
    : TVSTextTable(layer, owner, std::make_unique<TPatLegendList>())
{
    Title = "Legend";
}

TVSPatternLegend::TVSPatternLegend(int32_t layer, TVskList* owner, std::unique_ptr<TItemList> rows)
    : TVSTextTable(layer, owner, std::move(rows))
{
}

std::unique_ptr<TItemList> TVSPatternLegend::CreateRowList() const { return std::make_unique<TPatLegendList>(); }

bool TVSPatternLegend::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_pattern_legend_payload>(payload);
    Layer = r.layer;
    take_corners(r.x_min, r.y_min, r.x_max, r.y_max);
    FillBG = r.fill_background != 0;
    PlotBorder = r.border != 0;
    BorderLtype = r.border_type;
    PlotTitle = r.title_flag != 0;
    Title = r.title.str();
    PlotPatterns = r.plot_patterns != 0;
    TitleWidth = r.title_width;
    TitleHeight = r.title_height;
    CellWidth = r.cell_width;
    CellSpacing = r.cell_spacing;
    LeftMargin = r.left_margin;
    CenterMargin = r.centre_margin;
    RightMargin = r.right_margin;
    PlotDividers = r.dividers != 0;
    Visible = r.box.visible != 0;
    Rows->Clear();
    UpdateBounds(1.0);
    return true;
}

bool TVSPatternLegend::WriteTo(g_primal_object& writer)
{
    if (IsEmpty() || Rows->Count() <= 0 || Count < 2) return false;
    writer.legend_entries.CopyFrom(*Rows);
    writer.write_pattern_legend(Layer, FillBG, Points[0].x, Points[1].y, Points[1].x, Points[0].y, PlotBorder,
                                BorderLtype, PlotTitle, Title, PlotPatterns, TitleWidth, TitleHeight, CellWidth,
                                CellSpacing, LeftMargin, CenterMargin, RightMargin, PlotDividers, Visible);
    writer.legend_entries.Clear();
    return true;
}

void TVSPatternLegend::read_dimensions(TCustomDefaults& store, const std::string& default_title)
{
    const std::string s = ClassName();
    PlotBorder = store.ReadBool(s, "PlotBorder", true);
    BorderLtype = read_line_type_default(store, s, "BorderLtype", plain_line_type());
    PlotTitle = store.ReadBool(s, "PlotTitle", true);
    Title = short_text(store.ReadString(s, "Title", default_title));
    TitleWidth = store.ReadFloat(s, "TitleWidth", 60);
    TitleHeight = store.ReadFloat(s, "TitleHeight", 20);
    CellWidth = store.ReadFloat(s, "CellWidth", 5);
    CellSpacing = store.ReadFloat(s, "CellSpacing", 2);
    LeftMargin = store.ReadFloat(s, "LeftMargin", 2);
    CenterMargin = store.ReadFloat(s, "CenterMargin", 2);
    RightMargin = store.ReadFloat(s, "RightMargin", 2);
}

void TVSPatternLegend::write_dimensions(TCustomDefaults& store)
{
    const std::string s = ClassName();
    store.WriteBool(s, "PlotBorder", PlotBorder);
    write_line_type_default(store, s, "BorderLtype", BorderLtype);
    store.WriteBool(s, "PlotTitle", PlotTitle);
    store.WriteFloat(s, "TitleWidth", TitleWidth);
    store.WriteFloat(s, "TitleHeight", TitleHeight);
    store.WriteFloat(s, "CellWidth", CellWidth);
    store.WriteFloat(s, "CellSpacing", CellSpacing);
    store.WriteFloat(s, "LeftMargin", LeftMargin);
    store.WriteFloat(s, "CenterMargin", CenterMargin);
    store.WriteFloat(s, "RightMargin", RightMargin);
}

void TVSPatternLegend::WriteStyleDefaults(TCustomDefaults& store)
{
    // The title is not saved: a new pattern legend starts with the
    // default title.
    const std::string s = ClassName();
    store.WriteBool(s, "FillBG", FillBG);
    write_dimensions(store);
    store.WriteBool(s, "PlotPatterns", PlotPatterns);
    store.WriteBool(s, "PlotDividers", PlotDividers);
}

void TVSPatternLegend::ReadStyleDefaults(TCustomDefaults& store)
{
    const std::string s = ClassName();
    FillBG = store.ReadBool(s, "FillBG", true);
    read_dimensions(store, "Legend");
    PlotPatterns = store.ReadBool(s, "PlotPatterns", true);
    PlotDividers = store.ReadBool(s, "PlotDividers", true);
}

void TVSPatternLegend::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    renderer.legend_entries.CopyFrom(*Rows);
    renderer.draw_pattern_legend(Layer, FillBG, Points[0].x, Points[1].y, Points[1].x, Points[0].y, PlotBorder,
                                 BorderLtype, PlotTitle, Title, PlotPatterns, TitleWidth, TitleHeight, CellWidth,
                                 CellSpacing, LeftMargin, CenterMargin, RightMargin, PlotDividers);
    renderer.legend_entries.Clear();
}

// Colour legend.

TVSColorLegend::TVSColorLegend(int32_t layer, TVskList* owner)
    : TVSPatternLegend(layer, owner, std::make_unique<TPatLegendList>())
{
    Title = "Color Legend";
}

bool TVSColorLegend::LoadFromRecord(std::string_view payload)
{
    const auto r = payload_as<plot_color_legend_payload>(payload);
    Layer = r.layer;
    take_corners(r.x_min, r.y_min, r.x_max, r.y_max);
    PlotBorder = r.border != 0;
    BorderLtype = r.border_type;
    PlotTitle = r.title_flag != 0;
    Title = r.title.str();
    TitleWidth = r.title_width;
    TitleHeight = r.title_height;
    CellWidth = r.cell_width;
    CellSpacing = r.cell_spacing;
    LeftMargin = r.left_margin;
    CenterMargin = r.centre_margin;
    RightMargin = r.right_margin;
    ZMin = r.z_min;
    ZMax = r.z_max;
    ColorScheme = r.scheme;
    ContourInterval = r.contour_interval;
    FalseColor = r.false_colour;
    TrueColor = r.true_colour;
    TableName = r.table_name.str();
    PlotRectangles = r.plot_rectangles != 0;
    RectangleLtype = r.rectangle_type;
    PlotTicks = r.plot_ticks != 0;
    TickLtype = r.tick_type;
    ManualDecimals = r.manual_decimals != 0;
    Decimals = r.decimals;
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    return true;
}

bool TVSColorLegend::WriteTo(g_primal_object& writer)
{
    if (IsEmpty() || Count < 2) return false;
    writer.write_color_legend(Layer, PlotBorder, Points[0].x, Points[1].y, Points[1].x, Points[0].y, BorderLtype,
                              PlotTitle, Title, TitleWidth, TitleHeight, CellWidth, CellSpacing, LeftMargin,
                              CenterMargin, RightMargin, ZMin, ZMax, ColorScheme, ContourInterval, FalseColor,
                              TrueColor, TableName, PlotRectangles, RectangleLtype, PlotTicks, TickLtype,
                              ManualDecimals, Decimals, Visible);
    return true;
}

void TVSColorLegend::WriteStyleDefaults(TCustomDefaults& store)
{
    const std::string s = ClassName();
    write_dimensions(store);
    store.WriteString(s, "Title", Title);
    store.WriteFloat(s, "ZMin", ZMin);
    store.WriteFloat(s, "ZMax", ZMax);
    store.WriteInteger(s, "ColorScheme", ColorScheme);
    store.WriteFloat(s, "ContourInterval", ContourInterval);
    store.WriteInteger(s, "FalseColor", FalseColor);
    store.WriteInteger(s, "TrueColor", TrueColor);
    store.WriteString(s, "TableName", TableName);
    store.WriteBool(s, "PlotRectangles", PlotRectangles);
    write_line_type_default(store, s, "RectangleLtype", RectangleLtype);
    store.WriteBool(s, "PlotTicks", PlotTicks);
    write_line_type_default(store, s, "TickLtype", TickLtype);
    store.WriteBool(s, "ManualDecimals", ManualDecimals);
    store.WriteInteger(s, "Decimals", Decimals);
}

void TVSColorLegend::ReadStyleDefaults(TCustomDefaults& store)
{
    const std::string s = ClassName();
    read_dimensions(store, "Color Legend");
    ZMin = store.ReadFloat(s, "ZMin", 0);
    ZMax = store.ReadFloat(s, "ZMax", 100);
    ColorScheme = store.ReadInteger(s, "ColorScheme", 2);
    ContourInterval = store.ReadFloat(s, "ContourInterval", 10);
    FalseColor = store.ReadInteger(s, "FalseColor", 255);
    TrueColor = store.ReadInteger(s, "TrueColor", 16711680);
    TableName = short_text(store.ReadString(s, "TableName", ""));
    PlotRectangles = store.ReadBool(s, "PlotRectangles", true);
    RectangleLtype = read_line_type_default(store, s, "RectangleLtype", plain_line_type());
    PlotTicks = store.ReadBool(s, "PlotTicks", false);
    TickLtype = read_line_type_default(store, s, "TickLtype", plain_line_type());
    ManualDecimals = store.ReadBool(s, "ManualDecimals", false);
    Decimals = store.ReadInteger(s, "Decimals", 2);
}

void TVSColorLegend::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    renderer.draw_color_legend(Layer, PlotBorder, Points[0].x, Points[1].y, Points[1].x, Points[0].y, BorderLtype,
                               PlotTitle, Title, TitleWidth, TitleHeight, CellWidth, CellSpacing, LeftMargin,
                               CenterMargin, RightMargin, ZMin, ZMax, ColorScheme, ContourInterval, FalseColor,
                               TrueColor, TableName, PlotRectangles, RectangleLtype, PlotTicks, TickLtype,
                               ManualDecimals, Decimals);
}
