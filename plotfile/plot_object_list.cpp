/*
 * Keeps the objects of a plot in order together with its layer tree and extents, and loads, saves,
 * draws and deletes them. Objects refer to layers by id, and the tree decides whether an object is
 * drawn; without a tree nothing is. Loading hands this list to the reader as its target, while
 * saving writes the layers first and then the objects in list order. An owning list deletes what
 * it removes; another merely forgets it. Extents widen as boxes are reported and return to the
 * inverted state only on a reset.
 */
#include "plotfile/plot_object_list.h"

#include <QString>

#include <algorithm>
#include <chrono>

#include "core/error_object.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "plotfile/plot_object_reader.h"
#include "plotfile/plot_writer.h"

namespace {

bool same_name(const std::string& a, const std::string& b)
{
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

} // namespace

void plot_layer_tree::set_checked(int i, bool on)
{
    node(i).checked = on;
    notify();
}

int plot_layer_tree::add(const plot_layer_node& n)
{
    nodes_.push_back(n);
    notify();
    return count() - 1;
}

// Indices after the removed node move down by one, and the selection follows its node: with 3
// selected, removing 1 leaves 2 selected. Removing the selected node leaves -1, so the caller has
// to choose another.
void plot_layer_tree::remove(int i)
{
    if (i < 0 || i >= count()) return;
    nodes_.erase(nodes_.begin() + i);
    if (selected_ == i) selected_ = -1;
    else if (selected_ > i) --selected_;
    notify();
}

void plot_layer_tree::clear()
{
    nodes_.clear();
    selected_ = -1;
    notify();
}

// With nested updates only the outermost end reaches zero and reports. It reports even when
// nothing changed, and a surplus call cannot drive the counter below zero.
void plot_layer_tree::end_update()
{
    if (updating_ > 0) --updating_;
    notify();
}

void plot_layer_tree::notify()
{
    if (updating_ == 0 && changed) changed();
}

TVskList::TVskList(bool owns_objects) : owns_(owns_objects) {}

TVskList::~TVskList()
{
    if (owns_)
        for (TVSBase* o : items_) delete o;
}

// An owning list takes over the object here and must hold it only once, since every entry is
// deleted at the end. Neither the object's Owner nor the extents are touched.
int TVskList::Add(TVSBase* object)
{
    items_.push_back(object);
    return Count() - 1;
}

// In an owning list the pointer is dead after a successful call. An object that isn't found is
// left alone and gives -1.
int TVskList::Remove(TVSBase* object)
{
    const auto it = std::find(items_.begin(), items_.end(), object);
    if (it == items_.end()) return -1;
    const int index = static_cast<int>(it - items_.begin());
    items_.erase(it);
    if (owns_) delete object;
    return index;
}

// The target is the index after the move: taking A from 0 to 2 in A B C D first leaves B C D, then
// gives B C A D. Since Draw follows list order, this changes which object is painted over which.
void TVskList::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
    TVSBase* o = items_[static_cast<size_t>(from)];
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, o);
}

int TVskList::RemoveIf(const std::function<bool(TVSBase*)>& pick)
{
    const size_t before = items_.size();
    const auto kept_end = std::remove_if(items_.begin(), items_.end(), [&](TVSBase* o) {
        if (!pick(o)) return false;
        // Deleting inside the predicate works because it runs once per entry and the algorithm
        // then shifts only pointers, without looking into the objects. The pick function must not
        // change the list itself.
        if (owns_) delete o;
        return true;
    });
    items_.erase(kept_end, items_.end());
    return static_cast<int>(before - items_.size());
}

void TVskList::Clear()
{
    // LoadFromFile sets Loading before it clears, so the message appears only when a file replaces
    // the contents.
    if (Loading) status_message("Emptying the graphics buffer...");
    if (owns_)
        for (TVSBase* o : items_) delete o;
    items_.clear();
    ResetExtents();
}

void TVskList::ResetExtents()
{
    XMin = YMin = ZMin = 1e27;
    XMax = YMax = ZMax = -1e27;
}

