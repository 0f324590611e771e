/*
 * Carries out the layer commands and the diagram-boundary arithmetic on a plot window's model,
 * reaching the user only through a callback or the message functions. Tree nodes are addressed by
 * index while objects name their layer by id, so the functions translate between the two. Commands
 * that alter the plot set model.modified, and hiding or deleting a layer also takes its objects
 * out of the shared selection and focus. Scanned extents and project dimensions both pass through
 * take_extents, which adds the percentage margins.
 */
#include "plotwindow/plot_layers.h"

#include <algorithm>

#include "core/message_box.h"
#include "core/services.h"
#include "plotfile/plot_object_list.h"
#include "plotwindow/plot_window_model.h"

int ListLayers(const plot_layer_tree& tree, int32_t id, std::vector<layer_entry>& strings)
{
    int position = -1;
    for (int i = 0; i < tree.count(); ++i) {
        strings.emplace_back(tree.node(i).name, tree.node(i).id);
        // The position is the index in strings, not in the tree: with two entries already there, a
        // match on node 0 gives 2. The loop goes on after a match because the remaining nodes must
        // still be listed.
        if (tree.node(i).id == id) position = static_cast<int>(strings.size()) - 1;
    }
    return position;
}

int32_t CurrentLayerId(const plot_layer_tree& tree)
{
    const int i = tree.selected();
    return i >= 0 ? tree.node(i).id : 0;
}

void SelectLayer(plot_layer_tree& tree, int32_t id)
{
    for (int i = 0; i < tree.count(); ++i)
        if (tree.node(i).id == id) {
            tree.select(i);
            return;
        }
}

int new_layer(plot_window_model& model)
{
    const std::string name = "New Layer" + std::to_string(model.layers.count());
    const int node = model.plot.AddLayer(-1, name, true, true);
    if (node >= 0) model.modified = true;
    return node;
}

void rename_layer(plot_window_model& model, int node, const std::string& name)
{
    // An unchanged name returns here too, so ending an edit without a change does not mark the
    // plot modified.
    if (node < 0 || node >= model.layers.count() || model.layers.node(node).name == name) return;
    model.layers.node(node).name = name;
    model.modified = true;
    // The name was written straight into the node, so the listener is called from here, except
    // while the tree is in an update batch.
    if (model.layers.changed && !model.layers.updating()) model.layers.changed();
}

namespace {

// Takes the objects the test picks out of the selection (searching from
// its end) and drops the focus when it is one of them.
template <class Pick>
void drop_from_selection(plot_window_model& model, Pick pick)
{
    TVskList& sel = model.selection;
    std::vector<TVSBase*> gone;
    for (int i = sel.Count() - 1; i >= 0; --i)
        if (pick(sel.GetItem(i))) gone.push_back(sel.GetItem(i));
    // Removal waits until the scan is over, so no index shifts under the loop; the gathered list
    // then serves the focus test as well.
    for (TVSBase* o : gone) sel.Remove(o);
    if (model.focused && std::find(gone.begin(), gone.end(), model.focused) != gone.end()) model.focused = nullptr;
}

} // namespace

bool delete_current_layer(plot_window_model& model)
{
    const int node = model.layers.selected();
    const int32_t id = node >= 0 ? model.layers.node(node).id : 0;
    // The node count shows afterwards whether a layer really went. The result of
    // DeleteCurrentLayer is handed to the caller but does not decide whether the selection is
    // restored.
    const int before = model.layers.count();
    TVskList::layer_delete_questions ask;
    ask.refuse = [](const std::string& text) { message_box(dialog_kind::warning, text); };
    ask.confirm = [](const std::string& question) {
        // Only an explicit yes deletes; any other answer counts as a refusal.
        return message_dialog(dialog_kind::confirmation, question, dialog_button::yes | dialog_button::abort,
                              dialog_result::abort) == dialog_result::yes;
    };
    // The objects of the layer are freed by the deletion: the selection
    // must let go of them first, but only when they do go.
    std::vector<TVSBase*> on_layer;
    for (int i = 0; i < model.selection.Count(); ++i)
        if (model.selection.GetItem(i)->Layer == id) on_layer.push_back(model.selection.GetItem(i));
    // Layer is read while the objects still exist, and the focus pointer is saved so that a
    // refused deletion can put it back.
    const bool focused_on_layer = model.focused && model.focused->Layer == id;
    TVSBase* const focused = model.focused;
    if (focused_on_layer) model.focused = nullptr;
    for (TVSBase* o : on_layer) model.selection.Remove(o);
    const bool deleted = model.plot.DeleteCurrentLayer(ask);
    if (model.layers.count() == before) {
        // Nothing went: the selection is as it was.
        for (TVSBase* o : on_layer) model.selection.Add(o);
        model.focused = focused;
    } else {
        model.modified = true;
    }
    return deleted;
}

