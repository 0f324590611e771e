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
    double x_values[max_points + 1] = {};
    double y_values[max_points + 1] = {};
    double scale = 0;
    double offset = 0;
    // After fit: element k belongs to x^(k-1), k = 1..coefficient_count.
    double coefficients[max_coefficients + 1] = {};
    double standard_error = 0;
    uint8_t status = fit_ok;

    // Fits coefficient_count coefficients to points 1..point_count.
    void fit();
    // "Y = " then the powers in ascending order, the constant last.
    std::string equation() const;
    // The polynomial at x.
    double value_at(double x) const;

private:
    double basis_[max_points + 1][max_coefficients + 1] = {};
};

// Fits a polynomial of the order to the points after the lead record and
// fills curve (a new stream with its lead record) with up to 100 points
// of it from x_min in steps of (x_max - x_min) / 100, keeping those inside
// both ranges; standard_error and equation get the fit's.
// False, with curve, standard_error and equation left alone:
// - more than 500 points: "Error: Max points exceeded for nth regression
//   routine.";
// - an order outside 1..10, or a fit without a solution (fewer points
//   than coefficients, all x equal, singular normal equations): an error
//   box that says so.
bool fit_polynomial_curve(TxyList& points, TxyList& curve, int order, double x_min, double x_max, double y_min,
                          double y_max, double& standard_error, std::string& equation);
