// Fuzz target of the two binary work files of gridding: the bytes are
// written to a scratch file and read as a variogram file (every model
// kind set, the observed records loaded and the model evaluated at them,
// one kind fitted and read back) and as a trend coefficient file (every order loaded,
// the best order, a value and the residual statistics). Any input must
// give a result or an error with a text; a file that is not a whole
// variogram file or not 99 records must be refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "gridding/control_points.h"
#include "gridding/kriging.h"
#include "gridding/trend_surface.h"

namespace {

const std::string& work_file()
{
    static const std::string name = fuzz_scratch_path("ov_fuzz_work");
    return name;
}

void write_work_file(const uint8_t* data, size_t size)
{
    std::ofstream out(work_file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

void check_variogram_file(size_t size)
{
    krig_object krig(work_file());
    for (int32_t kind = 1; kind <= 6; ++kind) {
        const io_error e = krig.set_model(kind);
        if (!e) continue;
        if (e.text.empty()) __builtin_trap();
        return;
    }
    if (size % 24 != 0 || size < 14 * 24) __builtin_trap();
    const io_result<std::vector<variogram_record>> observed = krig.observed_records();
    if (!observed) __builtin_trap();
    if (size_t(krig.first_observed) + observed.value.size() != size / 24) __builtin_trap();
    for (const variogram_record& r : observed.value) (void)krig.variogram_value(r[0], r[1]);
    // The fit writes into the file; the model it leaves is read back.
    if (krig.fit_model(2)) __builtin_trap();
    if (krig.set_model(2)) __builtin_trap();
    (void)krig.variogram_value(45, krig.range1 / 2);
}

void check_coefficient_file(size_t size)
{
    trend_object trend;
    trend.coefficient_file = work_file();
    for (int32_t order : {1, 6})
        if (trend.load_order(order) != (size == 99 * 8)) __builtin_trap();
    (void)trend.best_order();
    (void)trend.value_at(0, 0.5, 0.25);
    control_points = {{0, 0, 1}, {1, 0, 2}, {0, 1, 4}};
    (void)trend.residual_statistics(1, false);
    control_points.clear();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::atexit([] {
        std::remove(work_file().c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    write_work_file(data, size);
    check_variogram_file(size);
    write_work_file(data, size);
    check_coefficient_file(size);
    return 0;
}
