#include "gridding/node_kernels_wide.h"

#ifdef OV_WIDE_VECTORS
#include <immintrin.h>

bool wide_node_kernels_available() { return __builtin_cpu_supports("avx512f"); }

namespace {

// 1 / b in every lane, correctly rounded as the division gives it, without
// the divider: the processor's 14-bit reciprocal, three Newton steps, then
// a proof. The residual r = 1 - b y comes to a relative 2^-53 from one
// fused step. The bound b 2^e(y) 2^-53, with 2^e(y) the power of two of
// y's exponent, is half an ulp of y scaled by b; b 2^e(y) lies near 1, so
// the scaling is exact and the product with the constant rounds once.
// When |r| stays below it by a margin of 2^-40, y lies within half an ulp
// of 1 / b and so is the nearest double, y not being a power of two
// (where the spacing below halves). Lanes that fail (b zero, subnormal,
// huge or not finite, where y is subnormal, zero, infinite or not a
// number and the comparison is false, or a rare close case) are divided.
__attribute__((target("avx512f"))) inline __m512d exact_reciprocal(__m512d b)
{
    const __m512d one = _mm512_set1_pd(1.0);
    __m512d y = _mm512_rcp14_pd(b);
    for (int step = 0; step < 3; ++step) y = _mm512_fmadd_pd(y, _mm512_fnmadd_pd(b, y, one), y);
    const __m512i bits = _mm512_castpd_si512(y);
    const __m512d residual = _mm512_abs_pd(_mm512_fnmadd_pd(b, y, one));
    const __m512d power = _mm512_castsi512_pd(_mm512_and_epi64(bits, _mm512_set1_epi64(0x7FF0000000000000LL)));
    const __m512d bound = _mm512_mul_pd(_mm512_mul_pd(b, power), _mm512_set1_pd(0x1p-53 * (1 - 0x1p-40)));
    const __mmask8 proven = _mm512_mask_cmp_pd_mask(
        _mm512_test_epi64_mask(bits, _mm512_set1_epi64(0x000FFFFFFFFFFFFFLL)), residual, bound, _CMP_LT_OQ);
    if (proven != 0xFF) y = _mm512_mask_div_pd(y, static_cast<__mmask8>(~proven), one, b);
    return y;
}

} // namespace

// Sixteen rows a pass: eight through the proven reciprocal, eight through
// the divider, which work beside each other; then eight, then none.
__attribute__((target("avx512f"))) std::size_t inverse_square_sums(const xyz_point* points, std::size_t count,
                                                                   const double* dx2, std::size_t rows,
                                                                   const double* y, double* weighted,
                                                                   double* weights)
{
    const __m512d one = _mm512_set1_pd(1.0);
    std::size_t j = 0;
    for (; j + 16 <= rows; j += 16) {
        const __m512d ya = _mm512_loadu_pd(y + j), yb = _mm512_loadu_pd(y + j + 8);
        __m512d weighted_a = _mm512_setzero_pd(), weights_a = weighted_a, weighted_b = weighted_a, weights_b = weighted_a;
        for (std::size_t n = 0; n < count; ++n) {
            const __m512d py = _mm512_set1_pd(points[n].y), pz = _mm512_set1_pd(points[n].z);
            const __m512d dxx = _mm512_set1_pd(dx2[n]);
            const __m512d dya = _mm512_sub_pd(py, ya), dyb = _mm512_sub_pd(py, yb);
            const __m512d wa = exact_reciprocal(_mm512_add_pd(dxx, _mm512_mul_pd(dya, dya)));
            const __m512d wb = _mm512_div_pd(one, _mm512_add_pd(dxx, _mm512_mul_pd(dyb, dyb)));
            weighted_a = _mm512_add_pd(weighted_a, _mm512_mul_pd(wa, pz));
            weights_a = _mm512_add_pd(weights_a, wa);
            weighted_b = _mm512_add_pd(weighted_b, _mm512_mul_pd(wb, pz));
            weights_b = _mm512_add_pd(weights_b, wb);
        }
        _mm512_storeu_pd(weighted + j, weighted_a);
        _mm512_storeu_pd(weights + j, weights_a);
        _mm512_storeu_pd(weighted + j + 8, weighted_b);
        _mm512_storeu_pd(weights + j + 8, weights_b);
    }
    for (; j + 8 <= rows; j += 8) {
        const __m512d ys = _mm512_loadu_pd(y + j);
        __m512d weighted_sum = _mm512_setzero_pd(), weight_sum = _mm512_setzero_pd();
        for (std::size_t n = 0; n < count; ++n) {
            const __m512d dy = _mm512_sub_pd(_mm512_set1_pd(points[n].y), ys);
            const __m512d w = exact_reciprocal(_mm512_add_pd(_mm512_set1_pd(dx2[n]), _mm512_mul_pd(dy, dy)));
            weighted_sum = _mm512_add_pd(weighted_sum, _mm512_mul_pd(w, _mm512_set1_pd(points[n].z)));
            weight_sum = _mm512_add_pd(weight_sum, w);
        }
        _mm512_storeu_pd(weighted + j, weighted_sum);
        _mm512_storeu_pd(weights + j, weight_sum);
    }
    return j;
}
#endif
