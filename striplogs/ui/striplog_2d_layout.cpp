/*
 * Keeps the state of the striplog columns: which are checked, where their left edges are and how
 * wide they are. Left edges have two uses: a load, a drag or a tree edit sets them freely, and
 * lay_out then sorts the checked columns by them and overwrites them with packed positions.
 * Several setters do not pack, so their caller has to run lay_out. Packing is ignored until load
 * has run once.
 */
#include "striplogs/ui/striplog_2d_layout.h"

#include <algorithm>
#include <numeric>

#include "core/settings_store.h"

namespace {
constexpr const char* log2d_section = "LOG2D";

std::string plot_key(const log2d_column_entry& c) { return std::string("PLOT_") + c.stem; }
std::string position_key(const log2d_column_entry& c) { return std::string(c.stem) + "_COLUMN_POSITION"; }
} // namespace

// The place in this table is the column's index everywhere: in columns_, in the form's arrays and
// in log2d_axis_column, which must stay the index of AXIS. It is also the standard order that
// restore brings back.
const std::array<log2d_column_entry, log2d_column_count>& log2d_columns()
{
    static const std::array<log2d_column_entry, log2d_column_count> table = {{
        {"DEPTHBAR", "Depths", "Depths", 19, "LOG2D_DEPTH_BAR", "Depth Bar Options"},
        {"AXIS", "Axis", "Axis", 5, "LOG2D_AXIS", "Axis Options"},
        {"LITH", "Lithology", "Lithology", 19, "LOG2D_LITH", "Lithology Options"},
        {"LITH_TEXT", "Text", "Lithology Text", 50, "LOG2D_LITH_TEXT", "Lithology Text Options"},
        {"STRAT", "Stratigraphy", "Stratigraphy", 19, "LOG2D_STRAT", "Stratigraphy Options"},
        {"STRAT_TEXT", "Text", "Stratigraphy Text", 50, "LOG2D_STRAT_TEXT", "Stratigraphy Text Options"},
        {"CONSTRUCTION", "Well Const.", "Well Construction", 50, "LOG2D_CONSTRUCTION", "Well Construction Options"},
        {"CONSTRUCTION_TEXT", "Text", "Well Construction Text", 50, "LOG2D_CONSTRUCTION_TEXT",
         "Well Construction Text Options"},
        {"IDATA_1", "I-Data #1", "I-Data Bargraph #1", 39, "LOG2D_IDATA_1", "I-Data Bargraph #1 Options"},
        {"IDATA_1_TEXT", "Text", "I-Data Bargraph #1 Text", 20, "LOG2D_IDATA_1_TEXT",
         "I-Data Bargraph #1 Text Options"},
        {"IDATA_2", "I-Data #2", "I-Data Bargraph #2", 39, "LOG2D_IDATA_2", "I-Data Bargraph #2 Options"},
        {"IDATA_2_TEXT", "Text", "I-Data Bargraph #2 Text", 20, "LOG2D_IDATA_2_TEXT",
         "I-Data Bargraph #2 Text Options"},
        {"IDATA_3", "I-Data #3", "I-Data Bargraph #3", 39, "LOG2D_IDATA_3", "I-Data Bargraph #3 Options"},
        {"IDATA_3_TEXT", "Text", "I-Data Bargraph #3 Text", 20, "LOG2D_IDATA_3_TEXT",
         "I-Data Bargraph #3 Text Options"},
        {"IDATA_4", "I-Data #4", "I-Data Bargraph #4", 39, "LOG2D_IDATA_4", "I-Data Bargraph #4 Options"},
        {"IDATA_4_TEXT", "Text", "I-Data Bargraph #4 Text", 20, "LOG2D_IDATA_4_TEXT",
         "I-Data Bargraph #4 Text Options"},
        {"PDATA_1", "P-Data #1", "P-Data Curve #1", 40, "LOG2D_PDATA_1", "P-Data Curve #1 Options"},
        {"PDATA_2", "P-Data #2", "P-Data Curve #2", 40, "LOG2D_PDATA_2", "P-Data Curve #2 Options"},
        {"PDATA_3", "P-Data #3", "P-Data Curve #3", 40, "LOG2D_PDATA_3", "P-Data Curve #3 Options"},
        {"PDATA_4", "P-Data #4", "P-Data Curve #4", 40, "LOG2D_PDATA_4", "P-Data Curve #4 Options"},
        {"FRACTURES", "Fractures", "Fractures", 48, "LOG2D_FRACTURES", "Fracture Options"},
        {"FRACTURE_TEXT", "Text", "Fracture Text", 23, "LOG2D_FRACTURE_TEXT", "Fracture Text Options"},
        {"AQUIFERS", "Aquifers", "Aquifers", 14, "LOG2D_AQUIFERS", "Aquifer Options"},
        {"AQUIFER_TEXT", "Text", "Aquifer Text", 28, "LOG2D_AQUIFER_TEXT", "Aquifer Text Options"},
        {"VECTORS", "Vectors", "Vectors", 47, "LOG2D_VECTORS", "Vector Options"},
        {"VECTOR_TEXT", "Text", "Vector Text", 34, "LOG2D_VECTOR_TEXT", "Vector Text Options"},
        {"BITMAPS", "Bitmaps", "Bitmaps (Raster Images)", 50, "LOG2D_BITMAPS", "Bitmap Options"},
        {"PATTERNS", "Patterns", "Patterns", 14, "LOG2D_PATTERNS", "Pattern Column Options"},
        {"PATTERN_TEXT", "Text", "Patterns Text", 27, "LOG2D_PATTERN_TEXT", "Pattern Text Column Options"},
        {"SYMBOLS", "Symbols", "Symbols", 9, "LOG2D_SYMBOLS", "Symbol Column Options"},
        {"SYMBOL_TEXT", "Text", "Symbol Text", 37, "LOG2D_SYMBOL_TEXT", "Symbol Text Column Options"},
    }};
    return table;
}

