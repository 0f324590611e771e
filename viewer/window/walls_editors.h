#pragma once
// What the two dialogs of the reference cage edit, as plain classes that
// work on copies: the wall options ("World Grid Options - " and the wall's
// name) and the six compass labels. The Qt views (ui/walls_dialogs.h) show
// these and hand the user's changes back; the caller's values change only
// when the dialog ends with OK.
#include <cstdint>
#include <string>

#include "viewer/window/grid_op_rec.h"

class world_grid_editor {
public:
    static constexpr int32_t fewest_lines = 1;
    static constexpr int32_t most_lines = 100;

    // What the form shows for the wall: the colours as packed RGB (each
    // channel x 255, rounded), the slider at the opacity x 100, rounded.
    world_grid_editor(const std::string& wall_name, const TGridOpRec& wall);

    std::string caption() const { return "World Grid Options - " + wall_name_; }

    int32_t line_color = 0;        // packed RGB
    bool fill_enabled = false;
    int32_t fill_color = 0;        // packed RGB
    int alpha_position = 0;        // 0 transparent to 100 opaque
    int32_t rows = 10;
    int32_t columns = 10;

    // The fill colour and the slider are enabled only with the fill.
    bool fill_controls_enabled() const { return fill_enabled; }

    // OK: line colour and fill colour with alpha 1, the fill flag, the
    // opacity (slider / 100), rows and columns, into the wall.
    void store(TGridOpRec& wall) const;

private:
    std::string wall_name_;
};

// The labels drawn at the cage, in the order of the dialog's arguments.
struct compass_labels {
    std::string north = "N";
    std::string south = "S";
    std::string east = "E";
    std::string base = "Base";
    std::string top = "Top";
    std::string west = "W";
};

class compass_label_editor {
public:
    explicit compass_label_editor(const compass_labels& labels) : labels(labels) {}
    compass_labels labels;     // the copy the dialog's six edits show
    // OK: all six texts back to the caller.
    void store(compass_labels& target) const { target = labels; }
};
