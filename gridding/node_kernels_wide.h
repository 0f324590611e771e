#pragma once
// The node loops' kernels for processors with 512-bit vector registers,
// compiled for those instructions in a file of their own (without the
// precompiled header, whose options would let the compiler fuse a
// multiply and an add) and chosen at run time. Each gives the doubles
// the plain loop over the points gives.
#include <cstddef>

#include "core/geometry.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define OV_WIDE_VECTORS 1

// Whether this processor has the instructions.
bool wide_node_kernels_available();

// For the eight nodes (x, y[k]), over the points in their order: weighted
// += w z and weights += w with w = 1 / (dx dx + dy dy), dx = p.x - x,
// dy = p.y - y[k], each rounding as the plain loop's.
void inverse_square_sums_of_eight(const xyz_point* points, std::size_t count, double x, const double* y,
                                  double* weighted, double* weights);
#endif
