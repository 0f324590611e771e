#pragma once
// Least-squares polynomials of order up to 10 through at most 500 points,
// fitted in a Chebyshev basis over x mapped onto -1..1 (normal equations
// solved by Gaussian elimination with partial pivoting) and turned back
// into power-series coefficients in x.
//
// Point and curve streams hold 16-byte (x, y) records whose record 0 is
// an empty slot: point k is record k.
#include <cstdint>
#include <string>

class run_context;

class TxyList;

class TPolyfit {
public:
    static constexpr int max_points = 500;
    static constexpr int max_coefficients = 11;

    enum fit_status : uint8_t {
        fit_ok = 0,
        too_few_points = 1,
        no_coefficients = 2,
        fewer_points_than_coefficients = 3,
        singular_system = 4,
    };

    int32_t point_count = 0;
    int32_t coefficient_count = 0;
    // The point stream the points came from (borrowed; fit_polynomial_curve
    // sets it).
    TxyList* points = nullptr;
    double x_values[max_points + 1] = {};
    double y_values[max_points + 1] = {};
    // The right-hand side of the normal equations: a copy of y_values.
    double y_copy[max_points + 1] = {};
    // u = offset + scale x maps the x range onto -1..1.
    double scale = 0;
    double offset = 0;
    // Chebyshev coefficients after the solve; at the end element k belongs
    // to x^(k-1), k = 1..coefficient_count.
    double coefficients[max_coefficients + 1] = {};
    // T_(k-1)(u_i) for point i.
    double basis[max_points + 1][max_coefficients + 1] = {};
    double fitted[max_points + 1] = {};
    double mapped_x[max_points + 1] = {};
    double residuals[max_points + 1] = {};  // fitted minus observed
    double standard_error = 0;
    uint8_t status = fit_ok;

    // Fits coefficient_count coefficients to points 1..point_count. A
    // status other than fit_ok leaves every coefficient 0. Points whose x
    // are all equal have no mapping onto -1..1: singular_system.
    void fit();
    // "Y = " then the powers in ascending order, the constant last.
    std::string equation() const;
    // The polynomial at x.
    double value_at(double x) const;
    // True when the points have at least two and all their x are equal.
    bool all_x_equal() const;
};

// Fits a polynomial of the order to the points after the lead record and
// fills curve (a new stream with its lead record) with up to 100 points
// of it from x_min in steps of (x_max - x_min) / 100, keeping those inside
// both ranges; standard_error and equation get the fit's.
// A fit without a solution of its own (fewer than two points, fewer
// points than coefficients, singular normal equations) gives the zero
// polynomial, without a message. False, with curve, standard_error and
// equation left alone, after an error told through the context:
// - more than 500 points: "Error: Max points exceeded for nth regression
//   routine.";
// - an order outside 1..10;
// - points whose x are all equal (no curve and no equation).
bool fit_polynomial_curve(TxyList& points, TxyList& curve, int order, double x_min, double x_max, double y_min,
                          double y_max, double& standard_error, std::string& equation, run_context& context);