// Takes the minimum and maximum of each axis in pairs, unlike ComputeExtents, which takes both
// minima first. All are doubles, so the compiler won't notice a mix-up.
void TVskList::WidenExtents(double x_min, double x_max, double y_min, double y_max, double z_min, double z_max)
{
    XMin = std::min(XMin, x_min);
    XMax = std::max(XMax, x_max);
    YMin = std::min(YMin, y_min);
    YMax = std::max(YMax, y_max);
    ZMin = std::min(ZMin, z_min);
    ZMax = std::max(ZMax, z_max);
}

// With y upwards, bottom is the minimum and top the maximum. An inverted empty box changes
// nothing, and the z range is left alone.
void TVskList::WidenBounds(const world_rect& r)
{
    XMin = std::min(XMin, r.left);
    XMax = std::max(XMax, r.right);
    YMin = std::min(YMin, r.bottom);
    YMax = std::max(YMax, r.top);
}

// Recomputes every box at the current Scale, which can also widen the extents of the objects'
// owner. An empty list gives 1e27 and -1e27, so a caller has to check for minimum above maximum.
void TVskList::ComputeExtents(double& x_min, double& y_min, double& x_max, double& y_max)
{
    x_min = y_min = 1e27;
    x_max = y_max = -1e27;
    for (TVSBase* o : items_) {
        o->UpdateBounds(Scale);
        x_min = std::min(x_min, o->Bounds.left);
        x_max = std::max(x_max, o->Bounds.right);
        y_min = std::min(y_min, o->Bounds.bottom);
        y_max = std::max(y_max, o->Bounds.top);
    }
}

void TVskList::library_files(std::string& patterns, std::string& symbols) const
{
    patterns = pattern_file.empty() ? read_setting_string("TABLES", "PATTERN_TABLE") : pattern_file;
    symbols = symbol_file.empty() ? read_setting_string("TABLES", "SYMBOL_TABLE") : symbol_file;
}

io_error TVskList::LoadFromFile(const std::string& file_name, bool append)
{
    Loading = true;
    // Resets the flag on every way out, including an exception from the calls ahead of the try
    // block.
    struct loading_guard {
        bool& flag;
        ~loading_guard() { flag = false; }
    } guard{Loading};
    if (!append) {
        Clear();
        if (LayerTree) LayerTree->clear();
    }
    std::string patterns, symbols;
    library_files(patterns, symbols);
    io_error damage;
    try {
        TVskReader reader(patterns, symbols);
        reader.file_name = file_name;
        reader.Target = this;
        damage = reader.Read();
        const plot_extents_payload& e = reader.extents;
        WidenExtents(e.x_min, e.x_max, e.y_min, e.y_max, e.z_min, e.z_max);
    } catch (const std::exception& e) {
        // Nothing is rolled back here: objects that the reader had already added stay in the list,
        // and the extents stated by the file are not applied.
        damage = {io_error_code::cannot_read, e.what()};
    }
    if (LayerTree && LayerTree->count() > 0) LayerTree->select(0);
    return damage;
}

bool TVskList::SaveToFile(const std::string& file_name, std::string* failure)
{
    try {
        write_plot_file(file_name);
    } catch (const std::exception& e) {
        if (failure) *failure = e.what();
        return false;
    }
    return true;
}

void TVskList::write_plot_file(const std::string& file_name)
{
    std::string patterns, symbols;
    library_files(patterns, symbols);
    g_primal_object writer(patterns, symbols);
    writer.begin_plot(file_name);
    // Starting the plot wrote the "Default" layer (id 0). Every other node
    // is written, also a first node that is not "Default" (after the user
    // deleted that layer), so that no object refers to a missing layer.
    if (LayerTree)
        for (int i = 0; i < LayerTree->count(); ++i) {
            const plot_layer_node& n = LayerTree->node(i);
            if (n.id == 0 && same_name(n.name, "Default")) continue;
            writer.write_layer(short_text(n.name), n.checked, 0, n.id);
        }
    // Layers come first so that each id is known before an object uses it. The result is ignored:
    // an object with too few points writes nothing and is left out of the file.
    for (TVSBase* o : items_) o->WriteTo(writer);
    writer.finish();
}

