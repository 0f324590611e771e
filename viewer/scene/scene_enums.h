#pragma once
// The enumerations of the scene documents with the names the files carry
// (compared case-sensitively).
#include <string>

// A list of names whose positions are the values.
struct scene_enum {
    const char* const* names;
    int count;
};

namespace scene_enums {
extern const scene_enum color_type;     // TColorType: gcSolid ... gcContinuous
extern const scene_enum color_quality;  // TColorQuality: cqLowest, cq16, cq32, cq64
extern const scene_enum fill_type;      // TFillType: ftWire, ftSolid, ftPoints, ftHidden
extern const scene_enum cap_style;      // TCapStyle: csSolid, csContoured, csNone
extern const scene_enum draw_style;     // TDrawStyle: dsWireFrame, dsSolid, dsHidden
extern const scene_enum model_type;     // TModelType: mtWireFrame ... mtVoxels
extern const scene_enum slice_type;     // TSliceType: stHorz, stNorth, stEast, stOblique
}

// The value of the name, or fallback when the list has no such name.
int scene_enum_value(const scene_enum& list, const std::string& name, int fallback);
// The name of the value; empty for a value outside the list.
std::string scene_enum_name(const scene_enum& list, int value);

// TColorType values that the readers and writers name.
enum : int {
    gcSolid = 0, gcCold2Hot = 1, gcHot2Cold = 2, gcColorTable = 3, gcLithTable = 4, gcStratTable = 5,
    gcLithology = 6, gcStratigraphy = 7, gcHydroStratigraphy = 8, gcWellConstruction = 9, gcContinuous = 10
};
enum : int { cqLowest = 0, cq16 = 1, cq32 = 2, cq64 = 3 };
enum : int { ftWire = 0, ftSolid = 1, ftPoints = 2, ftHidden = 3 };
enum : int { csSolid = 0, csContoured = 1, csNone = 2 };
enum : int { dsWireFrame = 0, dsSolid = 1, dsHidden = 2 };
enum : int { mtWireFrame = 0, mtXYZPlanes = 1, mtPoints = 2, mtNone = 3, mtVoxels = 4 };
enum : int { stHorz = 0, stNorth = 1, stEast = 2, stOblique = 3 };
