#pragma once
// The base of the grid and model objects: the data lattice, the colour
// settings and filter, the reading of a grid file, the colour table, the
// node colours, the colour-band and cell triangles the kinds draw from,
// and the information lines every grid shows.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/scene/colour_tables.h"
#include "viewer/scene/scene_object.h"

class TPatternList;

// One lattice node: its value and the colour it is drawn with.
struct TGridNode {
    double Value = 0;
    TColor4f NodeColor{0, 0, 0, 0};
};

// The lattice [x index][y index][z index], held in one block.
class TNxMxLArray {
public:
    void resize(int columns, int rows, int levels);
    void clear() { nodes_.clear(), columns_ = rows_ = levels_ = 0; }
    bool empty() const { return nodes_.empty(); }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int levels() const { return levels_; }
    TGridNode& at(int i, int j, int k = 0) { return nodes_[index(i, j, k)]; }
    const TGridNode& at(int i, int j, int k = 0) const { return nodes_[index(i, j, k)]; }
    std::vector<TGridNode>& all() { return nodes_; }
    const std::vector<TGridNode>& all() const { return nodes_; }

private:
    size_t index(int i, int j, int k) const
    {
        return (static_cast<size_t>(i) * static_cast<size_t>(rows_) + static_cast<size_t>(j)) *
                   static_cast<size_t>(levels_) + static_cast<size_t>(k);
    }
    std::vector<TGridNode> nodes_;
    int columns_ = 0, rows_ = 0, levels_ = 0;
};

// A vertex of a band or cell triangle: x, y and the value, as singles.
struct TGridVertex {
    float x = 0;
    float y = 0;
    float value = 0;
};

struct TGridTriangle {
    TGridVertex v[3];
    int32_t index = -1;   // the colour-table interval
};
using TTriList = std::vector<TGridTriangle>;
// The drawn height of each vertex of a triangle.
struct TTriHeights {
    float h[3] = {0, 0, 0};
};
using TTriZList = std::vector<TTriHeights>;

// What the grids need of the window: the scene's pattern tables (type 0
// lithology, 1 stratigraphy, 2 well construction, 3 hydro-stratigraphy)
// and the statistics window.
struct grid_services {
    std::function<const TPatternList*(int table_type)> pattern_table;
    std::function<void(const std::string& file_name, const std::vector<std::string>& lines)> show_statistics;
};
grid_services& grid_hooks();

// A value at or below this is missing.
inline bool is_null_node(double value) { return value <= -9.99999e26; }
// A value moved just past a band boundary: positive x 1.0000001, negative
// x 0.9999999, 0 to 1e-7, as a single; always above the boundary.
float nudge_past(double boundary);

class T3DBaseGrid : public T3DBase {
public:
    T3DBaseGrid(T3DObjectKind kind, scene_node* node, std::string name);
    ~T3DBaseGrid() override;

    bool SkipInPass(int pass) const override;
    void SetTransparency(double value) override;
    // The children common to the grid elements; false for an element
    // without children.
    bool ReadXML(_xmlNode* element) override;

    virtual void AddInfoLines(std::vector<std::string>& lines);
    virtual void AddTriangle(int index, const TGridVertex& a, const TGridVertex& b, const TGridVertex& c) = 0;
    virtual void BuildBandTriangles();
    virtual void BuildCellTriangles();
    // Cuts a triangle at the colour-table boundaries; every piece lies in
    // one interval (or in none) and goes to AddTriangle.
    virtual void SplitTriangle(const TGridVertex& a, const TGridVertex& b, const TGridVertex& c);
    // Reads DataFile; sets Loaded. Errors are shown as error boxes.
    virtual void LoadData();
    virtual void ApplyColors();
    virtual void ShowInfo();
    void BuildColorTable();

    // The lattice's node colours (the first step of ApplyColors).
    void ColorNodes();
    // The alpha of a band vertex, and whether a triangle is drawn.
    float VertexAlpha(float value) const;
    bool TriangleVisible(const TGridTriangle& t) const;
    // The RGB of the triangle's interval.
    TColor4f TriangleColor(const TGridTriangle& t) const;
    // Each vertex of the stored triangles that pass the alpha test, with
    // its triangle and vertex index and its colour (interval RGB, vertex
    // alpha).
    void ForEachBandVertex(
        const std::function<void(int triangle, int vertex, const TGridVertex& v, const TColor4f& colour)>& each) const;
    // Banded rather than blended filled drawing.
    bool Banded() const;
    // Grows Triangles by GrowBy when full and stores one.
    void StoreTriangle(int index, const TGridVertex& a, const TGridVertex& b, const TGridVertex& c);
    // The scheme-dependent part of the element written by the kinds.
    void WriteGridChildren(_xmlNode* element, bool elevation) const;

    TNxMxLArray Nodes;
    TColorTable ColorTable;
    TTriList Triangles;
    int32_t TriangleCount = 0;
    int32_t GrowBy = 0;
    bool HasColorTable = false;
    bool Loaded = false;
    std::string DataFile;
    double XMin = 0, XMax = 0, YMin = 0, YMax = 0, ZMin = 0, ZMax = 0;
    double ColorMin = 0, ColorMax = 0, ColorRange = 0;
    double DataMin = 0, DataMax = 0, DataRange = 0;
    double XSpacing = 0, YSpacing = 0, ZSpacing = 0;
    int32_t NX = 0, NY = 0, NZ = 0;
    int FillType = 0;
    int ColorScheme = 0;
    TColor4f SolidColor{0, 0, 0, 0};
    bool FilterOn = false;
    double FilterMin = 0, FilterMax = 0;
    std::string ColorTableFile;
    bool SmoothFill = false;
    float PointSize = 1.0f;
    float LineWidth = 1.0f;
    int Quality = 0;

protected:
    // The flat grid's and the elevation grid's storing rules.
    void AddFlatTriangle(int index, TGridVertex a, TGridVertex b, TGridVertex c);
    // The shared elements' children by name, for the kinds' readers.
    virtual void ReadKindChild(_xmlNode* child);
    bool corners_failed_ = false;
};

// The four corners' interval indexes of a cell and the index of each of
// the eight pieces (corner triangles 0 to 3, diamond quarters 4 to 7,
// quarter 4 + c facing corner c), by the region rules.
struct cell_regions {
    int piece[8];
    int diamond_split;  // 0 whole or quarters, 1 halves below and above, 2 halves left and right
};
cell_regions cell_region_indexes(const int corner[4]);

// The file name without its folder.
std::string file_name_only(const std::string& path);
