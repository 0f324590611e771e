// Fuzz target of the variogram lag files: the bytes are read as a 3D and
// as a 2D lag file. Any input must give class lists whose child runs lie
// inside the lists, or an error with a text; lists that load must write a
// lag file that reads back to the same counts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "gridding/variogram_lags.h"

namespace {

void check(std::string_view bytes, bool three_d)
{
    lag_classes c;
    const io_error e = parse_lag_text(bytes, "fuzz.lag", three_d, c);
    if (e) {
        if (e.text.empty()) __builtin_trap();
        return;
    }
    for (const parent_class& p : c.inclinations)
        if (p.last >= 0 && size_t(p.last) >= c.bearings.size()) __builtin_trap();
    for (const parent_class& p : c.bearings)
        if (p.last >= 0 && size_t(p.last) >= c.distances.size()) __builtin_trap();
    lag_classes again;
    if (parse_lag_text(lag_file_text(c), "again.lag", three_d, again)) __builtin_trap();
    if (again.distances.size() != c.distances.size() || again.bearings.size() != c.bearings.size()) __builtin_trap();
    for (size_t k = 0; k < c.distances.size(); ++k)
        if (again.distances[k].count != c.distances[k].count) __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(bytes, true);
    check(bytes, false);
    return 0;
}
