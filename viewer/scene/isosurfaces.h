#pragma once
// The isosurface: where a solid model's values equal one level, built by
// marching tetrahedra (six a cell) and closed on the model's outer faces
// by caps of one colour or banded by a contour interval.
#include <cstdint>
#include <string>
#include <vector>

#include "viewer/scene/solid_models.h"

class T3DIsoSurface : public T3DSolidModel {
public:
    T3DIsoSurface(scene_node* node, std::string name, T3DObjectKind kind = scene_kind::isosurface);

    void Draw(TDrawBase* drawer, bool fast, int pass) override;
    void WriteXML(_xmlNode* parent) override;
    // The model's loading, then the cap interval from the colour range
    // (the major interval of 20 divisions).
    void LoadData() override;
    // The node colours (for child slices), then the surface.
    void ApplyColors() override;
    // Rebuilds the triangle list; true when a triangle was made.
    bool BuildSurface();
    // The nodes at or above the level times the three spacings.
    double VolumeAboveLevel() const;

    int DrawStyle = 0;
    double IsoLevel = 0;
    double NullValue = 0;
    bool MarchingCubes = false;
    double CapInterval = 0;
    int CapStyle = 0;
    // Three floats a vertex (easting, elevation, northing) and a normal,
    // one colour a vertex, one value a triangle.
    std::vector<float> IsoVertices;
    std::vector<TColor4f> IsoColors;
    std::vector<float> IsoNormals;
    std::vector<double> IsoValues;

protected:
    void ReadKindChild(_xmlNode* child) override;
    void WriteSurfaceChildren(_xmlNode* element) const;

private:
    struct corner {
        TVertex3d p;
        double v;
    };
    void AddIsoTriangle(const TVertex3d& a, const TVertex3d& b, const TVertex3d& c, const TVector3f& n, double value);
    void Tetrahedron(const corner (&t)[4]);
    void SolidCap(const corner (&face)[4], const TVector3f& n);
    void ContouredCap(const corner (&face)[4], const TVector3f& n);
    void Fan(const std::vector<TVertex3d>& points, const TVector3f& n, double value);
};

bool complete_isosurface(T3DBase& object, _xmlNode* element);