void set_layer_visible(plot_window_model& model, int node, bool visible)
{
    if (node < 0 || node >= model.layers.count()) return;
    // Read before the check box is set, so that repeating the present state does not mark the plot
    // modified.
    const bool was = model.layers.node(node).checked;
    model.layers.set_checked(node, visible);
    if (!visible) {
        const int32_t id = model.layers.node(node).id;
        drop_from_selection(model, [id](TVSBase* o) { return o->Layer == id; });
        model.focused = nullptr;
    }
    if (was != visible) model.modified = true;
}

void make_all_visible(plot_window_model& model)
{
    model.layers.begin_update();
    for (int i = 0; i < model.layers.count(); ++i) model.layers.set_checked(i, true);
    model.layers.end_update();
    // Objects carry a Visible flag of their own besides the check of their layer, so both are set.
    for (int i = 0; i < model.plot.Count(); ++i) model.plot.GetItem(i)->Visible = true;
    model.modified = true;
}

bool change_layer(plot_window_model& model, const change_layer_dialog& dialog)
{
    if (!model.focused || !dialog) return false;
    std::vector<layer_entry> layers;
    const int position = ListLayers(model.layers, model.focused->Layer, layers);
    int32_t id = -1;
    // The id starts at -1, so a dialog that returns true without choosing a layer is treated as
    // cancelled.
    if (!dialog(layers, position, id) || id < 0) return false;
    for (int i = 0; i < model.selection.Count(); ++i) model.selection.GetItem(i)->Layer = id;
    model.modified = true;
    return true;
}

// ---- Diagram Boundaries ----

std::string diagram_bounds::check(std::string* field) const
{
    // Equal extents are refused as well, since they would leave no width. West and East are tested
    // first, so when both pairs are wrong only XMinEd is named; field is left untouched on
    // success.
    if (x_min >= x_max) {
        if (field) *field = "XMinEd";
        return "The West extent must be less than the East extent.";
    }
    if (y_min >= y_max) {
        if (field) *field = "YMinEd";
        return "The South extent must be less than the North extent.";
    }
    return "";
}

void diagram_bounds::take_extents(double x0, double y0, double x1, double y1)
{
    // Margins are shares of the bare box, not of the widened one: with 5 per cent, 0 to 200
    // becomes -10 to 210. Working from the arguments keeps repeated calls with the same box from
    // growing the result.
    const double w = x1 - x0, h = y1 - y0;
    x_min = x0 - left * w / 100;
    y_min = y0 - bottom * h / 100;
    x_max = x1 + right * w / 100;
    y_max = y1 + top * h / 100;
}

void diagram_bounds::scan_extents(TVskList& plot)
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    plot.ComputeExtents(x0, y0, x1, y1);
    take_extents(x0, y0, x1, y1);
}

void diagram_bounds::project_dimensions()
{
    project_dimension_values values;
    // Without a hook, or when it gives null, the default project values are used.
    if (core_hooks().project_dimensions.current)
        if (const project_dimension_values* p = core_hooks().project_dimensions.current()) values = *p;
    take_extents(values.Xmin, values.Ymin, values.Xmax, values.Ymax);
}

void diagram_bounds::up_down(int step)
{
    // Each margin is clamped on its own, so unequal margins can meet at a limit: 99 and 100 raised
    // by 1 both end at 100.
    for (int* m : {&top, &left, &bottom, &right}) *m = std::clamp(*m + step, 0, 100);
}
