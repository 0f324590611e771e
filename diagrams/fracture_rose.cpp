/*
 * Turns fracture azimuths from the borehole database into rose diagrams, either one rose of all
 * enabled boreholes pooled or a map with a small rose at each collar. Both commands first copy the
 * enabled boreholes out of the shared list, then query the fractures borehole by borehole. Walking
 * that list moves its cursor, so each command starts by creating a keeper that puts the current
 * row back at the end. For the map, each rose goes through two scratch files: drawn alone, moved
 * and scaled, then appended.
 */
#include "diagrams/fracture_rose.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "boreholedb/data_module.h"
#include "boreholedb/project_dimensions.h"
#include "core/general_routines.h"
#include "core/error_object.h"
#include "core/run_context.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_transforms.h"

namespace {

// A copy of the needed columns, so the drawing loops do not depend on where the list's cursor
// stands.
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
    // Below zero means there was no current row to remember, and the destructor then leaves the
    // list alone.
    int64_t id = -1;
    location_row_keeper()
    {
        if (dm && dm->qLocation.active() && !dm->qLocation.eof()) id = dm->qLocation.field("BhId").as_integer();
    }
    ~location_row_keeper()
    {
        if (id < 0 || !dm || !dm->qLocation.active()) return;
        db_record_set& q = dm->qLocation;
        // Searches by id from the top. If the id is no longer present, the cursor ends up past the
        // last row.
        for (q.first(); !q.eof(); q.next())
            if (q.field("BhId").as_integer() == id) return;
    }
};

} // namespace

std::vector<orientation_record> borehole_fracture_readings(int64_t borehole)
{
    std::vector<orientation_record> out;
    if (!dm) return out;
    db_record_set& q = dm->qFractureValues;
    // A query that does not open gives the same empty result as a borehole without fractures.
    if (!dm->OpenForBorehole(q, borehole)) return out;
    for (q.first(); !q.eof(); q.next()) {
        const db_field f = q.field("Azimuth");
        if (f.is_null()) continue;
        // Under the default rounding mode 22.5 becomes 22 and 23.5 becomes 24. The fixed length
        // gives each fracture equal weight.
        out.push_back({static_cast<int32_t>(std::nearbyint(f.as_real())), 1.0});
    }
    return out;
}

io_error run_fracture_rose(const fracture_rose_options& options, run_context& context)
{
    // Must come before the boreholes are listed, since listing them already moves the cursor.
    location_row_keeper keep;
    std::vector<orientation_record> readings;
    for (const fracture_borehole& b : enabled_fracture_boreholes()) {
        const std::vector<orientation_record> one = borehole_fracture_readings(b.id);
        readings.insert(readings.end(), one.begin(), one.end());
    }
    return plot_rose(readings, options.rose, options.legend, "ROSE", context);
}

io_error run_rose_map(const fracture_rose_options& options, run_context& context)
{
    location_row_keeper keep;
    const double size = project_diagram_size(options.diagram_size);
    // Half the rose's width: per cent divided by 100 and then by 2. A size of 1000 and a width of
    // 10 give 50, so the rose spans 100 around its collar.
    const double hw = size * options.rose_width * 0.005;
    const double hh = size * options.rose_height * 0.005;
    // Tested before the map is created, so a refused class interval leaves no plot behind.
    if (rose_sector_count(options.rose.cell_width) == 0) {
        context.warn(rose_class_interval_text);
        return told_failure();
    }
    diagram_object map(1, "MHST");
    // The rose of one borehole and the same rose moved onto the map are
    // scratch plots of this run in the user folder.
    const std::string rose_file = make_temp_file_name("rose");
    const std::string placed_file = make_temp_file_name("rmap");
    io_error failure;
    for (const fracture_borehole& b : enabled_fracture_boreholes()) {
        const std::vector<orientation_record> readings = borehole_fracture_readings(b.id);
        if (readings.empty()) continue;
        bool drawn = false;
        {
            // The same scratch name serves each borehole in turn. The scope ends the plot before
            // the transform below reads its file.
            diagram_object one(1, rose_file);
            rose_object rose(options.rose);
            rose.context = &context;
            rose.legend_block = options.legend;
            rose.writer = &one;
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
        // Leaves the loop but not the function: the scratch files are still removed and the map is
        // finished with the roses placed so far.
        if (const io_error e = map.append_plot_file(placed_file); e.failed()) {
            context.error(e);
            failure = told_failure();
            break;
        }
    }
    // The non-throwing overload is used because the files may not exist, for example when no
    // borehole had readings.
    std::error_code ignored;
    std::filesystem::remove(rose_file, ignored);
    std::filesystem::remove(placed_file, ignored);
    if (options.plot_border) map.write_map_border();
    map.finish(true, true, 1.0);
    return failure;
}
