// The factory table of the scene kinds built so far.
#include "viewer/scene/scene_kinds.h"

#include "viewer/scene/legends.h"
#include "viewer/scene/scene_group.h"
#include "viewer/scene/scene_shapes.h"
#include "viewer/scene/flat_objects.h"
#include "viewer/scene/surface_grids.h"
#include "viewer/scene/solid_models.h"
#include "viewer/scene/isosurfaces.h"
#include "viewer/scene/morph_models.h"
#include "viewer/scene/strat_units.h"

namespace {

// Maps a kind number to a pair of functions: one makes an empty object of the matching class for a
// node, the other finishes it once its element has been read. The lookup is a plain switch whose
// cases hold one constant entry each and hand out its address, so the caller gets a pointer that
// stays good for the whole run and must not free it. The create functions pass an empty name, as
// the name comes later from the element. A kind without a case gives null, which callers have to
// test before they use the entry.
std::unique_ptr<T3DBase> create_group(scene_node* node) { return std::make_unique<T3DGroup>(node, std::string()); }
// Each instance is a plain function whose address fits scene_kind_entry::create. T must derive
// from T3DBase and accept a node and a name alone. The kind is then whatever that constructor
// settles on, so a class that serves two kinds needs a function of its own for the second.
template <class T>
std::unique_ptr<T3DBase> create_shape(scene_node* node)
{
    return std::make_unique<T>(node, std::string());
}

// T3DDrapeGrid serves kinds 4 and 5. create_shape leaves the kind to the constructor, so kind 5
// has to be passed here as a third argument; without it the object would get the same Kind as a
// plain drape.
std::unique_ptr<T3DBase> create_drape_5(scene_node* node)
{
    return std::make_unique<T3DDrapeGrid>(node, std::string(), scene_kind::transparent_image_drape);
}

} // namespace

const scene_kind_entry* scene_kind_factory(T3DObjectKind kind)
{
    // A group's children are read by the group reader itself.
    static const scene_kind_entry group{create_group, nullptr};
    // The braces of each case keep the equal names e apart, and static storage keeps the returned
    // address valid after the return.
    switch (kind) {
    case scene_kind::group: return &group;
    // The shapes from here to the arrow widen g_load_extent in their own ReadXML, so they need no
    // complete function.
    case scene_kind::radius_boring: { static const scene_kind_entry e{create_shape<T3DRadiusBoring>, nullptr}; return &e; }
    case scene_kind::vertical_tank: { static const scene_kind_entry e{create_shape<T3DVTank>, nullptr}; return &e; }
    case scene_kind::horizontal_tank: { static const scene_kind_entry e{create_shape<T3DHTank>, nullptr}; return &e; }
    case scene_kind::cones: { static const scene_kind_entry e{create_shape<T3DCones>, nullptr}; return &e; }
    case scene_kind::spheres: { static const scene_kind_entry e{create_shape<T3DSpheres>, nullptr}; return &e; }
    case scene_kind::oblates: { static const scene_kind_entry e{create_shape<T3DOblates>, nullptr}; return &e; }
    case scene_kind::disks: { static const scene_kind_entry e{create_shape<T3DDisks>, nullptr}; return &e; }
    case scene_kind::arrow: { static const scene_kind_entry e{create_shape<T3DArrow>, nullptr}; return &e; }
    // complete_flat_object is shared by the kinds from here to the billboard, so it has to cope
    // with each of their classes through the T3DBase reference it gets.
    case scene_kind::info: { static const scene_kind_entry e{create_shape<T3DInfo>, complete_flat_object}; return &e; }
    case scene_kind::line: { static const scene_kind_entry e{create_shape<T3DLine>, complete_flat_object}; return &e; }
    case scene_kind::polyline: { static const scene_kind_entry e{create_shape<T3DPolyline>, complete_flat_object}; return &e; }
    case scene_kind::lines: { static const scene_kind_entry e{create_shape<T3DLines>, complete_flat_object}; return &e; }
    case scene_kind::polygon: { static const scene_kind_entry e{create_shape<T3DPolygon>, complete_flat_object}; return &e; }
    case scene_kind::triangle: { static const scene_kind_entry e{create_shape<T3DTriangle>, complete_flat_object}; return &e; }
    case scene_kind::triangle_list: { static const scene_kind_entry e{create_shape<T3DTriangleList>, complete_flat_object}; return &e; }
    case scene_kind::height_cube: { static const scene_kind_entry e{create_shape<T3DHeightCube>, complete_flat_object}; return &e; }
    case scene_kind::text: { static const scene_kind_entry e{create_shape<T3DText>, complete_flat_object}; return &e; }
    case scene_kind::bitmap_text: { static const scene_kind_entry e{create_shape<TBmpText>, complete_flat_object}; return &e; }
    case scene_kind::bitmap: { static const scene_kind_entry e{create_shape<T3DBitmap>, complete_flat_object}; return &e; }
    case scene_kind::clip_bitmap: { static const scene_kind_entry e{create_shape<T3DBitmapClipped>, complete_flat_object}; return &e; }
    case scene_kind::billboard: { static const scene_kind_entry e{create_shape<T3DBillboard>, complete_flat_object}; return &e; }
    case scene_kind::elevation_grid: { static const scene_kind_entry e{create_shape<T3DElevGrid>, complete_elevation_grid}; return &e; }
    case scene_kind::flat_grid: { static const scene_kind_entry e{create_shape<T3DFlatGrid>, complete_flat_grid}; return &e; }
    case scene_kind::vertical_grid: { static const scene_kind_entry e{create_shape<T3DVerticalGrid>, complete_vertical_grid}; return &e; }
    case scene_kind::image_drape: { static const scene_kind_entry e{create_shape<T3DDrapeGrid>, complete_drape_grid}; return &e; }
    case scene_kind::transparent_image_drape: { static const scene_kind_entry e{create_drape_5, complete_drape_grid}; return &e; }
    case scene_kind::solid_model: { static const scene_kind_entry e{create_shape<T3DSolidModel>, complete_solid_model}; return &e; }
    case scene_kind::slice: { static const scene_kind_entry e{create_shape<T3DSlice>, nullptr}; return &e; }
    case scene_kind::isosurface: { static const scene_kind_entry e{create_shape<T3DIsoSurface>, complete_isosurface}; return &e; }
    case scene_kind::morph_model: { static const scene_kind_entry e{create_shape<T3DMorphModel>, complete_morph_model}; return &e; }
    case scene_kind::strat_unit: { static const scene_kind_entry e{create_shape<T3DStratUnit>, complete_strat_unit}; return &e; }
    case scene_kind::legend: { static const scene_kind_entry e{create_shape<T3DLegend>, nullptr}; return &e; }
    case scene_kind::pattern_legend: { static const scene_kind_entry e{create_shape<T3DPatLegend>, nullptr}; return &e; }
    // Reached by 0, by the end markers 2, 18 and 21, and by 8, 15 and 30. element_kind can still
    // return these, 15 for BORING for example, so a recognised name is no promise of an entry. A
    // new kind needs a case above as well as its row in the kind table.
    default: return nullptr;
    }
}
