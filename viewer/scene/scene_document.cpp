// The scene document.
#include "viewer/scene/scene_document.h"

#include "viewer/scene/scene_object.h"

// Keeps the scene's shared state: a table type selects a pattern list, and finish_load settles the
// world extent and file status once reading has filled g_load_extent.
scene_document::scene_document() { walls[1].fill_enabled = true; }

TPatternList& scene_document::pattern_list(int table_type)
{
    switch (table_type) {
    case 0: return lithology;
    case 2: return well_construction;
    case 3: return hydro_stratigraphy;
    default: return stratigraphy;
    }
}

const TPatternList& scene_document::pattern_list(int table_type) const
{
    return const_cast<scene_document*>(this)->pattern_list(table_type);
}

void scene_document::clear_pattern_lists()
{
    lithology.Clear();
    stratigraphy.Clear();
    well_construction.Clear();
    hydro_stratigraphy.Clear();
}

void scene_document::finish_load(const std::string& file, bool append, bool was_empty)
{
    // An append to an empty scene has no earlier box worth joining, so it takes the load box
    // alone.
    if (!append || was_empty) {
        g_world_extent = g_load_extent;
    } else {
        extent_union(g_world_extent, g_load_extent, g_world_extent);
    }
    // Applies to both branches, so no scale from a load or union survives.
    g_world_extent.scale = 1.0;
    if (!append) {
        file_name = file;
        saved = true;
    } else {
        saved = false;
    }
    tree.data_node().expanded = true;
}
