#pragma once
// The layers of a plot window and the diagram extents, without widgets:
// listing the layers for a choice (ListLayers), new, renamed and deleted
// layers, hiding and showing them, moving objects to another layer, and
// the logic of the "Diagram Boundaries" dialog (TVSBoundsFrm): its
// checks, its margins, Scan Extents and Project Dimensions.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class plot_window_model;
class plot_layer_tree;
class TVskList;

// One entry of a layer list: the name with the layer id as its object.
using layer_entry = std::pair<std::string, int32_t>;

// Appends every layer of the tree, in tree order; gives the position of
// the last node with the id, -1 when none matches or the tree is empty.
// The list is not cleared first.
int ListLayers(const plot_layer_tree& tree, int32_t id, std::vector<layer_entry>& strings);
// The id of the selected node (0 when none is selected).
int32_t CurrentLayerId(const plot_layer_tree& tree);
// Selects the first node with the id; no change when none has it.
void SelectLayer(plot_layer_tree& tree, int32_t id);

// "New Layer" and the number of nodes: a new visible layer, selected.
// Gives its node, -1 when none was added. Marks the plot modified.
int new_layer(plot_window_model& model);
// The name edited in place.
void rename_layer(plot_window_model& model, int node, const std::string& name);
// Deletes the selected layer and its objects (the refusal for the last
// layer and the question for its objects are asked here); the deleted
// objects leave the selection and the focus. True when objects went.
bool delete_current_layer(plot_window_model& model);
// The node's check box: an unchecked layer's objects leave the
// selection and nothing stays focused.
void set_layer_visible(plot_window_model& model, int node, bool visible);
// Every layer checked, every object visible.
void make_all_visible(plot_window_model& model);
// The change-layer dialog: in, the position of the focused object's
// layer in the list; out, the chosen id. False: cancelled.
using change_layer_dialog =
    std::function<bool(const std::vector<layer_entry>& layers, int position, int32_t& chosen_id)>;
// Moves every selected object to the layer the dialog gives (none when
// it is cancelled or gives a negative id). True when objects moved.
bool change_layer(plot_window_model& model, const change_layer_dialog& dialog);

// The "Diagram Boundaries" dialog's values.
struct diagram_bounds {
    double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    // Additional margins, per cent of the width or height, 0 to 100.
    int top = 5, left = 5, bottom = 5, right = 5;

    // OK: "" when the values may be taken, else the warning; field names
    // the edit to select ("XMinEd" or "YMinEd").
    std::string check(std::string* field = nullptr) const;
    // The box with the margins around it.
    void take_extents(double x0, double y0, double x1, double y1);
    // Scan Extents: the objects' extents with the margins.
    void scan_extents(TVskList& plot);
    // Project Dimensions: the project's X and Y ranges with the margins.
    void project_dimensions();
    // The up-down control: every margin by +1 or -1, kept within 0 to 100.
    void up_down(int step);
};
