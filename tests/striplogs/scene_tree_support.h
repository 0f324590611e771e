#pragma once
// A finished scene read back through Python's XML parser (scene_dump.py)
// as a flat list of elements with their depths, so that tests can pick an
// element, its subtree and the points it holds.
#include <charconv>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "core/project_dimensions.h"
#include "tests/striplogs/scene_test_support.h"

namespace scene_tree {

struct element {
    int depth = 0;
    std::string tag;
    std::string attributes;
    std::string text;
};

struct tree {
    std::vector<element> elements;

    explicit tree(const std::string& scene_file)
    {
        for (const std::string& line : scene_test::dump(scene_file)) {
            if (line.empty()) continue;
            element e;
            std::size_t at = line.find_first_not_of(' ');
            e.depth = int(at / 2);
            std::string rest = line.substr(at);
            const std::size_t equals = rest.find(" = ");
            if (equals != std::string::npos) {
                e.text = rest.substr(equals + 3);
                rest = rest.substr(0, equals);
            }
            const std::size_t blank = rest.find(' ');
            e.tag = rest.substr(0, blank);
            if (blank != std::string::npos) e.attributes = rest.substr(blank + 1);
            elements.push_back(e);
        }
    }

    // One past the last element of the subtree of element i.
    std::size_t end_of(std::size_t i) const
    {
        std::size_t k = i + 1;
        while (k < elements.size() && elements[k].depth > elements[i].depth) ++k;
        return k;
    }
    // The indices of the elements with the tag inside [from, to).
    std::vector<std::size_t> all(const std::string& tag, std::size_t from = 0, std::size_t to = npos) const
    {
        std::vector<std::size_t> found;
        for (std::size_t k = from; k < std::min(to, elements.size()); ++k)
            if (elements[k].tag == tag) found.push_back(k);
        return found;
    }
    // The GROUP elements named so.
    std::vector<std::size_t> groups(const std::string& name) const
    {
        std::vector<std::size_t> found;
        for (std::size_t k : all("GROUP"))
            if (elements[k].attributes.rfind("Name=\"" + name + "\"", 0) == 0) found.push_back(k);
        return found;
    }
    // The text of the first child element with the tag.
    std::string child_text(std::size_t i, const std::string& tag) const
    {
        for (std::size_t k = i + 1; k < end_of(i); ++k)
            if (elements[k].depth == elements[i].depth + 1 && elements[k].tag == tag) return elements[k].text;
        return {};
    }
    // The points of the VERTEX_3D elements inside element i, in order.
    std::vector<xyz_point> vertices(std::size_t i) const
    {
        std::vector<xyz_point> points;
        for (std::size_t k : all("VERTEX_3D", i, end_of(i)))
            points.push_back({number(child_text(k, "X")), number(child_text(k, "Y")), number(child_text(k, "Z"))});
        return points;
    }
    // The document's numbers use "." whatever the locale.
    static double number(const std::string& text)
    {
        double value = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(r.ptr, text.data() + text.size()) << "not a number: " << text;
        return value;
    }
    static constexpr std::size_t npos = std::size_t(-1);
};

// A datasheet of text cells: row 0 the titles, columns from 0.
inline datasheet_cells sheet_of(const std::vector<std::vector<std::string>>& rows)
{
    datasheet_cells cells;
    cells.row_count = int(rows.size());
    cells.column_count = rows.empty() ? 0 : int(rows[0].size());
    cells.cell = [rows](int column, int row) {
        if (row < 0 || row >= int(rows.size()) || column < 0 || column >= int(rows[row].size())) return std::string();
        return rows[row][column];
    };
    return cells;
}

inline void expect_point(const xyz_point& actual, const xyz_point& expected, double tolerance = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The colour attributes of the first COLOR inside the element.
inline std::string colour_of(const tree& t, std::size_t element)
{
    return t.elements[t.all("COLOR", element, t.end_of(element)).at(0)].attributes;
}

} // namespace scene_tree
