// The grid object base: lattice, grid file, colour table, node colours,
// band and cell triangles and the common information lines.
#include "viewer/scene/grid_objects.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cmath>

#include "core/geometry.h"
#include "core/message_box.h"
#include "viewer/scene/grid_file_reader.h"
#include "viewer/scene/pattern_list.h"
#include "viewer/scene/scene_enums.h"
#include "viewer/scene/scene_services.h"
#include "viewer/scene/scene_tree.h"
#include "viewer/scene/xml_utils.h"
#include "viewer/scene/xml_writer.h"
#include "viewer/window/vector_geometry.h"
#include "viewer/window/viewer_text.h"

grid_services& grid_hooks()
{
    // One table for the whole program, created on the first call. Its entries may be empty, so
    // users test them before calling.
    static grid_services hooks;
    return hooks;
}

void TNxMxLArray::resize(int columns, int rows, int levels)
{
    // assign() resets every node to a default TGridNode, so values and colours of an earlier
    // lattice never show through, even when the size is unchanged.
    nodes_.assign(static_cast<size_t>(columns) * static_cast<size_t>(rows) * static_cast<size_t>(levels), TGridNode{});
    columns_ = columns;
    rows_ = rows;
    levels_ = levels;
}

// Returns a single strictly above the boundary. The factor depends on the sign because upwards
// means away from zero for positive values and towards zero for negative ones: 100 becomes about
// 100.00001 and -100 about -99.99999. Zero has no relative step and gets 1e-7.
float nudge_past(double boundary)
{
    float v = boundary > 0 ? static_cast<float>(boundary * 1.0000001)
              : boundary < 0 ? static_cast<float>(boundary * 0.9999999)
                             : 1e-7f;
    // A single may round back onto the boundary; the split relies on the
    // new vertices lying past it.
    while (!(static_cast<double>(v) > boundary) && std::isfinite(v)) v = std::nextafter(v, INFINITY);
    return v;
}

