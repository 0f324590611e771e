#pragma once
// The scene as the viewer holds it: the scene tree with its objects, the
// four pattern tables, the background colour and the reference cage's
// planes, and the file it came from.
#include <array>
#include <cstdint>
#include <string>

#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/window/grid_op_rec.h"

struct scene_document {
    scene_document();

    scene_tree tree;
    TPatternList lithology{"Lithology"};
    TPatternList stratigraphy{"Stratigraphy"};
    TPatternList well_construction{"Well Construction"};
    TPatternList hydro_stratigraphy{"Hydro-Stratigraphy"};
    // The list of table type 0 lithology, 1 stratigraphy, 2 well
    // construction, 3 hydro-stratigraphy (any other: stratigraphy).
    TPatternList& pattern_list(int table_type);
    const TPatternList& pattern_list(int table_type) const;
    void clear_pattern_lists();

    int32_t background_color = 0;   // packed RGB
    // The walls Top, Base, West, North, East and South of the reference
    // cage (tree positions 4 to 9); the base wall is filled. They belong
    // to the window: loading a scene changes only what its OGRID elements
    // give.
    std::array<TGridOpRec, 6> walls;

    std::string file_name = "untitled";
    bool saved = true;

    // After a file was read: the world box becomes the load box (an append
    // to a scene that held objects joins the two), the file becomes the
    // scene's (an append leaves it unsaved), the data node opens.
    void finish_load(const std::string& file, bool append, bool was_empty);
};
