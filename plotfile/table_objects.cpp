/*
 * Moves the three boxed objects between their plot records, the style defaults store and the
 * renderer. Each keeps its settings in inherited field groups, which are gathered into a payload
 * for writing and copied back from one after reading. Rows travel separately: they are copied into
 * a list of the writer or renderer just before the call that uses them, and that list is emptied
 * afterwards. The colour legend passes no rows.
 */
#include "plotfile/table_objects.h"

#include "plotfile/plot_writer.h"

// Text table.

TVSTextTable::TVSTextTable(int32_t layer, TVskList* owner)
    : TVSTextTable(layer, owner, std::make_unique<TTextTableList>())
{
}

// The row list is handed in because a virtual call made in this constructor would reach
// TVSTextTable's CreateRowList and give a legend the wrong kind of rows.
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
    // The rows follow the record in the file, so the object starts empty here and rows from an
    // earlier load cannot mix with the new ones.
    Rows->Clear();
    UpdateBounds(1.0);
    return true;
}

bool TVSTextTable::WriteTo(g_primal_object& writer)
{
    // A table without rows is not written, and false tells the caller so. A hidden one is written,
    // with its visibility passed along.
    if (Rows->Count() <= 0 || Count < 2) return false;
    writer.table_rows.CopyFrom(*Rows);
    // The corners go out as minimum x, minimum y, maximum x, maximum y: points (10, 80) and (50,
    // 20) become 10, 20, 50, 80.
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
    // Starts from the current settings, so a field that the read leaves alone keeps its value.
    // Only the text table fields are copied back; layer and corners stay as they are.
    auto style = record_with<plot_text_table_payload>(static_cast<const text_table_fields&>(*this));
    read_style_fields(store, ClassName(), style);
    static_cast<text_table_fields&>(*this) = style;
}

void TVSTextTable::Draw(vsk2can_object& renderer)
{
    // Unlike WriteTo, this does not ask for rows, so a table without them still reaches the
    // renderer.
    if (!Visible || IsEmpty() || Count < 2) return;
    renderer.table_rows.CopyFrom(*Rows);
    renderer.draw_text_table(Layer, Points[0].x, Points[1].y, Points[1].x, Points[0].y, *this);
    renderer.table_rows.Clear();
}

// Pattern legend.

TVSPatternLegend::TVSPatternLegend(int32_t layer, TVskList* owner)
    : TVSTextTable(layer, owner, std::make_unique<TPatLegendList>())
{
    // Replaces the title set by the text table with the default of the legend's own record.
    Title = plot_pattern_legend_payload{}.Title;
}

TVSPatternLegend::TVSPatternLegend(int32_t layer, TVskList* owner, std::unique_ptr<TItemList> rows)
    : TVSTextTable(layer, owner, std::move(rows))
{
}

std::unique_ptr<TItemList> TVSPatternLegend::CreateRowList() const { return std::make_unique<TPatLegendList>(); }

plot_pattern_legend_payload TVSPatternLegend::record() const
{
    return corner_record<plot_pattern_legend_payload>(static_cast<const text_table_fields&>(*this),
                                                      static_cast<const legend_fields&>(*this));
}

void TVSPatternLegend::take_fields(const plot_pattern_legend_payload& r)
{
    // Each cast picks one base part, so only that group is assigned. Layer, corners and visibility
    // are not touched; LoadFromRecord sets them itself.
    static_cast<text_table_fields&>(*this) = r;
    static_cast<legend_fields&>(*this) = r;
}

bool TVSPatternLegend::LoadFromRecord(std::string_view payload)
{
    // Only the fields the record holds change; the text table's others
    // stay as they are.
    auto r = record();
    decode_fields(payload, r);
    Layer = r.layer;
    take_corners(r.x_min, r.y_min, r.x_max, r.y_max);
    take_fields(r);
    Visible = r.box.visible != 0;
    Rows->Clear();
    UpdateBounds(1.0);
    return true;
}

bool TVSPatternLegend::WriteTo(g_primal_object& writer)
{
    if (IsEmpty() || Rows->Count() <= 0 || Count < 2) return false;
    writer.legend_entries.CopyFrom(*Rows);
    writer.write_pattern_legend(record(), Visible);
    writer.legend_entries.Clear();
    return true;
}

void TVSPatternLegend::WriteStyleDefaults(TCustomDefaults& store) { write_style_fields(store, ClassName(), record()); }

void TVSPatternLegend::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record();
    read_style_fields(store, ClassName(), style);
    take_fields(style);
}

void TVSPatternLegend::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    renderer.legend_entries.CopyFrom(*Rows);
    renderer.draw_pattern_legend(record());
    renderer.legend_entries.Clear();
}

// Colour legend.

TVSColorLegend::TVSColorLegend(int32_t layer, TVskList* owner)
    : TVSPatternLegend(layer, owner, std::make_unique<TPatLegendList>())
{
    // The protected constructor used above leaves the title alone, so it is set here, together
    // with the scale defaults of this record.
    const plot_color_legend_payload fresh;
    Title = fresh.Title;
    static_cast<colour_scale_fields&>(*this) = fresh;
}

plot_color_legend_payload TVSColorLegend::record() const
{
    // record() and take_fields() are not virtual but hide those of the pattern legend, whose
    // methods would go on using the pattern record. Each method that calls them is therefore
    // overridden in this class; a new one in the base needs the same.
    return corner_record<plot_color_legend_payload>(
        static_cast<const text_table_fields&>(*this), static_cast<const legend_fields&>(*this),
        static_cast<const colour_scale_fields&>(*this), static_cast<const colour_legend_fields&>(*this));
}

void TVSColorLegend::take_fields(const plot_color_legend_payload& r)
{
    static_cast<text_table_fields&>(*this) = r;
    static_cast<legend_fields&>(*this) = r;
    static_cast<colour_scale_fields&>(*this) = r;
    static_cast<colour_legend_fields&>(*this) = r;
}

bool TVSColorLegend::LoadFromRecord(std::string_view payload)
{
    // Decoding over the present state keeps the values of fields that the payload does not hold.
    // Rows are not cleared, since this legend does not use them.
    auto r = record();
    decode_fields(payload, r);
    Layer = r.layer;
    take_corners(r.x_min, r.y_min, r.x_max, r.y_max);
    take_fields(r);
    Visible = r.box.visible != 0;
    UpdateBounds(1.0);
    return true;
}

bool TVSColorLegend::WriteTo(g_primal_object& writer)
{
    // No row count is asked for here: the inherited list normally stays empty, and testing it as
    // the pattern legend does would keep the colour legend out of the file.
    if (IsEmpty() || Count < 2) return false;
    writer.write_color_legend(record(), Visible);
    return true;
}

void TVSColorLegend::WriteStyleDefaults(TCustomDefaults& store) { write_style_fields(store, ClassName(), record()); }

void TVSColorLegend::ReadStyleDefaults(TCustomDefaults& store)
{
    auto style = record();
    read_style_fields(store, ClassName(), style);
    take_fields(style);
}

void TVSColorLegend::Draw(vsk2can_object& renderer)
{
    if (!Visible || IsEmpty() || Count < 2) return;
    renderer.draw_color_legend(record());
}
