#pragma once
// The OpenGL enumerants that the scene objects pass to the drawing
// table's texture and test calls, by their values in the OpenGL 1.1
// headers, so that scene code needs no GL header of its own.
namespace gl {
constexpr unsigned texture_2d = 0x0DE1, alpha_test = 0x0BC0, greater = 0x0204;
constexpr unsigned texture_wrap_s = 0x2802, texture_wrap_t = 0x2803, clamp = 0x2900;
constexpr unsigned texture_mag_filter = 0x2800, texture_min_filter = 0x2801, nearest = 0x2600;
constexpr unsigned texture_env = 0x2300, texture_env_mode = 0x2200, modulate = 0x2100;
constexpr unsigned rgba = 0x1908, unsigned_byte = 0x1401;
constexpr unsigned modelview_matrix = 0x0BA6, point_size_range = 0x0B12;
} // namespace gl
