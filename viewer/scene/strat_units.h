#pragma once
// The stratigraphic unit: the layer between a top and a base grid of one
// lattice, drawn as wire meshes, points or filled surfaces with its four
// vertical sides, in one colour whose opacity drops where the layer is
// thinner than a given height.
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/scene/scene_object.h"

struct TStratNode {
    double Top = 0, Base = 0;
};
struct TStratNormal {
    TVector3f Top, Base;
};

class T3DStratUnit : public T3DBase {
public:
    T3DStratUnit(scene_node* node, std::string name);

    void Draw(TDrawBase* drawer, bool quick, int pass) override;
    bool ReadXML(_xmlNode* element) override;
    void WriteXML(_xmlNode* parent) override;
    void AddRecord(const std::string&, int) override {}

    // Locates and reads both grid files, checks that their headers agree,
    // fills the nodes, extent and normals; failures are shown as error
    // boxes and leave the arrays empty.
    void LoadGrids();
    // The unit colour with the node's opacity: the object's, or at most
    // ThinOpacity where the layer is thinner than MinThickness.
    TColor4f NodeColor(int i, int j) const;

    const TStratNode& NodeAt(int i, int j) const { return Nodes[Index(i, j)]; }
    const TStratNormal& NormalAt(int i, int j) const { return Normals[Index(i, j)]; }

    std::vector<TStratNode> Nodes;       // [i][j] at i x (NY + 1) + j
    std::vector<TStratNormal> Normals;
    bool Loaded = false;
    std::string TopGridFile, BaseGridFile;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0;
    double XSpacing = 0, YSpacing = 0;
    int32_t NX = 0, NY = 0;
    int FillType = 1;
    bool SmoothFill = true;
    TColor4f Color{0, 0, 0, 1};
    float PointSize = 1.0f;
    float LineWidth = 1.0f;
    bool Sides = true;
    double MinThickness = 0;
    double ThinOpacity = 0;

private:
    size_t Index(int i, int j) const { return static_cast<size_t>(i) * static_cast<size_t>(NY + 1) + static_cast<size_t>(j); }
    void ComputeNormals();
    void DrawWire(TDrawBase& gl);
    void DrawPoints(TDrawBase& gl);
    void DrawSurfaces(TDrawBase& gl);
    void DrawSides(TDrawBase& gl);
};

// The scene reader's completion: the grids loaded and the load extent
// widened by the unit's ranges; false when they did not load.
bool complete_strat_unit(T3DBase& object, _xmlNode* element);
