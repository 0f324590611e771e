/*
 * Binds the option records of the point-symbol maps to the keys of their settings sections. Each
 * constexpr table pairs a key with a record member, and the same tables serve twice: the read
 * functions fill a record through them, and the registration object lists their keys as declared
 * keys. Keys that repeat for the nine value slots are generated from '*' patterns, and the label
 * keys are shared by three sections, so both take the section name as an argument. A map must use
 * the same slot kind in its read function and in the registration, or the keys read and the keys
 * declared differ.
 */
#include "datasheet/point_map_options.h"

#include <string>
#include <vector>

#include "commands/declared_options.h"

namespace {

using pm_slot = symbol_map_slot_options;
// The keys of slot k, '*' standing for "C1" to "C9".
constexpr option_field<pm_slot> pm_slot_fields[] = {
    {"*_COLUMN", &pm_slot::column},
    {"PLOT_*", &pm_slot::plot},
};
// The remaining slot keys sit in one-row tables because no map has them all; pm_slot_rows picks
// the ones that a section carries.
constexpr option_field<pm_slot> pm_slot_colour_fields[] = {{"*_COLOR", &pm_slot::colour}};
constexpr option_field<pm_slot> pm_slot_scaler_fields[] = {{"*_SCALER", &pm_slot::scaler}};
constexpr option_field<pm_slot> pm_slot_explode_fields[] = {{"*_EXPLODE", &pm_slot::explode}};
constexpr option_field<pm_slot> pm_slot_maximum_fields[] = {{"*_MAX", &pm_slot::maximum}};

// Which optional slot keys a section has besides the column and plot keys: colour with scaler
// (burst and bar maps), colour with explode (pie map), or the maximum alone (spider map).
enum class pm_slot_kind { colour_scaler, colour_explode, maximum };

// Builds the rows of one slot by putting its stem in place of the '*' of each pattern. For k = 0
// and colour_scaler the keys are C1_COLUMN, PLOT_C1, C1_COLOR and C1_SCALER.
generated_option_fields<pm_slot> pm_slot_rows(int k, pm_slot_kind kind)
{
    // Slots count from 0 in the arrays but from 1 in the keys.
    const std::string stem = "C" + std::to_string(k + 1);
    generated_option_fields<pm_slot> rows;
    rows.add_stemmed(stem, pm_slot_fields);
    // The spider map has no colour for each slot, so this kind returns before the colour row is
    // added.
    if (kind == pm_slot_kind::maximum) {
        rows.add_stemmed(stem, pm_slot_maximum_fields);
        return rows;
    }
    rows.add_stemmed(stem, pm_slot_colour_fields);
    if (kind == pm_slot_kind::colour_scaler) rows.add_stemmed(stem, pm_slot_scaler_fields);
    else rows.add_stemmed(stem, pm_slot_explode_fields);
    return rows;
}

// Fills the slots of one section, leaving members whose keys the kind lacks at the defaults of the
// record.
void pm_read_slots(symbol_map_slots_options& slot_options, const std::string& section, pm_slot_kind kind)
{
    // The generated rows are a temporary that lives until the end of the full expression, so what
    // fields() gives stays valid for the whole call.
    for (int k = 0; k < symbol_map_slot_count; ++k) read_options(slot_options[k], pm_slot_rows(k, kind).fields(), section);
}

// The declaring counterpart of pm_read_slots: it walks the same generated rows, so a key added to
// a slot table is both read and declared.
void pm_slot_keys(std::vector<declared_key>& keys, const std::string& section, pm_slot_kind kind)
{
    for (int k = 0; k < symbol_map_slot_count; ++k) append_declared_keys(keys, pm_slot_rows(k, kind).fields(), section);
}

using pm_labels = symbol_map_label_options;
// These rows name no section, since BURSTMAP, SPIDERMAP and PIEMAP share them; the caller passes
// the section.
constexpr option_field<pm_labels> pm_label_fields[] = {
    {"PLOT_LABELS", &pm_labels::plot_labels},
    {"RADIAL_LABELS", &pm_labels::radial},
    {"LABEL_FONT", &pm_labels::font},
    {"LABEL_OFFSET", &pm_labels::offset},
};

using pm_burst = burstmap_options;
constexpr option_field<pm_burst> pm_burstmap_fields[] = {
    {"BURSTMAP", "X_COLUMN", &pm_burst::x_column},
    {"BURSTMAP", "Y_COLUMN", &pm_burst::y_column},
    {"BURSTMAP", "INNER_RADIUS", &pm_burst::inner_radius},
    {"BURSTMAP", "AUTOSCALE", &pm_burst::autoscale},
    {"BURSTMAP", "MAX_RADIUS", &pm_burst::max_radius},
    {"BURSTMAP", "SYMBOL_INDEX", &pm_burst::symbol_index},
    {"BURSTMAP", "INDEX_X_OFFSET", &pm_burst::index_x_offset},
    {"BURSTMAP", "INDEX_Y_OFFSET", &pm_burst::index_y_offset},
};

using pm_spider = spidermap_options;
constexpr option_field<pm_spider> pm_spidermap_fields[] = {
    {"SPIDERMAP", "X_COLUMN", &pm_spider::x_column},
    {"SPIDERMAP", "Y_COLUMN", &pm_spider::y_column},
    {"SPIDERMAP", "AUTOSCALE", &pm_spider::autoscale},
    {"SPIDERMAP", "MAX_RADIUS", &pm_spider::max_radius},
    {"SPIDERMAP", "SYMBOL_INDEX", &pm_spider::symbol_index},
    {"SPIDERMAP", "INDEX_X_OFFSET", &pm_spider::index_x_offset},
    {"SPIDERMAP", "INDEX_Y_OFFSET", &pm_spider::index_y_offset},
    {"SPIDERMAP", "FILL_POLYGONS", &pm_spider::fill_polygons},
    {"SPIDERMAP", "POLYFILL_COLOR", &pm_spider::polyfill_colour},
    {"SPIDERMAP", "PLOT_PERIMETER", &pm_spider::plot_perimeter},
    {"SPIDERMAP", "PERIMETER_LTYPE", &pm_spider::perimeter_type},
    {"SPIDERMAP", "PERIMETER_CIRCLE", &pm_spider::perimeter_circle},
    {"SPIDERMAP", "CIRCLE_LTYPE", &pm_spider::circle_type},
    {"SPIDERMAP", "FILL_CIRCLE", &pm_spider::fill_circle},
    {"SPIDERMAP", "CIRCLE_FILL_COLOR", &pm_spider::circle_fill_colour},
    {"SPIDERMAP", "PLOT_AXES", &pm_spider::plot_axes},
    {"SPIDERMAP", "AXIS_LTYPE", &pm_spider::axis_type},
};

using pm_pie = piemap_options;
constexpr option_field<pm_pie> pm_piemap_fields[] = {
    {"PIEMAP", "X_COLUMN", &pm_pie::x_column},
    {"PIEMAP", "Y_COLUMN", &pm_pie::y_column},
    {"PIEMAP", "INNER_RADIUS", &pm_pie::inner_radius},
    {"PIEMAP", "OUTER_RADIUS", &pm_pie::outer_radius},
};

using pm_bar = barmap_options;
constexpr option_field<pm_bar> pm_barmap_fields[] = {
    {"BARCHART_MAP", "X_COLUMN", &pm_bar::x_column},
    {"BARCHART_MAP", "Y_COLUMN", &pm_bar::y_column},
    {"BARCHART_MAP", "WIDTH", &pm_bar::width},
    {"BARCHART_MAP", "PLOT_LABELS", &pm_bar::plot_labels},
    {"BARCHART_MAP", "LABEL_SIZE", &pm_bar::label_size},
};

using pm_arrow = arrow_map_options;
constexpr option_field<pm_arrow> pm_arrow_map_fields[] = {
    {"ARROW_MAP", "X1_COLUMN", &pm_arrow::x1_column},
    {"ARROW_MAP", "Y1_COLUMN", &pm_arrow::y1_column},
    {"ARROW_MAP", "X2_COLUMN", &pm_arrow::x2_column},
    {"ARROW_MAP", "Y2_COLUMN", &pm_arrow::y2_column},
    {"ARROW_MAP", "STYLE_COLUMN", &pm_arrow::style_column},
    {"ARROW_MAP", "HEAD_SIZE", &pm_arrow::head_size},
    {"ARROW_MAP", "OVERRIDE_COLORS", &pm_arrow::override_colours},
    {"ARROW_MAP", "LINE_STYLE", &pm_arrow::line_style},
    {"ARROW_MAP", "OMIT_SHORT_ARROWS", &pm_arrow::omit_short},
    {"ARROW_MAP", "MINIMUM_LENGTH", &pm_arrow::minimum_length},
    {"ARROW_MAP", "FILL_HEADS", &pm_arrow::fill_heads},
};

using pm_sd = sd_map_options;
constexpr option_field<pm_sd> pm_sd_map_fields[] = {
    {"SD_MAP", "STRIKE_COLUMN", &pm_sd::strike_column},
    {"SD_MAP", "DIP_COLUMN", &pm_sd::dip_column},
    {"SD_MAP", "X_COLUMN", &pm_sd::x_column},
    {"SD_MAP", "Y_COLUMN", &pm_sd::y_column},
    {"SD_MAP", "COLOR_COLUMN", &pm_sd::colour_column},
    {"SD_MAP", "SYMBOL_SIZE", &pm_sd::symbol_size},
    {"SD_MAP", "LABEL_SIZE", &pm_sd::label_size},
    {"SD_MAP", "OVERRIDE_COLORS", &pm_sd::override_colours},
    {"SD_MAP", "SYMBOL_COLOR", &pm_sd::symbol_colour},
    {"SD_MAP", "LINE_THICKNESS", &pm_sd::line_thickness},
};

// A namespace-scope object, so its constructor registers the tables during static initialization.
// The lambda must list each table that the read functions below use, with the same section and
// slot kind.
const option_table_registration point_symbol_map_tables("point symbol maps", [] {
    std::vector<declared_key> keys;
    append_declared_keys(keys, pm_burstmap_fields);
    pm_slot_keys(keys, "BURSTMAP", pm_slot_kind::colour_scaler);
    append_declared_keys(keys, pm_label_fields, "BURSTMAP");
    append_declared_keys(keys, pm_spidermap_fields);
    pm_slot_keys(keys, "SPIDERMAP", pm_slot_kind::maximum);
    append_declared_keys(keys, pm_label_fields, "SPIDERMAP");
    append_declared_keys(keys, pm_piemap_fields);
    pm_slot_keys(keys, "PIEMAP", pm_slot_kind::colour_explode);
    append_declared_keys(keys, pm_label_fields, "PIEMAP");
    // The bar map has its own PLOT_LABELS row and no font or offset, so the shared label table is
    // not added for it.
    append_declared_keys(keys, pm_barmap_fields);
    pm_slot_keys(keys, "BARCHART_MAP", pm_slot_kind::colour_scaler);
    append_declared_keys(keys, pm_arrow_map_fields);
    append_declared_keys(keys, pm_sd_map_fields);
    return keys;
});

} // namespace

