#pragma once
// The scene tree: a plain tree of nodes (text, check box, image, the scene
// object it holds, children) that the window shows. A new tree holds the
// 17 fixed nodes, which the viewer addresses by their absolute position:
//
//   0 Reference          1 Orientation, 2 Axes, 3 World Outline (4 Top,
//                        5 Base, 6 West, 7 North, 8 East, 9 South), 10 Labels
//  11 Tables             12 Lithology, 13 Stratigraphy, 14 Well Construction
//  15 Legends            the legends
//  16 Data               the scene's objects
//
// A node owns its object and its children; removing a node frees its
// object first, then the nodes below it.
#include <memory>
#include <string>
#include <vector>

#include "viewer/scene/scene_object.h"

struct scene_node {
    std::string text;
    bool checked = false;
    bool show_check_box = false;
    bool expanded = false;
    int image_index = -1;
    int selected_image_index = -1;
    std::unique_ptr<T3DBase> object;
    scene_node* parent = nullptr;
    std::vector<std::unique_ptr<scene_node>> children;

    scene_node() = default;
    ~scene_node();
    scene_node(const scene_node&) = delete;
    scene_node& operator=(const scene_node&) = delete;

    scene_node* add_child(const std::string& child_text);
    // Frees the child's object, then the child and everything below it.
    void remove_child(scene_node* child);
    void clear_children();
    // 0 for a top-level node.
    int level() const;
};

class scene_tree {
public:
    // Fixed positions.
    enum : int {
        reference = 0, orientation = 1, axes = 2, world_outline = 3, top = 4, base = 5, west = 6, north = 7,
        east = 8, south = 9, labels = 10, tables = 11, lithology = 12, stratigraphy = 13,
        well_construction = 14, legends = 15, data = 16
    };

    scene_tree();

    // The top-level nodes, in order.
    const std::vector<std::unique_ptr<scene_node>>& top_level() const { return root_.children; }
    // The node at the absolute (pre-order) position, or null.
    scene_node* node_at(int position) const;
    // The absolute (pre-order) position of the node, -1 when it is not in
    // the tree; one walk of the tree.
    int position_of(const scene_node* node) const;
    // The fixed nodes below the Legends node move the Data node: its
    // absolute position (-1 when there is none).
    int data_node_index() const;
    scene_node& fixed(int position) const;  // for positions 0 to 15
    scene_node& legends_node() const { return *root_.children[2]; }
    scene_node& data_node() const { return *root_.children[3]; }
    // Every node in pre-order.
    int node_count() const;

    // Frees every legend and every data object.
    void clear_scene();

    // The first child whose text equals the text without regard to case.
    static scene_node* find_child_node(const scene_node& node, const std::string& text);

private:
    scene_node root_;
    std::vector<scene_node*> fixed_;  // the 17 fixed nodes in creation order
};
