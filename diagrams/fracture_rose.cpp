#include "diagrams/fracture_rose.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/general_routines.h"
#include "core/error_object.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_transforms.h"

namespace {

struct fracture_borehole {
    int64_t id = 0;
    std::string name;
    double easting = 0, northing = 0;
};

// The enabled boreholes in the order of the borehole list.
std::vector<fracture_borehole> enabled_fracture_boreholes()
{
    std::vector<fracture_borehole> list;
    if (!dm || !dm->qLocation.active()) return list;
    db_record_set& q = dm->qLocation;
    for (q.first(); !q.eof(); q.next())
        if (q.field("Enabled").as_boolean())
            list.push_back({q.field("BhId").as_integer(), q.field("Name").as_text(), q.field("Easting").as_real(),
                            q.field("Northing").as_real()});
    return list;
}

// Keeps the borehole list's current row as it was around a command.
struct location_row_keeper {
    int64_t id = -1;
    location_row_keeper()
    {
        if (dm && dm->qLocation.active() && !dm->qLocation.eof()) id = dm->qLocation.field("BhId").as_integer();
    }
    ~location_row_keeper()
    {
        if (id < 0 || !dm || !dm->qLocation.active()) return;
        db_record_set& q = dm->qLocation;
        for (q.first(); !q.eof(); q.next())
            if (q.field("BhId").as_integer() == id) return;
    }
};

const char* const insufficient_data = "Uable to create diagram - insufficient data.";
const char* const bad_class_interval = "The class interval must be one of 1, 2, 5, 10, 15, 20, 30, 40 or 45 degrees.";

} // namespace

std::vector<orientation_record> borehole_fracture_readings(int64_t borehole)
{
    std::vector<orientation_record> out;
    if (!dm) return out;
    db_record_set& q = dm->qFractureValues;
    if (!dm->OpenForBorehole(q, borehole)) return out;
    for (q.first(); !q.eof(); q.next()) {
        const db_field f = q.field("Azimuth");
        if (f.is_null()) continue;
        out.push_back({static_cast<int32_t>(std::nearbyint(f.as_real())), 1.0});
    }
    return out;
}

void run_fracture_rose()
{
    location_row_keeper keep;
    std::vector<orientation_record> readings;
    for (const fracture_borehole& b : enabled_fracture_boreholes()) {
        const std::vector<orientation_record> one = borehole_fracture_readings(b.id);
        readings.insert(readings.end(), one.begin(), one.end());
    }
    if (readings.empty()) {
        message_box(dialog_kind::warning, insufficient_data);
        return;
    }
    rose_object rose;
    rose.read_settings(false);
    if (rose_sector_count(rose.cell_width) == 0) {
        message_box(dialog_kind::warning, bad_class_interval);
        return;
    }
    rose_statistics stats;
    if (!rose.compute(readings, stats)) {
        message_box(dialog_kind::warning, insufficient_data);
        return;
    }
    diagram_object plot(1, "ROSE");
    rose.writer = &plot;
    rose.draw(stats);
    plot.finish(true, true, 1.0);
}

void run_rose_map()
{
    location_row_keeper keep;
    const double size = project_diagram_size();
    const double hw = size * read_setting_real("ROSE_MAP", "ROSE_WIDTH") * 0.005;
    const double hh = size * read_setting_real("ROSE_MAP", "ROSE_HEIGHT") * 0.005;
    {
        rose_object options;
        options.read_settings(false);
        if (rose_sector_count(options.cell_width) == 0) {
            message_box(dialog_kind::warning, bad_class_interval);
            return;
        }
    }
    diagram_object map(1, "MHST");
    // The rose of one borehole and the same rose moved onto the map are
    // scratch plots of this run in the user folder.
    const std::string rose_file = make_temp_file_name("rose");
    const std::string placed_file = make_temp_file_name("rmap");
    for (const fracture_borehole& b : enabled_fracture_boreholes()) {
        const std::vector<orientation_record> readings = borehole_fracture_readings(b.id);
        if (readings.empty()) continue;
        bool drawn = false;
        {
            diagram_object one(1, rose_file);
            rose_object rose;
            rose.writer = &one;
            rose.read_settings(false);
            rose.title_text = b.name;
            // A rose whose readings are all filtered out draws nothing,
            // and there is nothing to place.
            drawn = rose.plot(readings);
            one.finish(true, false, 1.0);
        }
        if (!drawn) continue;
        if (!transform_plot_file(rose_file, placed_file, false, 0, 1, 0, 1, b.easting - hw, b.northing - hh,
                                 b.easting + hw, b.northing + hh))
            continue;
        if (const io_error e = map.append_plot_file(placed_file); e.failed()) {
            show_io_error(e);
            break;
        }
    }
    std::error_code ignored;
    std::filesystem::remove(rose_file, ignored);
    std::filesystem::remove(placed_file, ignored);
    if (read_setting_boolean("MAP_BORDER", "PLOT_BORDER")) map.write_map_border();
    map.finish(true, true, 1.0);
}