std::string file_name_only(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    // Both separators count, whatever the platform, because a document may carry paths from
    // another system.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

T3DBaseGrid::T3DBaseGrid(T3DObjectKind kind, scene_node* node, std::string name)
    : T3DBase(kind, node, std::move(name))
{
}

T3DBaseGrid::~T3DBaseGrid() = default;

bool T3DBaseGrid::SkipInPass(int pass) const
{
    // Transparency works as an opacity, with 1 as opaque. A filter also makes the grid
    // see-through, since filtered nodes get alpha 0. Pass 0 thus draws the opaque grids, pass 1
    // the others, and any other pass skips nothing.
    const bool see_through = FilterOn || Transparency < 1;
    if (pass == 0) return see_through;
    if (pass == 1) return !see_through;
    return false;
}

void T3DBaseGrid::SetTransparency(double value)
{
    if (value == Transparency) return;
    T3DBase::SetTransparency(value);
    // The node colours have the alpha baked in, so they must be computed again whenever it
    // changes. Without nodes there is nothing to colour yet.
    if (!Nodes.empty()) ApplyColors();
}

// ---- Scene XML ----

void T3DBaseGrid::ReadKindChild(_xmlNode*) {}

bool T3DBaseGrid::ReadXML(_xmlNode* element)
{
    T3DBase::ReadXML(element);
    // An element without child elements counts as a failed read, although the base class has
    // already taken its part from it.
    if (xml_child_element_count(element) == 0) return false;
    // Cleared for each read, because the flag alone decides the result at the end. None of the
    // branches below sets it directly; it lets the code they call, such as ReadKindChild, report a
    // failure without stopping the loop.
    corners_failed_ = false;
    for (xmlNode* c = element->children; c != nullptr; c = c->next) {
        if (!xml_is_element(c)) continue;
        const std::string name = xml_name(c);
        if (name == "NAME") {
            Name = xml_read_text(c);
            if (Node != nullptr) Node->text = Name;
        } else if (name == "GRID_NAME") {
            DataFile = xml_read_text(c);
        } else if (name == "FILL_TYPE") {
            // The reader works on doubles while the fields are singles. The locals start from the
            // current values, so a setting the reader leaves alone survives.
            double point = PointSize, line = LineWidth;
            FillType = xml_read_fill_type(c, point, line);
            PointSize = static_cast<float>(point);
            LineWidth = static_cast<float>(line);
        } else if (name == "COLOR_SCHEME") {
            scene_color_scheme s;
            xml_read_color_scheme(c, s);
            ColorScheme = s.scheme;
            ColorTableFile = s.file_name;
            SolidColor = rgb_to_gl_color(s.solid_color);
            SolidColor.alpha = 1;
            Quality = s.quality;
            ColorMin = s.minimum;
            ColorMax = s.maximum;
            // ColorRange is derived and must follow each change of the two limits; LoadData
            // computes it again once the data range is known.
            ColorRange = ColorMax - ColorMin;
        } else if (name == "SMOOTH_FILL") {
            SmoothFill = xml_read_enabled(c);
        } else if (name == "FILTER") {
            xml_read_filter(c, FilterOn, FilterMin, FilterMax);
        } else if (name == "TRANSPARENCY") {
            // Goes through the setter, not the field, so that nodes already loaded are recoloured.
            SetTransparency(xml_read_real_clamped(c, 0, 1));
        } else {
            // Names not handled above go to the kind's own hook, which does nothing in this class,
            // so unknown elements are ignored.
            ReadKindChild(c);
        }
    }
    return !corners_failed_;
}

void T3DBaseGrid::WriteGridChildren(_xmlNode* e, bool elevation) const
{
    xml_write_text(e, "NAME", Name);
    // The directory is dropped. When the document is read back, DataFile holds the bare name, and
    // LoadData leaves it to locate_linked_file to find the grid.
    xml_write_text(e, "GRID_NAME", file_name_only(DataFile));
    xml_write_fill_type(e, FillType, PointSize, LineWidth);
    xml_write_color_scheme(e, ColorScheme, ColorTableFile, Quality, 0, gl_color_to_rgb(SolidColor), 0, 0xFFFFFF,
                           ColorMin, ColorMax);
    xml_write_flag(e, "SMOOTH_FILL", SmoothFill);
    xml_write_filter(e, FilterOn, FilterMin, FilterMax);
    (void)elevation;
    xml_write_real(e, "TRANSPARENCY", Transparency);
}

// ---- The grid file ----

void T3DBaseGrid::LoadData()
{
    NZ = 0;
    // Cleared before the first early return, so every failure leaves Loaded false. Nodes and
    // limits of an earlier load are not cleared, so Loaded has to be tested before they are used.
    Loaded = false;
    if (!locate_linked_file(DataFile, "*.grd")) return;
    auto read = read_grid_file(DataFile);
    if (read.error) {
        // The text of a failed open already names the file; the parser's messages do not, so the
        // grid and the object are added to those.
        if (read.error.code == io_error_code::cannot_open) message_box(dialog_kind::error, read.error.text);
        else
            message_box(dialog_kind::error,
                        read.error.text + " - Unable to load grid " + DataFile + " in object " + Name);
        return;
    }
    const grid_file_data& g = read.value;
    XMin = g.x_min;
    YMin = g.y_min;
    NX = g.nx;
    NY = g.ny;
    XSpacing = g.x_spacing;
    YSpacing = g.y_spacing;
    // NX and NY are the highest indexes, not counts, so no 1 is subtracted: XMin 1000, NX 10 and
    // spacing 50 give XMax 1500 with 11 columns.
    XMax = NX * XSpacing + XMin;
    YMax = NY * YSpacing + YMin;
    Nodes.resize(NX + 1, NY + 1, 1);
    // The limits start reversed so that the first real node replaces both.
    DataMin = 1.7e308;
    DataMax = -1.7e308;
    size_t k = 0;
    // Columns outside and rows inside match the order of the file, which lets k run straight
    // through the values.
    for (int i = 0; i <= NX; ++i)
        for (int j = 0; j <= NY; ++j) {
            const double v = g.values[k++];
            Nodes.at(i, j).Value = v;
            // Null nodes are stored with their value but kept out of the data range, which would
            // otherwise stretch down to the null value and spoil a colour range taken from it.
            if (v > -9.99999e26) {
                DataMin = std::min(DataMin, v);
                DataMax = std::max(DataMax, v);
            }
        }
    DataRange = DataMax - DataMin;
    // A usable range from the document is kept. Equal or reversed limits, such as 0 and 0, are
    // replaced by the range of the data. This has to happen before BuildColorTable, which
    // generates its intervals from these limits.
    if (!(ColorMax > ColorMin)) {
        ColorMin = DataMin;
        ColorMax = DataMax;
    }
    ColorRange = ColorMax - ColorMin;
    Loaded = true;
}

// ---- Colours ----

void T3DBaseGrid::BuildColorTable()
{
    switch (ColorScheme) {
    case gcColorTable:
    case gcLithTable:
    case gcStratTable:
        // When the file is not located the table keeps the intervals it had, and HasColorTable
        // below follows their count.
        if (locate_linked_file(ColorTableFile, "*.tab")) {
            const auto r = ColorTable.LoadFromFile(ColorTableFile, ColorScheme);
            if (r.error) message_box(dialog_kind::error, r.error.text);
        }
        break;
    case gcLithology:
    case gcStratigraphy:
    case gcHydroStratigraphy:
    case gcWellConstruction: {
        // Indexed by the distance of the scheme from gcLithology, with offsets 2 and 3 mapped to
        // table types 3 and 2. The four schemes must therefore stay consecutive in their enum.
        static const int table_type[4] = {0, 1, 3, 2};
        // An unset hook and a hook that returns no list are treated alike: the table is emptied,
        // so no colours of an earlier scheme remain.
        const TPatternList* list =
            grid_hooks().pattern_table ? grid_hooks().pattern_table(table_type[ColorScheme - gcLithology]) : nullptr;
        if (list != nullptr) ColorTable.LoadFromPatternList(*list, ColorScheme);
        else ColorTable.Clear();
        break;
    }
    case gcSolid:
    case gcCold2Hot:
    case gcHot2Cold: ColorTable.Generate(ColorScheme, Quality, ColorMin, ColorMax, SolidColor); break;
    default: break;
    }
    HasColorTable = ColorTable.Count() > 0;
}

void T3DBaseGrid::ColorNodes()
{
    // Depends on the order of the scheme enum: a scheme placed between these two is coloured from
    // the table, one outside them gets SolidColor.
    const bool table_colours = ColorScheme >= gcCold2Hot && ColorScheme <= gcWellConstruction;
    const float t = static_cast<float>(Transparency);
    for (TGridNode& n : Nodes.all()) {
        // The result of IndexOf goes straight to GetInterval, also when no interval holds the
        // value, so GetInterval has to cope with a negative index.
        n.NodeColor = table_colours ? ColorTable.GetInterval(ColorTable.IndexOf(n.Value)).Color : SolidColor;
        if (Transparency < 1) {
            // A colour table file may carry its own alpha, which is scaled: 0.5 at a transparency
            // of 0.5 gives 0.25. For the other schemes the alpha is replaced.
            if (ColorScheme == gcColorTable) n.NodeColor.alpha *= t;
            else n.NodeColor.alpha = t;
        }
        // The filter and the null test come last because they must override the alpha set above.
        // Values equal to a filter limit stay visible.
        if (FilterOn && (n.Value < FilterMin || n.Value > FilterMax)) n.NodeColor.alpha = 0;
        if (n.Value < -9.99999e26) n.NodeColor.alpha = 0;
    }
}

// Recolouring the nodes is enough after a change of transparency: band triangles store no alpha,
// as ForEachBandVertex works it out at each visit.
void T3DBaseGrid::ApplyColors() { ColorNodes(); }

float T3DBaseGrid::VertexAlpha(float value) const
{
    if (Transparency > 0 && FilterOn && (value < FilterMin || value > FilterMax)) return 0;
    return static_cast<float>(Transparency);
}

bool T3DBaseGrid::TriangleVisible(const TGridTriangle& t) const
{
    // One vertex inside the filter keeps the whole triangle, which then fades towards its hidden
    // vertices: at transparency 0.5 the sum is 0.5. Only a sum of 0.01 or less drops it.
    return VertexAlpha(t.v[0].value) + VertexAlpha(t.v[1].value) + VertexAlpha(t.v[2].value) > 0.01f;
}

TColor4f T3DBaseGrid::TriangleColor(const TGridTriangle& t) const { return ColorTable.GetInterval(t.index).Color; }

void T3DBaseGrid::ForEachBandVertex(
    const std::function<void(int, int, const TGridVertex&, const TColor4f&)>& each) const
{
    // Runs to TriangleCount and not to the size of the vector, which grows in blocks and may hold
    // unused entries at its end.
    for (int t = 0; t < TriangleCount; ++t) {
        const TGridTriangle& tri = Triangles[static_cast<size_t>(t)];
        if (!TriangleVisible(tri)) continue;
        TColor4f c = TriangleColor(tri);
        for (int k = 0; k < 3; ++k) {
            // The colour is the same over the triangle while the alpha is set for each vertex,
            // replacing whatever alpha the table's colour had.
            c.alpha = VertexAlpha(tri.v[k].value);
            each(t, k, tri.v[k], c);
        }
    }
}

bool T3DBaseGrid::Banded() const
{
    // The continuous ramps are cut into bands unless the quality is the lowest; the table schemes
    // below are banded at any quality, and their test relies on the enum order.
    if (ColorScheme == gcCold2Hot || ColorScheme == gcHot2Cold || ColorScheme == gcContinuous)
        return Quality != cqLowest;
    return ColorScheme >= gcColorTable && ColorScheme <= gcWellConstruction;
}

// ---- Triangles ----

void T3DBaseGrid::StoreTriangle(int index, const TGridVertex& a, const TGridVertex& b, const TGridVertex& c)
{
    // Grows by a whole block so that not every triangle costs a reallocation. The minimum of 16
    // guarantees room for the next one even while GrowBy is still 0.
    if (TriangleCount >= static_cast<int32_t>(Triangles.size()))
        Triangles.resize(Triangles.size() + static_cast<size_t>(std::max(GrowBy, 16)));
    TGridTriangle& t = Triangles[static_cast<size_t>(TriangleCount++)];
    t.v[0] = a;
    t.v[1] = b;
    t.v[2] = c;
    t.index = index;
}

void T3DBaseGrid::AddFlatTriangle(int index, TGridVertex a, TGridVertex b, TGridVertex c)
{
    // A negative index stands for a null node or a value in no interval. Dropping the triangle
    // here is what leaves a hole in the surface, so callers need not test for it.
    if (index < 0) return;
    const TVertex3d pa{a.x, 0, a.y}, pb{b.x, 0, b.y}, pc{c.x, 0, c.y};
    // Splitting at a boundary that runs through a vertex yields triangles without area, which are
    // dropped before a normal is computed from them.
    if (is_negligible(triangle_area(pa, pb, pc))) return;
    // Swapping two vertices reverses the winding, so each stored triangle faces upwards and
    // callers may pass the points in either order.
    if (triangle_normal(pa, pb, pc).y < 0) std::swap(a, b);
    StoreTriangle(index, a, b, c);
}

// Cuts a triangle into pieces that each lie in one colour interval. Each call stores the part up
// to the upper end of the lowest vertex's interval and calls itself for the rest. With intervals
// 0-10 and 10-20 and values 4, 8 and 16, the boundary is 10: P lies halfway along L-H and Q a
// quarter along M-H. L-P-Q and L-M-Q go to the first interval, and P-Q-H ends up in the second.
void T3DBaseGrid::SplitTriangle(const TGridVertex& a, const TGridVertex& b, const TGridVertex& c)
{
    if (is_null_node(a.value) && is_null_node(b.value) && is_null_node(c.value)) return;
    TGridVertex v[3] = {a, b, c};
    int k[3] = {ColorTable.IndexOf(a.value), ColorTable.IndexOf(b.value), ColorTable.IndexOf(c.value)};
    const auto below = [&](int index) { return index >= 0 && ColorTable.GetInterval(index).BelowRange; };
    // Only a piece with all three corners in BelowRange intervals is left out here; one that
    // reaches higher goes on to be split.
    if (below(k[0]) && below(k[1]) && below(k[2])) return;
    // The end of the recursion: a piece within one interval is stored whole. Three indexes of -1
    // end here as well.
    if (k[0] == k[1] && k[1] == k[2]) {
        AddTriangle(k[0], a, b, c);
        return;
    }
    // Vertex and index are swapped together, so k[n] keeps belonging to v[n]. The three calls
    // below sort ascending: the first two bring the lowest to the front, the last orders the other
    // two.
    const auto order = [&](int p, int q) {
        if (v[p].value > v[q].value) {
            std::swap(v[p], v[q]);
            std::swap(k[p], k[q]);
        }
    };
    order(0, 1);
    order(0, 2);
    order(1, 2);
    const TGridVertex &L = v[0], &M = v[1], &H = v[2];
    const int kL = k[0];
    double b_value;
    if (kL >= 0) {
        b_value = ColorTable.GetInterval(kL).High;
    } else {
        // No interval for the lowest vertex: below the table, or in a gap
        // between a file's intervals. The boundary is the next interval's
        // start above it, so the part in the gap finds no colour.
        b_value = HUGE_VAL;
        // Scans every interval because those from a file need not be sorted. If none starts above
        // L, the boundary stays infinite and the test below ends the split.
        for (const TColorInterval& t : ColorTable.intervals())
            if (t.Low > L.value && t.Low < b_value) b_value = t.Low;
    }
    if (!(b_value < H.value)) {
        // The whole piece lies below the boundary (a first match of
        // overlapping file intervals): one piece of the lowest's interval.
        AddTriangle(kL, L, M, H);
        return;
    }
    // The point on the edge p-q where the value is reached, by linear interpolation. The fraction
    // is worked out in double and only the result is narrowed.
    const auto at = [](const TGridVertex& p, const TGridVertex& q, double value) {
        const double f = (value - p.value) / (static_cast<double>(q.value) - p.value);
        return TGridVertex{static_cast<float>(p.x + f * (q.x - p.x)), static_cast<float>(p.y + f * (q.y - p.y)),
                           static_cast<float>(value)};
    };
    TGridVertex P = at(L, H, b_value);
    // The pieces below the boundary keep its exact value. For the rest, P and Q are lifted just
    // past it, so that the next call looks them up above the boundary and the recursion moves on.
    const float nudged = nudge_past(b_value);
    // With M below, the lower part has four corners and takes two triangles, while the upper part
    // is the single triangle P-Q-H.
    if (M.value < b_value) {
        TGridVertex Q = at(M, H, b_value);
        AddTriangle(kL, L, P, Q);
        AddTriangle(kL, L, M, Q);
        P.value = Q.value = nudged;
        SplitTriangle(P, Q, H);
    } else {
        // With M at or above the boundary it is the other way round. For values 4, 12 and 16 and
        // boundary 10, Q lies three quarters along L-M; L-P-Q is stored, and the four-cornered
        // upper part is split along Q-H.
        TGridVertex Q = at(L, M, b_value);
        AddTriangle(kL, L, P, Q);
        P.value = Q.value = nudged;
        SplitTriangle(P, Q, H);
        SplitTriangle(M, Q, H);
    }
}

namespace {

// Every cell [i][j] in column order with its corners' positions, which
// run as singles by adding the spacing; the triangle list grows by
// NX x NY x 4 and is cut to its use at the end.
template <class Cell>
void walk_cells(T3DBaseGrid& g, Cell&& cell)
{
    // Sets the block size that StoreTriangle grows by. Triangles are added behind the
    // TriangleCount already there; it is not reset here, so a rebuild has to start from a count of
    // 0.
    g.GrowBy = std::max(g.NX * g.NY * 4, 16);
    float x = static_cast<float>(g.XMin);
    for (int i = 0; i < g.NX; ++i) {
        // The far edge of a cell is passed on unchanged as the near edge of the next, so
        // neighbours share identical coordinates and rounding opens no cracks between them.
        const float x1 = x + static_cast<float>(g.XSpacing);
        float y = static_cast<float>(g.YMin);
        for (int j = 0; j < g.NY; ++j) {
            const float y1 = y + static_cast<float>(g.YSpacing);
            cell(i, j, x, y, x1, y1);
            y = y1;
        }
        x = x1;
    }
    // Cuts off the unused tail of the last block, so that the size of the vector equals
    // TriangleCount again.
    g.Triangles.resize(static_cast<size_t>(g.TriangleCount));
}

} // namespace

void T3DBaseGrid::BuildBandTriangles()
{
    walk_cells(*this, [&](int i, int j, float x, float y, float x1, float y1) {
            const TGridVertex c[4] = {{x, y, static_cast<float>(Nodes.at(i, j).Value)},
                                      {x1, y, static_cast<float>(Nodes.at(i + 1, j).Value)},
                                      {x1, y1, static_cast<float>(Nodes.at(i + 1, j + 1).Value)},
                                      {x, y1, static_cast<float>(Nodes.at(i, j + 1).Value)}};
            int good = 0;
            double sum = 0;
            for (const TGridVertex& v : c)
                if (!is_null_node(v.value)) {
                    ++good;
                    sum += v.value;
                }
            // Splits the cell into up to four triangles around its centre, whose value is the mean
            // of the good corners. With corners 10, 20, 30 and null the centre is 20, and only the
            // edges 10-20 and 20-30 give triangles, so half the cell stays open. Fewer than three
            // good corners leave it empty.
            if (good >= 3) {
                const TGridVertex centre{x + static_cast<float>(XSpacing) / 2, y + static_cast<float>(YSpacing) / 2,
                                         static_cast<float>(sum / good)};
                for (int e = 0; e < 4; ++e) {
                    const TGridVertex& p = c[e];
                    // The corners run round the cell, so the next index, wrapping from 3 to 0, is
                    // the other end of the same edge.
                    const TGridVertex& q = c[(e + 1) % 4];
                    if (!is_null_node(p.value) && !is_null_node(q.value)) SplitTriangle(p, q, centre);
                }
            }
    });
}

// Chooses the interval for each region of a cell from those of its four corners. Pieces 0 to 3 are
// the corner triangles and 4 to 7 the quarters of the diamond between them. diamond_split tells
// how the diamond is drawn: 0 whole, 1 as a lower and an upper half, 2 as a left and a right half,
// 3 in quarters.
cell_regions cell_region_indexes(const int k[4])
{
    cell_regions r{};
    for (int c = 0; c < 4; ++c) r.piece[c] = k[c];
    // How many corners share each corner's interval.
    int share[4];
    for (int c = 0; c < 4; ++c) {
        share[c] = 0;
        for (int d = 0; d < 4; ++d) share[c] += k[d] == k[c] ? 1 : 0;
    }
    const int most = *std::max_element(share, share + 4);
    // The mark for "no winner" is -2 because -1 is a real index here: three null corners win the
    // diamond too, and it is then left open.
    int whole = -2;
    if (most >= 3) {
        for (int c = 0; c < 4; ++c)
            if (share[c] >= 3) whole = k[c];
    } else if (most == 2) {
        // Counts corners that belong to a pair, not pairs. Intervals 5, 5, 2, 3 give 2, so the
        // only pair takes the whole diamond; 5, 5, 2, 2 give 4, a tie that is settled by the split
        // below.
        int pairs = 0;
        for (int c = 0; c < 4; ++c) pairs += share[c] == 2 ? 1 : 0;
        if (pairs == 2) {
            for (int c = 0; c < 4; ++c)
                if (share[c] == 2) whole = k[c];
        }
    }
    if (whole != -2) {
        for (int q = 0; q < 4; ++q) r.piece[4 + q] = whole;
        r.diamond_split = 0;
        return r;
    }
    // Quarters face their corners; neighbour pairs take their halves.
    for (int q = 0; q < 4; ++q) r.piece[4 + q] = k[q];
    // Two pairs along opposite sides halve the diamond: 5, 5, 2, 2 gives 1 and 5, 2, 2, 5 gives 2.
    // Pairs on the diagonals, as in 5, 2, 5, 2, share no side and fall to quarters, like four
    // different intervals.
    if (most == 2 && k[0] == k[1] && k[2] == k[3]) r.diamond_split = 1;
    else if (most == 2 && k[0] == k[3] && k[1] == k[2]) r.diamond_split = 2;
    else r.diamond_split = 3;
    return r;
}

void T3DBaseGrid::BuildCellTriangles()
{
    walk_cells(*this, [&](int i, int j, float x, float y, float x1, float y1) {
            const double value[4] = {Nodes.at(i, j).Value, Nodes.at(i + 1, j).Value, Nodes.at(i + 1, j + 1).Value,
                                     Nodes.at(i, j + 1).Value};
            int k[4];
            // Nulls are set to -1 before the comparison, so null corners count as equal to each
            // other and their regions are dropped as having no interval.
            for (int c = 0; c < 4; ++c) k[c] = is_null_node(value[c]) ? -1 : ColorTable.IndexOf(value[c]);
            const cell_regions r = cell_region_indexes(k);
            // The value a region's vertices carry: one corner of its interval.
            const auto value_of = [&](int index) {
                // The filter works on vertex values, so a region carries the value of the first
                // corner in its interval and is shown or hidden as a whole. Every index asked for
                // comes from k, so the search finds a corner.
                for (int c = 0; c < 4; ++c)
                    if (k[c] == index) return static_cast<float>(value[c]);
                return 0.0f;
            };
            const float xm = (x + x1) / 2, ym = (y + y1) / 2;
            const auto V = [&](float px, float py, int index) { return TGridVertex{px, py, value_of(index)}; };
            // With one interval throughout, two triangles cover the cell instead of the six to
            // eight of the general case.
            const bool one = k[0] == k[1] && k[1] == k[2] && k[2] == k[3];
            if (one) {
                AddTriangle(k[0], V(x, y, k[0]), V(x1, y, k[0]), V(x, y1, k[0]));
                AddTriangle(k[0], V(x, y1, k[0]), V(x1, y, k[0]), V(x1, y1, k[0]));
            } else {
                // Corner triangles P1, P2, P3, P4 with the midpoints of their edges.
                AddTriangle(k[0], V(x, y, k[0]), V(xm, y, k[0]), V(x, ym, k[0]));
                AddTriangle(k[1], V(x1, y, k[1]), V(x1, ym, k[1]), V(xm, y, k[1]));
                AddTriangle(k[2], V(x1, y1, k[2]), V(xm, y1, k[2]), V(x1, ym, k[2]));
                AddTriangle(k[3], V(x, y1, k[3]), V(x, ym, k[3]), V(xm, y1, k[3]));
                // The diamond Mb, Mr, Mt, Ml.
                const auto Mb = [&](int n) { return V(xm, y, n); };
                const auto Mr = [&](int n) { return V(x1, ym, n); };
                const auto Mt = [&](int n) { return V(xm, y1, n); };
                const auto Ml = [&](int n) { return V(x, ym, n); };
                const auto Mc = [&](int n) { return V(xm, ym, n); };
                switch (r.diamond_split) {
                // piece[4] is enough, since all four quarters hold the same index when the diamond
                // is whole.
                case 0: {
                    const int n = r.piece[4];
                    AddTriangle(n, Mb(n), Mr(n), Mt(n));
                    AddTriangle(n, Mt(n), Ml(n), Mb(n));
                    break;
                }
                case 1:
                    // The cut runs from Ml to Mr; k[0] stands for both lower corners and k[2] for
                    // both upper ones.
                    AddTriangle(k[0], Ml(k[0]), Mb(k[0]), Mr(k[0]));
                    AddTriangle(k[2], Mr(k[2]), Mt(k[2]), Ml(k[2]));
                    break;
                case 2:
                    AddTriangle(k[0], Mb(k[0]), Mt(k[0]), Ml(k[0]));
                    AddTriangle(k[1], Mb(k[1]), Mr(k[1]), Mt(k[1]));
                    break;
                default:
                    // Each quarter joins the centre to the two midpoints next to its corner and so
                    // continues that corner's triangle.
                    AddTriangle(k[0], Mc(k[0]), Ml(k[0]), Mb(k[0]));
                    AddTriangle(k[1], Mc(k[1]), Mb(k[1]), Mr(k[1]));
                    AddTriangle(k[2], Mc(k[2]), Mr(k[2]), Mt(k[2]));
                    AddTriangle(k[3], Mc(k[3]), Mt(k[3]), Ml(k[3]));
                    break;
                }
            }
    });
}

// ---- Information ----

void T3DBaseGrid::AddInfoLines(std::vector<std::string>& lines)
{
    lines.push_back("Minimum X = " + float_to_text_magnitude(XMin));
    lines.push_back("Maximum X = " + float_to_text_magnitude(XMax));
    // NX is the highest column index, so the number of nodes is one more; the same holds for NY.
    lines.push_back("X Nodes = " + float_to_text_magnitude(NX + 1));
    lines.emplace_back();
    lines.push_back("Minimum Y = " + float_to_text_magnitude(YMin));
    lines.push_back("Maximum Y = " + float_to_text_magnitude(YMax));
    lines.push_back("Y Nodes = " + float_to_text_magnitude(NY + 1));
    lines.emplace_back();
}

void T3DBaseGrid::ShowInfo()
{
    std::vector<std::string> lines;
    AddInfoLines(lines);
    // Without a registered display the collected lines are simply dropped.
    if (grid_hooks().show_statistics) grid_hooks().show_statistics(file_name_only(DataFile), lines);
}
