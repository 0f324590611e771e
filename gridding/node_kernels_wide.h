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

// For the nodes (x, y[j]) of a column, over the points in their order:
// weighted[j] += w z and weights[j] += w with w = 1 / (dx2 + dy dy),
// dx2[n] = dx dx the point's (dx = p.x - x), dy = p.y - y[j], each
// rounding as the plain loop's. Rows are taken in whole registers of
// eight; returns the count of rows done (the rest are the caller's).
std::size_t inverse_square_sums(const xyz_point* points, std::size_t count, const double* dx2, std::size_t rows,
                                const double* y, double* weighted, double* weights);
#endif
