// Fuzz target of the symbol and pattern library readers: the bytes are
// written to a file that is opened both as a symbol library (202-byte
// records) and as a pattern library (206-byte records), as the pickers,
// the editors and the index sheet open an outside library. Every record
// is loaded and drawn into a grid cell, and loaded into the unit-cell
// editor's model, which draws its template and previews. Any input must
// end in a drawing or a reported error that names the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "fuzz/fuzz_scratch.h"
#include "plotfile/pattern_library.h"
#include "plotfile/symbol_library.h"
#include "plotwindow/unit_cell_editor.h"

namespace {

const std::string& library_scratch_file()
{
    static const std::string& name = *new std::string(fuzz_scratch_path("ov_fuzz_library"));
    static const bool removed_at_exit = [] { return std::atexit([] { std::remove(name.c_str()); }) == 0; }();
    (void)removed_at_exit;
    return name;
}

// A whole-library error must name the file.
void check_names_file(const std::exception& e, const std::string& file)
{
    if (std::string(e.what()).find(file) == std::string::npos) std::abort();
}

void symbols(const std::string& file)
{
    try {
        (void)load_symbol_library(file);
    } catch (const std::exception& e) {
        check_names_file(e, file);
    }
    std::unique_ptr<symbol_object> library;
    try {
        library = std::make_unique<symbol_object>(file);
    } catch (const std::exception& e) {
        check_names_file(e, file);
        return;
    }
    QImage cell(34, 34, QImage::Format_RGB32);
    QImage grid_template(210, 210, QImage::Format_RGB32);
    QImage preview(30, 30, QImage::Format_RGB32);
    QPainter p(&cell);
    unit_cell_model model(unit_cell_kind::symbol);
    for (int n = 0; n <= symbol_library_max_number; ++n) {
        try {
            library->load_symbol(n);
        } catch (const std::exception&) {
            continue;  // past the end, or a damaged record
        }
        library->draw(p, 0, 20, 0, 0, 34, 34, true);
        model.load(library->symbol);
        if (model.segments.size() > 50) std::abort();
        model.draw_template(grid_template);
        model.draw_symbol_preview(preview);
        const TSymbolRec again = model.symbol_record();
        if (again.segment_count != model.segments.size()) std::abort();
    }
}

void patterns(const std::string& file)
{
    try {
        (void)load_pattern_library(file);
    } catch (const std::exception& e) {
        check_names_file(e, file);
    }
    std::unique_ptr<pattern_object> library;
    try {
        library = std::make_unique<pattern_object>(file);
    } catch (const std::exception& e) {
        check_names_file(e, file);
        return;
    }
    QImage cell(50, 50, QImage::Format_RGB32);
    QImage preview(90, 150, QImage::Format_RGB32);
    QImage grid_template(160, 150, QImage::Format_RGB32);
    QPainter p(&cell);
    unit_cell_model model(unit_cell_kind::pattern);
    for (int n = 1; n <= pattern_library_max_number; ++n) {
        TPatternFillRec fill;
        fill.number = n;
        fill.density = 3.0;
        fill.thickness = 1 + n % 3;
        try {
            library->draw(p, fill, 0, 0, 50, 50, true, true);
        } catch (const std::exception&) {
            continue;
        }
        model.load(library->pattern);
        model.draw_template(grid_template);
        model.draw_pattern_preview(preview, 3.0, 96);
        (void)model.ok_refusal();
        (void)model.pattern_record();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "fuzz_library_files";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& file = library_scratch_file();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    symbols(file);
    patterns(file);
    return 0;
}
