// The deviated borehole survey (see borehole_survey.h).
#include "datasheet/borehole_survey.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "commands/program_routines.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/datasheet_grid.h"
#include "datasheet/routine_ids.h"
#include "datasheet/tab_text.h"
#include "plotfile/diagram_writer.h"
#include "core/geometry.h"
#include "plotfile/plot_format.h"
#include "scene/scene_writer.h"
#include "scene/survey_stations.h"

// Option values are copied, but the scene options and the context are kept as references and must
// outlive the object. The grid pointer stays null until the caller sets it, and run() then writes
// no table.
dh_deviated_survey_object::dh_deviated_survey_object(const borehole_survey_options& o, const scene_options& scene,
                                                     run_context& context)
    : collar{o.collar_x, o.collar_y, o.collar_z}, total_depth(o.total_depth), increment(o.increment),
      survey_file(o.survey_file), save_data(o.save_data), decimals(o.decimals), create_diagram(o.create_diagram),
      orientation(o.orientation), tube_width(o.tube_width), scene_(scene), context_(context)
{
}

void dh_deviated_survey_object::write_stations(const std::vector<survey_station>& stations)
{
    static const char* const titles[8] = {"Depth", "X", "Y", "Z", "H-Distance", "True Depth", "Bearing", "Inclination"};
    datasheet_grid& g = *grid;
    // Titles, values and output_columns share one order; a change to one of the three lists must
    // be made in the others too.
    for (int i = 0; i < 8; ++i) g.SetCell(output_columns[static_cast<size_t>(i)], 0, titles[i]);
    const int count = static_cast<int>(stations.size());
    // The row count includes the title row, so a sheet of 10 rows holds 9 stations and a tenth
    // makes it grow to 11. The sheet is not shortened for a smaller survey.
    if (count >= g.RowCount()) {
        g.SetRowCount(count + 1);
        renumber_grid_rows(g);
    }
    for (int k = 0; k < count; ++k) {
        const survey_station& s = stations[static_cast<size_t>(k)];
        // The horizontal distance is the straight line from the collar in plan, not the length
        // along the path. True depth counts downward from the collar: a collar at 100 and a
        // station at 60 give 40.
        const double values[8] = {s.depth,
                                  s.x,
                                  s.y,
                                  s.z,
                                  std::hypot(s.x - collar[0], s.y - collar[1]),
                                  collar[2] - s.z,
                                  s.bearing,
                                  s.inclination};
        for (int i = 0; i < 8; ++i) g.SetCell(output_columns[static_cast<size_t>(i)], k + 1, format_real(decimals, values[i]));
    }
    g.Tag = 1;
}

void dh_deviated_survey_object::draw_diagram(const std::vector<survey_station>& stations)
{
    // The first station seeds the extents, so the list must not be empty; run() returns before
    // this for an empty table.
    double min_x = stations[0].x, max_x = min_x, min_y = stations[0].y, max_y = min_y, min_z = stations[0].z,
           max_z = min_z;
    for (const survey_station& s : stations) {
        min_x = std::min(min_x, s.x), max_x = std::max(max_x, s.x);
        min_y = std::min(min_y, s.y), max_y = std::max(max_y, s.y);
        min_z = std::min(min_z, s.z), max_z = std::max(max_z, s.z);
    }
    // Symbol sizes are percentages of the diagonal of the extent in the drawn plane. An extent of
    // 300 by 400 has the diagonal 500, so a collar size of 3 gives a width of 15 and a station
    // size of 2 gives 10.
    double reference = 0;
    switch (orientation) {
    case 1: reference = std::hypot(max_x - min_x, max_y - min_y); break;
    case 2: reference = std::hypot(max_x - min_x, max_z - min_z); break;
    case 3: reference = std::hypot(max_y - min_y, max_z - min_z); break;
    default: break;
    }
    const double collar_width = collar_size / 100 * reference;
    const double station_width = station_size / 100 * reference;
    // The axes chosen here must match those measured in the switch above, or the symbols would be
    // scaled to a plane that is not drawn.
    auto plot_point = [this](const survey_station& s) -> xy_point {
        if (orientation == 2) return {s.x, s.z};
        if (orientation == 3) return {s.y, s.z};
        return {s.x, s.y};
    };
    diagram_object plot(1, "DHsurvey");
    xy_point previous{};
    for (size_t k = 0; k < stations.size(); ++k) {
        const xy_point p = plot_point(stations[k]);
        symbol_fields symbol;
        // The first station is drawn as the collar and has no line leading to it, so previous is
        // first read at the second station.
        if (k == 0) {
            symbol.Index = static_cast<uint16_t>(collar_symbol);
            symbol.Line.colour = collar_colour;
            symbol.Width = symbol.Height = collar_width;
        } else {
            symbol.Index = static_cast<uint16_t>(station_symbol);
            symbol.Line.colour = station_colour;
            symbol.Width = symbol.Height = station_width;
            plot.write_line(0, path_line_type, previous.x, previous.y, p.x, p.y, true);
        }
        plot.write_symbol(0, p, symbol, true);
        previous = p;
    }
    plot.write_map_border();
    // The name is taken before the plot is finished, so plot_file is set even if finishing throws.
    plot_file = plot.file_name;
    plot.finish(true, true, 1.0);
}

io_error dh_deviated_survey_object::run()
{
    std::vector<survey_record> records;
    if (const io_error e = read_survey_file(survey_file, records)) return e;
    const survey_table stations =
        build_survey_stations(records, {collar[0], collar[1], collar[2]}, total_depth, increment, context_);
    // The table is empty for a step that is not above 0 or too small for
    // the depth.
    if (stations.stations.empty()) return {io_error_code::bad_value, "The value of the increment is too small"};
    // The table is written before any drawing, so a diagram that fails afterwards leaves the sheet
    // already filled.
    if (save_data && grid) write_stations(stations.stations);
    if (create_diagram && orientation != 4) {
        // The plot classes report trouble by throwing; a runtime_error becomes an error result
        // here, while exceptions of other kinds pass through to the caller.
        try {
            draw_diagram(stations.stations);
        } catch (const std::runtime_error& e) {
            return {io_error_code::cannot_write, e.what()};
        }
    }
    if (create_diagram && orientation == 4) {
        // The tube follows the stations of the table just built.
        v3d_object scene(scene_, context_);
        scene.plot_survey_tube(stations, tube_width);
    }
    return {};
}

io_error run_borehole_survey(const borehole_survey_options& options, const scene_options& scene, datasheet_grid& grid,
                             run_context& context)
{
    // The object lives only for this call, so the references it keeps to the scene options and the
    // context stay valid throughout.
    dh_deviated_survey_object survey(options, scene, context);
    survey.grid = &grid;
    return survey.run();
}

// The qualified name is the routine's id and the plain one is the function above.
void register_borehole_survey_routine() { register_routine(routine::run_borehole_survey, run_borehole_survey); }