int log2d_column_of_stem(const std::string& stem)
{
    const auto& table = log2d_columns();
    for (int i = 0; i < log2d_column_count; ++i)
        if (stem == table[static_cast<size_t>(i)].stem) return i;
    return -1;
}

// at() throws std::out_of_range for an index outside 0 to 30, a negative one included.
log2d_options_choice log2d_column_options(int column)
{
    const log2d_column_entry& c = log2d_columns().at(static_cast<size_t>(column));
    return {c.menu, c.caption, column};
}
log2d_options_choice log2d_title_options() { return {"LOG2D_TITLE", "Title Options", log2d_title_item}; }
log2d_options_choice log2d_clip_options() { return {"LOG_CLIP", "Clipping Options", -1}; }
log2d_options_choice log2d_more_options() { return {"LOG2D_OTHER", "Other Miscellaneous Options", -1}; }

// Widths come from the table here and not from the settings, so a later load keeps a width that
// the user has dragged.
striplog_2d_layout::striplog_2d_layout() : columns_(log2d_column_count)
{
    for (int i = 0; i < log2d_column_count; ++i) columns_[static_cast<size_t>(i)].width = log2d_columns()[static_cast<size_t>(i)].width;
}

void striplog_2d_layout::load()
{
    const auto& table = log2d_columns();
    for (int i = 0; i < log2d_column_count; ++i) {
        column& c = columns_[static_cast<size_t>(i)];
        c.checked = read_setting_boolean(log2d_section, plot_key(table[static_cast<size_t>(i)]));
        c.left = read_setting_integer(log2d_section, position_key(table[static_cast<size_t>(i)]));
    }
    title_ = read_setting_boolean(log2d_section, "PLOT_TITLE");
    // Must be set before lay_out, which returns at once without it.
    loaded_ = true;
    lay_out();
}

// Does nothing without a settings store. Unchecked columns are written with their last left edge
// too, so they keep a place to return to; widths are not written.
void striplog_2d_layout::save() const
{
    if (!settings_store) return;
    settings_store->write_bool(log2d_section, "PLOT_TITLE", title_);
    const auto& table = log2d_columns();
    for (int i = 0; i < log2d_column_count; ++i) {
        const column& c = columns_[static_cast<size_t>(i)];
        settings_store->write_bool(log2d_section, plot_key(table[static_cast<size_t>(i)]), c.checked);
        settings_store->write_integer(log2d_section, position_key(table[static_cast<size_t>(i)]), c.left);
    }
}