void TVskList::Draw(vsk2can_object& renderer)
{
    if (LayerTree) {
        // The visibility of each layer id once, not per object.
        std::vector<std::pair<int32_t, bool>> seen;
        auto visible = [&](int32_t id) {
            for (const auto& s : seen)
                if (s.first == id) return s.second;
            const bool v = LayerVisible(id);
            seen.push_back({id, v});
            return v;
        };
        for (TVSBase* o : items_)
            if (visible(o->Layer)) o->Draw(renderer);
    }
    // Objects read this through hit_tolerance, so hit tests follow the scale last drawn: a scale
    // of 2 gives 0.25. It is set even when there is no tree.
    HitTolerance = renderer.horizontal_scale / 8;
}

void TVskList::DrawHandles(vsk2can_object& renderer, bool vertex)
{
    for (TVSBase* o : items_)
        if (LayerVisible(o->Layer)) o->DrawHandles(renderer, vertex);
}

int TVskList::FindLayer(const std::string& name, int32_t id) const
{
    if (!LayerTree) return -1;
    for (int i = 0; i < LayerTree->count(); ++i) {
        const plot_layer_node& n = LayerTree->node(i);
        // Both id and name have to match, with case ignored in the name.
        if (n.id == id && same_name(n.name, name)) return i;
    }
    return -1;
}

int TVskList::AddLayer(int32_t id, const std::string& name, bool select, bool visible)
{
    if (!LayerTree) return -1;
    // An id of -1 asks for a fresh one, which needs no search for duplicates.
    if (id == -1) id = new_layer_id();
    else if (FindLayer(name, id) >= 0) return -1;
    // Adding and selecting are grouped so that listeners hear of one finished change.
    LayerTree->begin_update();
    plot_layer_node n;
    n.name = name.empty() ? "New Layer" : name;
    n.id = id;
    n.checked = visible;
    const int index = LayerTree->add(n);
    if (select) LayerTree->select(index);
    LayerTree->end_update();
    return index;
}

bool TVskList::LayerVisible(int32_t id) const
{
    if (!LayerTree) return false;
    for (int i = 0; i < LayerTree->count(); ++i)
        if (LayerTree->node(i).id == id) return LayerTree->node(i).checked;
    return false;
}

// True means that objects were deleted, not that the layer went: an empty layer is removed without
// a question and still gives false.
bool TVskList::DeleteCurrentLayer(const layer_delete_questions& ask)
{
    if (!LayerTree || LayerTree->count() <= 1) {
        if (ask.refuse) ask.refuse("You must have at least 1 layer in your drawing.");
        return false;
    }
    const int current = LayerTree->selected();
    if (current < 0) return false;
    const int32_t id = LayerTree->node(current).id;
    int count = 0;
    for (TVSBase* o : items_)
        if (o->Layer == id) ++count;
    bool deleted = false;
    if (count > 0) {
        // A missing confirm function counts as a refusal, so objects are never deleted unasked.
        if (!ask.confirm ||
            !ask.confirm("Do you want to delete the " + std::to_string(count) + " items in this layer?"))
            return false;
        // One pass: the objects of the layer are deleted and the others
        // close up in their order.
        const auto kept_end = std::remove_if(items_.begin(), items_.end(), [&](TVSBase* o) {
            if (o->Layer != id) return false;
            // Other lists that refer to these objects, such as a selection, must not use them
            // after this.
            if (owns_) delete o;
            return true;
        });
        items_.erase(kept_end, items_.end());
        deleted = true;
    }
    LayerTree->begin_update();
    LayerTree->remove(current);
    LayerTree->end_update();
    // Removing the current node cleared the selection, so the first layer takes over; at least one
    // is left because of the check at the top.
    LayerTree->select(0);
    return deleted;
}
