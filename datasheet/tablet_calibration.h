#pragma once
// The three-point calibration of a digitizing tablet: three tablet points
// whose map coordinates the user gives fix an affine mapping from tablet
// counts to map coordinates. The calibration lives in section DIGITIZE of
// the settings store between digitizing sessions.
#include <cstdint>
#include <functional>
#include <string>

class TdlgCalibrate {
public:
    // Reads the calibration from section DIGITIZE.
    TdlgCalibrate();

    // The calibration dialogue: the map points in the options of
    // DIGITIZE_CALIBRATE, three presses on the tablet in the prompt, then
    // the coefficients, all written back to the settings store. Nothing
    // happens when the options are cancelled.
    void calibrate();
    // The coefficients from the three point pairs. Three points on one
    // line are reported and leave the coefficients as they were (false).
    bool compute();
    void tablet_to_map(int32_t tablet_x, int32_t tablet_y, double& x, double& y) const;
    // Writes the map points, the coefficients and point 1's tablet counts.
    void write_settings() const;
    // "Point k (X,Y): X, Y" for k = 1..3, as the prompt shows it.
    std::string point_label(int k) const;

    // Tablet counts and map coordinates of the three points (index 0 is
    // point 1).
    int32_t tablet_x[3]{}, tablet_y[3]{};
    double X[3]{}, Y[3]{};
    double SLOPE_A = 0, SLOPE_C = 0, INTERCEPT_A = 0, INTERCEPT_C = 0;

private:
    void read_map_points();
};

// What the calibration dialogue shows; the digitizing window fills these.
// The calls go up because the options dialog and the tablet prompt are
// widgets of the datasheet's window layer (datasheet/ui), which this
// layer may not include.
struct tablet_calibration_services {
    // The options dialog of a menu; true on OK.
    std::function<bool(const std::string& menu)> show_menu_options;
    // The modal prompt that collects the three tablet points into the
    // calibration's tablet counts.
    std::function<void(TdlgCalibrate& calibration)> collect_points;
};
tablet_calibration_services& tablet_calibration_hooks();

inline constexpr const char* invalid_calibration_message =
    "Invalid calibration points.\r\nCheck your points and recalibrate.";