std::vector<int> striplog_2d_layout::visible_order() const
{
    std::vector<int> order;
    for (int i = 0; i < log2d_column_count; ++i)
        if (columns_[static_cast<size_t>(i)].checked) order.push_back(i);
    // Equal edges keep the index order, so that a layout saved with equal
    // positions packs the same way every time.
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return columns_[static_cast<size_t>(a)].left < columns_[static_cast<size_t>(b)].left;
    });
    return order;
}

// With the first three columns at their table widths, Depths (19) goes to 25, Axis (5) to 44 and
// Lithology to 49. The order is computed once before the loop, so the new edges do not disturb it.
// Unchecked columns keep their old edge.
void striplog_2d_layout::lay_out()
{
    if (!loaded_) return;
    int left = packed_left;
    for (int i : visible_order()) {
        column& c = columns_[static_cast<size_t>(i)];
        c.left = left;
        left += c.width;
    }
}

void striplog_2d_layout::move_by(int i, int dx) { columns_.at(static_cast<size_t>(i)).left += dx; }

// With Depths at 25, Axis at 44 and Lithology dragged from 49 to 39, the order becomes Depths,
// Lithology, Axis, packed at 25, 44 and 63.
void striplog_2d_layout::drop(int i)
{
    current_ = i;
    lay_out();
}

// A pointer at 20 is refused and 21 is taken. The columns to the right do not shift until the next
// lay_out.
bool striplog_2d_layout::size_to(int i, int x)
{
    column& c = columns_.at(static_cast<size_t>(i));
    if (x <= smallest_size || x == c.width) return false;
    c.width = x;
    return true;
}

// Does not pack. A column checked again comes back at the place its old left edge gives it.
void striplog_2d_layout::set_checked(int i, bool checked)
{
    columns_.at(static_cast<size_t>(i)).checked = checked;
}

// Reads back only the value that the key names. A title change needs no packing, as the title
// takes no room among the columns.
bool striplog_2d_layout::tree_value_changed(const std::string& section, const std::string& key)
{
    if (section != log2d_section) return false;
    if (key == "PLOT_TITLE") {
        title_ = read_setting_boolean(log2d_section, key);
        return true;
    }
    const auto& table = log2d_columns();
    for (int i = 0; i < log2d_column_count; ++i) {
        column& c = columns_[static_cast<size_t>(i)];
        if (key == plot_key(table[static_cast<size_t>(i)])) c.checked = read_setting_boolean(log2d_section, key);
        else if (key == position_key(table[static_cast<size_t>(i)])) c.left = read_setting_integer(log2d_section, key);
        else continue;
        // A typed position only ranks the column and is then replaced: Lithology set to 30,
        // between Depths at 25 and Axis at 44, ends up at 44.
        lay_out();
        return true;
    }
    return false;
}

void striplog_2d_layout::check_all()
{
    title_ = true;
    for (column& c : columns_) c.checked = true;
    restore();
    // All columns are checked and in index order by now, so the current one becomes column 0.
    const std::vector<int> order = visible_order();
    current_ = order.empty() ? 0 : order.front();
}

// The running sums 0, 19, 24 only fix the index order; lay_out then turns them into 25, 44, 49.
// Widths changed by dragging are kept.
void striplog_2d_layout::restore()
{
    title_ = true;
    int left = 0;
    for (column& c : columns_) {
        c.checked = true;
        c.left = left;
        left += c.width;
    }
    lay_out();
}

// Left edges stay as they were, so columns checked again later return in their former order.
// Packing is left to the caller.
void striplog_2d_layout::uncheck_all()
{
    title_ = false;
    for (column& c : columns_) c.checked = false;
    columns_[log2d_axis_column].checked = true;
}

// An Axis edge at 44 and a label 60 wide give 44 - 30 = 14, which centres the label on that edge.
int striplog_2d_layout::title_left(int label_width) const
{
    return columns_[log2d_axis_column].left - label_width / 2;
}
