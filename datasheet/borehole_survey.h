#pragma once
// BOREHOLE_SURVEY: the path of a deviated borehole from its collar and a
// down-hole survey file, resampled at a depth increment, written into
// the datasheet, drawn as a plan or section plot or as a 3D tube.
#include <array>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/run_context.h"
#include "core/style_records.h"
#include "datasheet/import_options.h"

class datasheet_grid;
struct scene_options;
struct survey_station;

class dh_deviated_survey_object {
public:
    // The survey of the options; a 3D tube is written with the scene
    // options, and everything is told through the context.
    dh_deviated_survey_object(const borehole_survey_options& options, const scene_options& scene, run_context& context);

    std::array<double, 3> collar{};
    double total_depth = 0;
    double increment = 0;
    std::string survey_file;
    bool save_data = false;
    // Depth, X, Y, Z, horizontal distance, true depth, bearing, inclination.
    std::array<int, 8> output_columns{1, 2, 3, 4, 5, 6, 7, 8};
    int decimals = 0;
    bool create_diagram = false;
    // 1 plan (X, Y), 2 section X against Z, 3 section Y against Z, 4 3D tube.
    int orientation = 0;
    double tube_width = 0;
    TLineTypeRec path_line_type{0, 2, 16711680};
    int collar_symbol = 15;
    int32_t collar_colour = 32768;
    double collar_size = 3.0;
    int station_symbol = 14;
    int32_t station_colour = 255;
    double station_size = 2.0;
    datasheet_grid* grid = nullptr;

    // Computes the stations and writes what the options ask for. Fails
    // when the survey file does not open, the increment is too small or
    // the diagram or the tube cannot be written.
    io_error run();
    // The name of the plot file written by the last 2D diagram.
    std::string plot_file;

private:
    void write_stations(const std::vector<survey_station>& stations);
    void draw_diagram(const std::vector<survey_station>& stations);

    const scene_options& scene_;
    run_context& context_;
};

// BOREHOLE_SURVEY over the sheet; the scene options are used for the 3D
// tube only.
io_error run_borehole_survey(const borehole_survey_options& options, const scene_options& scene, datasheet_grid& grid,
                             run_context& context);

void register_borehole_survey_routine();
