// The scene tree and its fixed nodes.
#include "viewer/scene/scene_tree.h"

#include <algorithm>

#include "core/number_text.h"

// Keeps a tree of nodes in which a parent owns its children through unique_ptr, and turns
// pre-order positions into nodes and back. The constructor hangs the fixed nodes under a hidden
// root and keeps pointers to them in creation order, which is also their pre-order in a new tree.
// Lookups start at the root's first child, so the root itself has no position. Removing a child
// frees its object before the nodes below it. Clearing the scene empties just the Legends and Data
// nodes, so the kept pointers stay valid.
scene_node::~scene_node()
{
    // The object goes before the nodes below it.
    object.reset();
    clear_children();
}

scene_node* scene_node::add_child(const std::string& child_text)
{
    auto child = std::make_unique<scene_node>();
    child->text = child_text;
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

void scene_node::remove_child(scene_node* child)
{
    const auto it = std::find_if(children.begin(), children.end(),
                                 [child](const std::unique_ptr<scene_node>& c) { return c.get() == child; });
    if (it == children.end()) return;
    (*it)->object.reset();
    children.erase(it);
}

void scene_node::clear_children()
{
    // From the last, so that a long list is not shifted at each removal.
    while (!children.empty()) {
        children.back()->object.reset();
        children.pop_back();
    }
}

int scene_node::level() const
{
    // Starts at -1 because the hidden root counts as a parent: a top-level node has one step up
    // and gets 0, while the root itself gets -1.
    int n = -1;
    for (const scene_node* p = parent; p != nullptr; p = p->parent) ++n;
    return n;
}

namespace {

int count_below(const scene_node& node)
{
    int n = 0;
    for (const auto& child : node.children) n += 1 + count_below(*child);
    return n;
}

// The node at the pre-order position below node (position 0 is its first
// child), counting down in position.
scene_node* find_at(const scene_node& node, int& position)
{
    for (const auto& child : node.children) {
        if (position == 0) return child.get();
        --position;
        // The position is shared by reference, so a subtree without the hit has used up its own
        // nodes when the search moves to the next sibling.
        if (scene_node* hit = find_at(*child, position)) return hit;
    }
    return nullptr;
}

// Counts position up through the nodes below node in pre-order until it
// meets the wanted one.
bool walk_to(const scene_node& node, const scene_node* wanted, int& position)
{
    for (const auto& child : node.children) {
        if (child.get() == wanted) return true;
        ++position;
        if (walk_to(*child, wanted, position)) return true;
    }
    return false;
}

} // namespace

scene_tree::scene_tree()
{
    root_.text = "(root)";
    const auto fixed_node = [this](scene_node& parent, const char* text, bool check_box, bool checked) {
        scene_node* node = parent.add_child(text);
        node->show_check_box = check_box;
        node->checked = checked;
        fixed_.push_back(node);
        return node;
    };
    scene_node* reference_node = fixed_node(root_, "Reference", false, false);
    reference_node->expanded = true;
    fixed_node(*reference_node, "Orientation", true, true)->image_index = 0;
    fixed_node(*reference_node, "Axes", true, true)->image_index = 1;
    scene_node* outline = fixed_node(*reference_node, "World Outline", true, true);
    outline->image_index = 2;
    outline->expanded = true;
    for (const char* wall : {"Top", "Base", "West", "North", "East", "South"})
        fixed_node(*outline, wall, true, true)->image_index = 3;
    fixed_node(*reference_node, "Labels", true, true)->image_index = 4;
    scene_node* tables_node = fixed_node(root_, "Tables", false, false);
    tables_node->expanded = true;
    for (const char* table : {"Lithology", "Stratigraphy", "Well Construction"})
        fixed_node(*tables_node, table, false, false)->image_index = 36;
    fixed_node(root_, "Legends", false, false);
    fixed_node(root_, "Data", false, false);
    // Runs last because the image indexes are assigned after fixed_node has returned.
    for (scene_node* node : fixed_) node->selected_image_index = node->image_index;
}

scene_node* scene_tree::node_at(int position) const
{
    if (position < 0) return nullptr;
    return find_at(root_, position);
}

int scene_tree::position_of(const scene_node* node) const
{
    int position = 0;
    return node != nullptr && walk_to(root_, node, position) ? position : -1;
}

// Data follows Legends and all that hangs below it: with two childless legends the result is 15 +
// 1 + 2 = 18.
int scene_tree::data_node_index() const { return legends + 1 + count_below(legends_node()); }

scene_node& scene_tree::fixed(int position) const
{
    // The kept pointers do not depend on how many legends there are, unlike node_at. A position
    // outside the list makes at() throw.
    return position == legends ? legends_node() : *fixed_.at(static_cast<std::size_t>(position));
}

int scene_tree::node_count() const { return count_below(root_); }

void scene_tree::clear_scene()
{
    legends_node().clear_children();
    data_node().clear_children();
}

scene_node* scene_tree::find_child_node(const scene_node& node, const std::string& text)
{
    for (const auto& child : node.children)
        if (same_text_ci(child->text, text)) return child.get();
    return nullptr;
}