// The fixed rows give the record first; the slots and labels are nested records that those rows do
// not cover, so two more reads fill them in place.
burstmap_options read_burstmap_options()
{
    burstmap_options o = read_table(pm_burstmap_fields);
    pm_read_slots(o.value_slots, "BURSTMAP", pm_slot_kind::colour_scaler);
    read_options(o.labels, pm_label_fields, "BURSTMAP");
    return o;
}

spidermap_options read_spidermap_options()
{
    spidermap_options o = read_table(pm_spidermap_fields);
    pm_read_slots(o.value_slots, "SPIDERMAP", pm_slot_kind::maximum);
    read_options(o.labels, pm_label_fields, "SPIDERMAP");
    return o;
}

piemap_options read_piemap_options()
{
    piemap_options o = read_table(pm_piemap_fields);
    pm_read_slots(o.value_slots, "PIEMAP", pm_slot_kind::colour_explode);
    read_options(o.labels, pm_label_fields, "PIEMAP");
    return o;
}

// There is no label step here, because plot_labels and label_size come from the bar map's own
// table.
barmap_options read_barmap_options()
{
    barmap_options o = read_table(pm_barmap_fields);
    pm_read_slots(o.value_slots, "BARCHART_MAP", pm_slot_kind::colour_scaler);
    return o;
}

arrow_map_options read_arrow_map_options() { return read_table(pm_arrow_map_fields); }
sd_map_options read_sd_map_options() { return read_table(pm_sd_map_fields); }
