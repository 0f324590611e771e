// Fuzz target of the DXF vertex scanner and the DXF line import: any
// bytes give points whose cells read back as numbers, as many grid rows
// as points written, and a text file of one line per point; and segments
// whose four cells read back as numbers, in rows the grid holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/dxf_lines.h"
#include "datasheet/dxf_vertices.h"
#include "fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string input = fuzz_scratch_path("dxf_vertices_in");
    static const std::string output = fuzz_scratch_path("dxf_vertices_out");
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    datasheet_grid grid(4, 3);
    const dxf_extraction_result to_grid =
        extract_dxf_vertices(&grid, input, false, 1, 1, 3, 2, 1, ' ', {}, program_run_context());
    if (!to_grid.ok) std::abort();
    if (to_grid.written > grid.RowCount() - 1) std::abort();
    for (int r = 1; r <= to_grid.written; ++r)
        for (int c = 1; c <= 3; ++c) {
            double v = 0;
            if (!try_str_to_real(grid.Cell(c, r), v)) std::abort();
        }
    const dxf_extraction_result to_file =
        extract_dxf_vertices(nullptr, input, true, 2, 1, 3, 2, 1, ',', output, program_run_context());
    if (!to_file.ok || to_file.written > to_grid.written) std::abort();
    std::ifstream in(output, std::ios::binary);
    int64_t lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    if (lines != to_file.written) std::abort();

    datasheet_grid segments(5, 2);
    dxf_lines_options o;
    o.x1_column = 1, o.y1_column = 2, o.x2_column = 3, o.y2_column = 4;
    o.file_name = input;
    collecting_run_context context;
    const io_result<int64_t> imported = import_dxf_lines(segments, o, context);
    const int64_t rows = imported ? imported.value : -1;
    if (rows < 0 || rows > segments.RowCount() - 1) std::abort();
    for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= 4; ++c) {
            double v = 0;
            if (!try_str_to_real(segments.Cell(c, r), v)) std::abort();
        }
    return 0;
}
