// The cache of the pattern and symbol library files: the value boxes of
// the option trees and the library pickers paint many entries of one
// library, and the file is read once and again only after it changes.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "plotfile/library_internal.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "tests/plotfile/plotfile_test_support.h"
#include "tests/support/test_env.h"

using namespace plotfile_test;
namespace fs = std::filesystem;

namespace {


template <typename Record>
std::string library_bytes(const std::vector<Record>& records)
{
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(Record));
}

fs::file_time_type minutes_ago(int minutes)
{
    return fs::file_time_type::clock::now() - std::chrono::minutes(minutes);
}

// One library: its file, two contents of the same size whose entry 1
// paints differently, and a painting of entry 1 as a value box does it
// and of a few entries as a picker does it, giving the red pixels.
struct library_case {
    const char* what;
    std::string path;
    std::string with_strokes, other;
    std::function<size_t(const std::string& path)> paint;
};

std::vector<library_case> library_cases()
{
    const std::string folder = test_env::make_folder("library_cache");
    TPatternRec striped;
    striped.cell_width = striped.cell_height = 4;
    striped.segments[striped.segment_count++] = {0, 0, 4, 0};
    TPatternRec plain;
    plain.cell_width = plain.cell_height = 4;
    TSymbolRec line;
    line.segments[line.segment_count++] = {-5, 0, 5, 0};
    TSymbolRec dot;
    dot.segments[dot.segment_count++] = {0, 0, 0, 0};
    return {
        {"patterns", folder + "library.pat", library_bytes(std::vector<TPatternRec>{{}, striped}),
         library_bytes(std::vector<TPatternRec>{{}, plain}),
         [](const std::string& path) {
             QImage image = grey_image(40, 40);
             QPainter painter(&image);
             TPatternFillRec fill;
             fill.number = 1;
             fill.density = 1;
             fill.foreground = red;
             draw_pattern_sample(path, painter, fill, 0, 0, 40, 40, false);
             pattern_object picker(path);
             picker.load_pattern(0);
             picker.load_pattern(1);
             painter.end();
             return pixels_of(image, red_pixel).size();
         }},
        {"symbols", folder + "library.sym", library_bytes(std::vector<TSymbolRec>{{}, line}),
         library_bytes(std::vector<TSymbolRec>{{}, dot}),
         [](const std::string& path) {
             QImage image = grey_image(40, 40);
             QPainter painter(&image);
             draw_symbol_sample(path, 1, red, painter, 0, 0, 40, 40, 10);
             symbol_object picker(path);
             picker.load_symbol(0);
             picker.load_symbol(1);
             painter.end();
             return pixels_of(image, red_pixel).size();
         }},
    };
}

} // namespace

TEST(LibraryCache, PaintingReadsTheFileOnceUntilItChanges)
{
    for (const library_case& c : library_cases()) {
        SCOPED_TRACE(c.what);
        test_env::write_file(c.path, c.with_strokes);
        fs::last_write_time(c.path, minutes_ago(60));
        const uint64_t before = library_file_reads();
        const size_t strokes = c.paint(c.path);
        ASSERT_GT(strokes, 1u);
        EXPECT_EQ(c.paint(c.path), strokes);
        EXPECT_EQ(library_file_reads(), before + 1) << "two paintings, one read";

        // Touched: read again, once.
        fs::last_write_time(c.path, minutes_ago(50));
        EXPECT_EQ(c.paint(c.path), strokes);
        EXPECT_EQ(c.paint(c.path), strokes);
        EXPECT_EQ(library_file_reads(), before + 2);

        // Changed in place to another content of the same size.
        test_env::write_file(c.path, c.other);
        fs::last_write_time(c.path, minutes_ago(40));
        const size_t changed = c.paint(c.path);
        EXPECT_NE(changed, strokes);
        EXPECT_EQ(library_file_reads(), before + 3);

        // Another file renamed over it, of the same size and time.
        const std::string replacement = c.path + ".new";
        test_env::write_file(replacement, c.with_strokes);
        fs::last_write_time(replacement, fs::last_write_time(c.path));
        fs::rename(replacement, c.path);
        EXPECT_EQ(c.paint(c.path), strokes);
        EXPECT_EQ(library_file_reads(), before + 4);
    }
}

// A file changed moments ago may change again within the same tick of the
// file system's clock, which its time would not show: it is read at each
// painting until it has settled.
TEST(LibraryCache, AFreshlyWrittenFileIsReadAtEachPainting)
{
    for (const library_case& c : library_cases()) {
        SCOPED_TRACE(c.what);
        test_env::write_file(c.path, c.with_strokes);
        const size_t strokes = c.paint(c.path);
        test_env::write_file(c.path, c.other);
        const size_t changed = c.paint(c.path);
        ASSERT_NE(changed, strokes);
        for (int round = 0; round < 3; ++round) {
            test_env::write_file(c.path, c.with_strokes);
            EXPECT_EQ(c.paint(c.path), strokes) << round;
            test_env::write_file(c.path, c.other);
            EXPECT_EQ(c.paint(c.path), changed) << round;
        }
    }
}
