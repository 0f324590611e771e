#pragma once
// The 2D striplog layout designer without a window: the table of its 31
// columns, which of them show and in which left-to-right order, the packing
// of their preview panels, and the LOG2D keys that hold the layout. The
// renderer sorts the plotted columns by their *_COLUMN_POSITION keys, so
// only the order of the saved positions matters outside the designer.
#include <array>
#include <string>
#include <vector>

// One column of the designer, in index order.
struct log2d_column_entry {
    const char* stem;     // forms the LOG2D keys PLOT_<stem> and <stem>_COLUMN_POSITION
    const char* label;    // the item's label in the visible-items list
    const char* hint;     // the preview panel's hint
    int width;            // the preview panel's width in pixels
    const char* menu;     // the option block of the item
    const char* caption;  // the caption of the options group
};

inline constexpr int log2d_column_count = 31;
inline constexpr int log2d_axis_column = 1;
const std::array<log2d_column_entry, log2d_column_count>& log2d_columns();
// The index of a stem in the table, -1 when it names none.
int log2d_column_of_stem(const std::string& stem);

// What the options group shows for a sender: the menu loaded into the
// option tree, the group's caption and the item whose label is marked
// (-1 none).
struct log2d_options_choice {
    std::string menu;
    std::string caption;
    int marked = -1;
};
inline constexpr int log2d_title_item = log2d_column_count;  // the title's label after the columns'
log2d_options_choice log2d_column_options(int column);
log2d_options_choice log2d_title_options();
log2d_options_choice log2d_clip_options();
log2d_options_choice log2d_more_options();

class striplog_2d_layout {
public:
    struct column {
        bool checked = false;
        int left = 0;   // the panel's left edge in preview pixels
        int width = 0;  // the panel's width (changes only in the preview)
    };
    static constexpr int packed_left = 25;  // the first panel's left edge
    static constexpr int panel_top = 20;
    static constexpr int smallest_size = 20;  // a panel is sized only above this

    striplog_2d_layout();

    // The boxes and positions from the settings store; sets the loaded flag
    // and lays out.
    void load();
    // PLOT_TITLE, PLOT_<stem> and <stem>_COLUMN_POSITION into the store.
    void save() const;

    // Packs the checked columns from the left edge 25 in the order of their
    // left edges; ignored until loaded.
    void lay_out();
    // The columns checked, in packed order.
    std::vector<int> visible_order() const;

    // A drag: the panel moves by dx (the pointer's screen movement); a drop
    // keeps the panel's left edge and packs again, so the column takes the
    // place among the others that its edge gives it.
    void move_by(int i, int dx);
    void drop(int i);
    // Shift-sizing: the new width when it is above 20 (x is the pointer in
    // the panel's own coordinates); true when the width changed.
    bool size_to(int i, int x);

    void set_checked(int i, bool checked);
    // After the option tree wrote section/key: a column's PLOT_<stem> or
    // <stem>_COLUMN_POSITION, or PLOT_TITLE, taken into the layout, which
    // is packed again; true when it was one of them.
    bool tree_value_changed(const std::string& section, const std::string& key);
    void set_title(bool checked) { title_ = checked; }

    // Every column checked and put back in index order.
    void check_all();
    // Title and every column checked, each panel's left edge the sum of the
    // widths before it, then packed.
    void restore();
    // Title and every column unchecked but the Axis, which cannot be off.
    void uncheck_all();

    // The left edge of the "LOG TITLE" label: half its width left of the
    // Axis panel's left edge.
    int title_left(int label_width) const;

    bool loaded() const { return loaded_; }
    bool title() const { return title_; }
    const column& at(int i) const { return columns_.at(static_cast<size_t>(i)); }
    int current() const { return current_; }
    void set_current(int i) { current_ = i; }

private:
    std::vector<column> columns_;
    bool loaded_ = false;
    bool title_ = false;
    int current_ = 0;
};
