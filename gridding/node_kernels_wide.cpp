#include "gridding/node_kernels_wide.h"

#ifdef OV_WIDE_VECTORS
#include <immintrin.h>

bool wide_node_kernels_available() { return __builtin_cpu_supports("avx512f"); }

namespace {

// 1 / b in every lane, correctly rounded as the division gives it, without
// the divider (whose throughput bounds the plain loop): the processor's
// 14-bit reciprocal, three Newton steps, then a proof. The residual
// r = 1 - b y is exact to a relative 2^-53 in one fused step; when |r| is
// below b ulp(y) / 2 by a margin of 2^-40, y lies within half an ulp of
// 1 / b and so is the nearest double (y not a power of two, where the
// spacing below halves; b far from the ends of the range, where ulp(y)
// would not be a normal number). Lanes that fail the proof (b zero, tiny,
// huge, not finite, or a rare close case) are divided.
__attribute__((target("avx512f"))) inline __m512d exact_reciprocal(__m512d b)
{
    const __m512d one = _mm512_set1_pd(1.0);
    __m512d y = _mm512_rcp14_pd(b);
    for (int step = 0; step < 3; ++step) y = _mm512_fmadd_pd(y, _mm512_fnmadd_pd(b, y, one), y);
    const __m512i bits = _mm512_castpd_si512(y);
    const __m512d residual = _mm512_abs_pd(_mm512_fnmadd_pd(b, y, one));
    const __m512d power = _mm512_castsi512_pd(_mm512_and_epi64(bits, _mm512_set1_epi64(0x7FF0000000000000LL)));
    const __m512d bound = _mm512_mul_pd(_mm512_mul_pd(b, _mm512_set1_pd(0x1p-53 * (1 - 0x1p-40))), power);
    __mmask8 proven = _mm512_cmp_pd_mask(residual, bound, _CMP_LT_OQ);
    proven &= _mm512_test_epi64_mask(bits, _mm512_set1_epi64(0x000FFFFFFFFFFFFFLL));
    proven &= _mm512_cmp_pd_mask(b, _mm512_set1_pd(0x1p-900), _CMP_GE_OQ);
    proven &= _mm512_cmp_pd_mask(b, _mm512_set1_pd(0x1p+900), _CMP_LE_OQ);
    if (proven != 0xFF) y = _mm512_mask_div_pd(y, static_cast<__mmask8>(~proven), one, b);
    return y;
}

} // namespace

__attribute__((target("avx512f"))) void inverse_square_sums_of_eight(const xyz_point* points, std::size_t count,
                                                                     double x, const double* y, double* weighted,
                                                                     double* weights)
{
    const __m512d ys = _mm512_loadu_pd(y);
    __m512d weighted_sum = _mm512_setzero_pd(), weight_sum = _mm512_setzero_pd();
    for (std::size_t n = 0; n < count; ++n) {
        const xyz_point& p = points[n];
        const double dx = p.x - x;
        const __m512d dy = _mm512_sub_pd(_mm512_set1_pd(p.y), ys);
        const __m512d d2 = _mm512_add_pd(_mm512_set1_pd(dx * dx), _mm512_mul_pd(dy, dy));
        const __m512d w = exact_reciprocal(d2);
        weighted_sum = _mm512_add_pd(weighted_sum, _mm512_mul_pd(w, _mm512_set1_pd(p.z)));
        weight_sum = _mm512_add_pd(weight_sum, w);
    }
    _mm512_storeu_pd(weighted, weighted_sum);
    _mm512_storeu_pd(weights, weight_sum);
}
#endif
