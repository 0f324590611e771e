// Fuzz target of the readers of the fence list files GridList.tmp and
// PanelList.tmp: any bytes give either an error naming the file and a
// line of the input, or records no more than the lines allow, each line
// within the limit, finite coordinates, and texts that survive being
// written out and read again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "diagramprograms/shape_fences.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t lines = 1;
    for (const char c : bytes) lines += c == '\n';
    const auto within = [](const std::string& text) {
        return text.size() <= fence_list_line_limit && text.find('\n') == std::string::npos;
    };

    std::vector<grid_list_entry> units;
    if (io_error e = parse_grid_list(bytes, "GridList.tmp", units)) {
        if (e.text.rfind("GridList.tmp, line ", 0) != 0 || !units.empty()) std::abort();
    } else {
        if (units.size() > lines / 4 + 1) std::abort();
        for (const grid_list_entry& u : units)
            if (!within(u.name) || !within(u.top_path) || !within(u.base_path)) std::abort();
    }

    std::vector<panel_list_entry> panels;
    if (io_error e = parse_panel_list(bytes, "PanelList.tmp", panels)) {
        if (e.text.rfind("PanelList.tmp, line ", 0) != 0 || !panels.empty()) std::abort();
        return 0;
    }
    if (panels.size() > lines / 5 + 1) std::abort();
    for (const panel_list_entry& p : panels) {
        if (!within(p.name)) std::abort();
        for (const double v : {p.x1, p.y1, p.x2, p.y2})
            if (!std::isfinite(v)) std::abort();
    }
    // What was read is written back and read again: as many panels (names
    // holding a CR, and values that round past the largest double at 15
    // digits, are left out of this check).
    bool plain = true;
    for (const panel_list_entry& p : panels) {
        plain = plain && p.name.find('\r') == std::string::npos;
        for (const double v : {p.x1, p.y1, p.x2, p.y2}) plain = plain && std::fabs(v) < 1e300;
    }
    std::vector<panel_list_entry> again;
    if (plain && (parse_panel_list(panel_list_text(panels), "again", again).failed() || again.size() != panels.size()))
        std::abort();
    return 0;
}
