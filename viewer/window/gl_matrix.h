#pragma once
// The model-view matrix calls of the scene objects that draw with their
// own scale (the solid shapes undo the vertical exaggeration so that
// their tubes stay round). A table like the drawing back-end's: the GL
// panel fills it from its context; until then every entry does nothing.
#include <functional>
#include <string>
#include <vector>

struct gl_matrix_functions {
    void (*PushMatrix)();
    void (*PopMatrix)();
    void (*Scaled)(double x, double y, double z);
};

gl_matrix_functions& gl_matrix();
void reset_gl_matrix_functions();
// All three entry points ("glPushMatrix", "glPopMatrix", "glScaled") or
// none; the names of the missing ones.
std::vector<std::string> resolve_gl_matrix_functions(const std::function<void*(const char*)>& lookup);
