// The matrix entry points.
#include "viewer/window/gl_matrix.h"

namespace {
// Holds the process's one table of matrix calls, which starts with functions that do nothing and
// is replaced as a whole once a lookup finds every entry point.
void no_push() {}
void no_pop() {}
void no_scale(double, double, double) {}
} // namespace

gl_matrix_functions& gl_matrix()
{
    static gl_matrix_functions table{no_push, no_pop, no_scale};
    return table;
}

void reset_gl_matrix_functions() { gl_matrix() = {no_push, no_pop, no_scale}; }

std::vector<std::string> resolve_gl_matrix_functions(const std::function<void*(const char*)>& lookup)
{
    void* push = lookup("glPushMatrix");
    void* pop = lookup("glPopMatrix");
    void* scale = lookup("glScaled");
    std::vector<std::string> missing;
    if (push == nullptr) missing.emplace_back("glPushMatrix");
    if (pop == nullptr) missing.emplace_back("glPopMatrix");
    if (scale == nullptr) missing.emplace_back("glScaled");
    // Nothing has been written to the table yet, so a partial lookup cannot leave a real push
    // paired with an empty pop.
    if (!missing.empty()) return missing;
    gl_matrix() = {reinterpret_cast<void (*)()>(push), reinterpret_cast<void (*)()>(pop),
                   reinterpret_cast<void (*)(double, double, double)>(scale)};
    return missing;
}
