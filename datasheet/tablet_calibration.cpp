/*
 * Holds the affine mapping from tablet counts to map coordinates and applies it to single points.
 * The constructor restores the mapping from the settings store, calibrate() replaces it from the
 * user's three points and writes it back. Everything is measured from point 1, so that point's
 * counts and map coordinates belong to the coefficients and must change together with them.
 */
#include "datasheet/tablet_calibration.h"

#include "core/error_report.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"

namespace {
// Row k holds the x and y keys of point k + 1; reading and writing share the table, so they cannot
// drift apart.
const char* const map_keys[3][2] = {{"X1", "Y1"}, {"X2", "Y2"}, {"X3", "Y3"}};
} // namespace

// reset_services() empties it with every other layer's.
tablet_calibration_services& tablet_calibration_hooks() { return layer_services<tablet_calibration_services>(); }

// Only point 1's counts are restored, since tablet_to_map() needs no others; those of points 2 and
// 3 stay 0 until they are collected.
TdlgCalibrate::TdlgCalibrate()
{
    read_map_points();
    tablet_x[0] = read_setting_integer("DIGITIZE", "X1_TABLET");
    tablet_y[0] = read_setting_integer("DIGITIZE", "Y1_TABLET");
    SLOPE_A = read_setting_real("DIGITIZE", "SLOPE_A");
    SLOPE_C = read_setting_real("DIGITIZE", "SLOPE_C");
    INTERCEPT_A = read_setting_real("DIGITIZE", "INTERCEPT_A");
    INTERCEPT_C = read_setting_real("DIGITIZE", "INTERCEPT_C");
}

void TdlgCalibrate::read_map_points()
{
    for (int k = 0; k < 3; ++k) {
        X[k] = read_setting_real("DIGITIZE", map_keys[k][0]);
        Y[k] = read_setting_real("DIGITIZE", map_keys[k][1]);
    }
}

std::string TdlgCalibrate::point_label(int k) const
{
    if (k < 1 || k > 3) return {};
    return "Point " + std::to_string(k) + " (X,Y): " + format_real(6, X[k - 1]) + ", " + format_real(6, Y[k - 1]);
}

void TdlgCalibrate::calibrate()
{
    const tablet_calibration_services& hooks = tablet_calibration_hooks();
    if (!hooks.show_menu_options || !hooks.show_menu_options("DIGITIZE_CALIBRATE")) return;
    // The mapping runs from point 1 (its counts and its map point), so a
    // failed calibration keeps the whole previous one, not only its
    // coefficients.
    const TdlgCalibrate previous = *this;
    // Read again after the options are accepted and before the prompt opens, because point_label()
    // builds its text from these values.
    read_map_points();
    if (hooks.collect_points) hooks.collect_points(*this);
    // The restore comes before the writing, so after a failure the previous map points are also
    // put back into the settings store.
    if (!compute()) *this = previous;
    write_settings();
}

bool TdlgCalibrate::compute()
{
    // Differences of 32-bit counts are taken in 64 bits, then as reals.
    const double a = double(int64_t(tablet_x[1]) - tablet_x[0]);
    const double b = double(int64_t(tablet_y[2]) - tablet_y[0]);
    const double c = double(int64_t(tablet_x[2]) - tablet_x[0]);
    const double d = double(int64_t(tablet_y[1]) - tablet_y[0]);
    // The determinant of two equations per map axis, one each for points 2 and 3 relative to point
    // 1. It is 0 when the three tablet points lie on one line or two of them coincide.
    const double det = a * b - c * d;
    if (det == 0) {
        show_error_screen(0, invalid_calibration_message);
        return false;
    }
    const double dx2 = X[1] - X[0], dx3 = X[2] - X[0], dy2 = Y[1] - Y[0], dy3 = Y[2] - Y[0];
    // Cramer's rule. Tablet points (0,0), (100,0), (0,200) with map points (0,0), (50,0), (0,50)
    // give det 20000, SLOPE_A 200 * 50 / 20000 = 0.5, INTERCEPT_C 100 * 50 / 20000 = 0.25 and 0
    // for the other two.
    SLOPE_A = (b * dx2 - d * dx3) / det;
    SLOPE_C = (b * dy2 - d * dy3) / det;
    INTERCEPT_A = (a * dx3 - c * dx2) / det;
    INTERCEPT_C = (a * dy3 - c * dy2) / det;
    return true;
}

void TdlgCalibrate::tablet_to_map(int32_t tx, int32_t ty, double& x, double& y) const
{
    const double dx = double(int64_t(tx) - tablet_x[0]);
    const double dy = double(int64_t(ty) - tablet_y[0]);
    // INTERCEPT_A and INTERCEPT_C are factors of the y distance, not constants; the constant terms
    // are X[0] and Y[0], so point 1's counts give exactly its map point.
    x = dx * SLOPE_A + dy * INTERCEPT_A + X[0];
    y = dx * SLOPE_C + dy * INTERCEPT_C + Y[0];
}

void TdlgCalibrate::write_settings() const
{
    for (int k = 0; k < 3; ++k) {
        settings_store->write_float("DIGITIZE", map_keys[k][0], X[k]);
        settings_store->write_float("DIGITIZE", map_keys[k][1], Y[k]);
    }
    settings_store->write_float("DIGITIZE", "SLOPE_A", SLOPE_A);
    settings_store->write_float("DIGITIZE", "SLOPE_C", SLOPE_C);
    settings_store->write_float("DIGITIZE", "INTERCEPT_A", INTERCEPT_A);
    settings_store->write_float("DIGITIZE", "INTERCEPT_C", INTERCEPT_C);
    settings_store->write_integer("DIGITIZE", "X1_TABLET", tablet_x[0]);
    settings_store->write_integer("DIGITIZE", "Y1_TABLET", tablet_y[0]);
}
