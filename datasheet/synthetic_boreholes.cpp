/*
 * Invents borehole logs of sand, gravel and clay and replaces the logs in the project database
 * with them. The command reads the boreholes, project extents and interval types, has them
 * checked, asks the user, makes a backup and closes the project's connection before the writer
 * opens its own. The writer clears the old rows, then generates and inserts one log per enabled
 * borehole. Within a log the contacts are drawn first, because the layers and intervals are cut
 * from them. The range of centre distances over the enabled boreholes has to be known before any
 * log, since the dip shift and the number of lenses are scaled by it.
 */
#include "datasheet/synthetic_boreholes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "boreholedb/computed_coordinates.h"
#include "boreholedb/data_module.h"
#include "commands/dispatcher.h"
#include "core/error_object.h"
#include "core/geometry.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/random_generator.h"
#include "datasheet/routine_ids.h"
#include "exchange/load_data_module.h"

namespace {

// Rounding to the nearest integer with halves to even.
int32_t round_even(double value) { return static_cast<int32_t>(std::nearbyint(value)); }

// One name more than there are contacts: layer k ends at contact k, and the last layer ends at the
// total depth.
const char* const formation_names[16] = {
    "A-Horizon",     "B-Horizon",     "C-Horizon",      "Spergen Fm.",  "Navajo Ss.",    "Kimmswick Fm.",
    "Joachim Fm.",   "Cutler Fm.",    "St.Peter Ss.",   "Roubidoux Fm.", "Leadville Ls.", "Gasconade Fm.",
    "Potosi Fm.",    "Bonneterre Fm.", "Tuff",          "Basement"};

// The ranges of the contacts b1 .. b15.
const double contact_ranges[15][2] = {{-5, 10},   {0, 35},    {5, 55},    {15, 65},   {25, 75},
                                      {35, 85},   {45, 95},   {55, 105},  {65, 115},  {100, 150},
                                      {160, 200}, {200, 250}, {220, 290}, {280, 325}, {300, 350}};

// The word of one component: p from 5 to 9 "slightly", 10 to 25
// "moderately", 26 to 50 "very"; none outside.
std::string component_word(int percent, const char* adjective)
{
    const char* degree = nullptr;
    if (percent >= 5 && percent <= 9)
        degree = "slightly ";
    else if (percent >= 10 && percent <= 25)
        degree = "moderately ";
    else if (percent >= 26 && percent <= 50)
        degree = "very ";
    // No word is given below 5 or above 50 percent. The trailing comma and blank let the caller
    // simply join the words and strip the last separator; 30 with "clayey" gives "very clayey, ".
    if (!degree) return {};
    return std::string(degree) + adjective + ", ";
}

// The number of lenses of a borehole at share p of the ratio range.
int lens_count(int p)
{
    // The draw lies from 2 up to but not including 3, so rounding gives 2 or 3 lenses. Halves go
    // to the even number: 2.5 becomes 2 here, and 1.5 becomes 2 in the next band.
    if (p >= 0 && p <= 25) return round_even(random_between(2, 3));
    if (p >= 26 && p <= 50) return round_even(random_between(1, 2));
    return 0;
}

// The borehole's distance from the centre as a fraction of the project diagonal: 300 east and 400
// north of the centre with a diagonal of 1000 gives 0.5. The test for 0 avoids 0 / 0 when the
// diagonal is 0 as well.
double centre_ratio(const synthetic_borehole& b, const sand_gravel_parameters& p, double diagonal)
{
    const double d = distance_2d(p.centre_x, p.centre_y, b.easting, b.northing);
    return d == 0 ? 0 : d / diagonal;
}

// A lens from a top between b3 and b14 and a drawn thickness: the records
// that lie wholly inside get the lens component drawn; the other two are
// then held to 100 together.
void apply_lens(std::vector<synthetic_interval>& records, double b3, double b14, double thick_min,
                double thick_max, double value_min, double value_max, bool sand_lens)
{
    const double top = random_between(b3, b14);
    const double bottom = top + random_between(thick_min, thick_max);
    for (synthetic_interval& r : records) {
        // A record that the lens only partly covers is left alone. With step 5 a lens from 12 to
        // 24 changes just the record 15 to 20, and a thin lens may change none.
        if (!(r.top >= top && r.base <= bottom)) continue;
        int32_t& lens = sand_lens ? r.sand : r.gravel;
        int32_t& other = sand_lens ? r.gravel : r.sand;
        lens = round_even(random_between(value_min, value_max));
        // The lens component wins: sand drawn as 70 beside gravel 60 cuts the gravel to 30 and
        // leaves clay 0. This holds the shares at 0 or more only while the drawn value is at most
        // 100.
        if (lens + other > 100) other = 100 - lens;
        // Clay takes what sand and gravel leave, so the three always add
        // up to 100 (also when the lens lowered its component).
        r.clay = 100 - r.sand - r.gravel;
    }
}

} // namespace

// The order of the array is a contract with the caller: the step, the clay pair, then for sand and
// for gravel the lens thickness pair before the share pair. As all the values are doubles, the
// compiler does not notice a swap.
sand_gravel_parameters sand_gravel_parameters::from_layout(int passes, double centre_x, double centre_y,
                                                           const std::array<double, 11>& v)
{
    sand_gravel_parameters p;
    p.smoothing_passes = passes;
    p.centre_x = centre_x;
    p.centre_y = centre_y;
    p.step = v[0];
    p.clay_min = v[1];
    p.clay_max = v[2];
    p.sand_lens_min = v[3];
    p.sand_lens_max = v[4];
    p.sand_min = v[5];
    p.sand_max = v[6];
    p.gravel_lens_min = v[7];
    p.gravel_lens_max = v[8];
    p.gravel_min = v[9];
    p.gravel_max = v[10];
    return p;
}

double synthetic_project_box::diagonal() const { return distance_2d(xmin, ymin, xmax, ymax); }

double random_between(double low, double high)
{
    // Equal limits return at once, without using up a random number.
    if (high == low) return low;
    // There are 10000 steps and the upper limit is not reached: from 0 to 35 a draw of 5000 gives
    // 17.5.
    const double r = random_below(10000);
    return low + r * std::fabs(high - low) / 10000.0;
}

// The largest share gives the name, a tie for the largest gives a double name, and the remaining
// shares become words of the description. Sand 30, gravel 20 and clay 50 give "Clay" with "very
// sandy, moderately gravely".
void describe_sand_gravel_clay(int s, int g, int c, std::string& name, std::string& description)
{
    const std::string sand = component_word(s, "sandy"), gravel = component_word(g, "gravely"),
                      clay = component_word(c, "clayey");
    if (g < s) {
        if (c < s) {
            name = "Sand";
            description = gravel + clay;
        } else if (c > s) {
            name = "Clay";
            description = sand + gravel;
        } else {
            name = "Clay/Sand";
            description = gravel;
        }
    } else if (c < g) {
        // Gravel is at least as large as sand from here on, and in this branch it also exceeds
        // clay, so only a tie with sand is left to tell apart.
        if (g == s) {
            name = "Sand/Gravel";
            description = clay;
        } else {
            name = "Gravel";
            description = sand + clay;
        }
    } else if (g == c) {
        name = "Clay/Gravel";
        description = sand;
    } else {
        // Clay exceeds gravel, which is at least sand: 33, 33 and 34 end here as "Clay" with "very
        // sandy, very gravely".
        name = "Clay";
        description = sand + gravel;
    }
    // The cut comes before the trimming, so that a separator left at the end by the cut is removed
    // too.
    if (description.size() > 80) description.resize(80);
    while (!description.empty() && (description.back() == ',' || description.back() == ' ')) description.pop_back();
}

// Gives the smallest ratio and the width of the range, not its upper end, because the callers
// divide by the width. Disabled boreholes do not count; without an enabled one both values are 0.
centre_ratio_range centre_ratios(const std::vector<synthetic_borehole>& boreholes,
                                 const sand_gravel_parameters& parameters, const synthetic_project_box& box)
{
    const double diagonal = box.diagonal();
    bool any = false;
    double lo = 0, hi = 0;
    for (const synthetic_borehole& b : boreholes) {
        if (!b.enabled) continue;
        const double r = centre_ratio(b, parameters, diagonal);
        // The first enabled borehole sets both limits; the starting 0 would otherwise pass for the
        // smallest ratio.
        if (!any || r < lo) lo = r;
        if (!any || r > hi) hi = r;
        any = true;
    }
    return {lo, hi - lo};
}

// Returns the reason not to run, or an empty text when the run may go on. The tests secure what
// generate_sand_gravel_log() relies on: it divides by the diagonal and by the ratio range, and its
// interval loop advances by the step. The diagonal is tested before centre_ratios() divides by it.
std::string check_sand_gravel_run(const std::vector<synthetic_borehole>& boreholes,
                                  const sand_gravel_parameters& parameters, const synthetic_project_box& box,
                                  const std::array<int64_t, 3>& type_ids)
{
    const char* const type_names[3] = {"SAND", "GRAVEL", "CLAY"};
    for (int k = 0; k < 3; ++k)
        if (type_ids[static_cast<size_t>(k)] <= 0)
            return std::string("The project has no interval type named ") + type_names[k] +
                   ": no synthetic logs were made.";
    // Written as a negated comparison, so that a diagonal that is not a number is refused as well;
    // the two tests below do the same.
    if (!(box.diagonal() > 0)) return "The project's dimensions have no extent: no synthetic logs were made.";
    if (!(parameters.step > 0)) return "The interval step must be greater than 0: no synthetic logs were made.";
    if (!(centre_ratios(boreholes, parameters, box).range > 0))
        return "Synthetic logs need at least two enabled boreholes at different distances from the project "
               "centre: no synthetic logs were made.";
    return {};
}

synthetic_log generate_sand_gravel_log(const synthetic_borehole& b, const sand_gravel_parameters& p,
                                       const synthetic_project_box& box, const centre_ratio_range& ratios)
{
    synthetic_log log;
    const double diagonal = box.diagonal();
    const double td = b.total_depth;
    // Contacts are whole numbers, so they are limited by the whole part of the depth: in a hole of
    // 87.6 none lies below 87.
    const double td_whole = std::trunc(td);

    // The dip shift from the distance to the line across the project.
    const double q =
        distance_point_to_line(box.xmin + 200, box.ymin, box.xmax - 200, box.ymax, b.easting, b.northing) / diagonal;
    // A whole percentage times 4, so the shift is a multiple of 4: q 0.3 with minimum 0.2 and
    // range 0.4 gives 25 percent and a shift of 100. The minimum and range come from distances to
    // the centre, while q is measured from the line, so the percentage can leave 0 to 100; a
    // negative shift moves the contacts down.
    const int32_t shift = 4 * round_even((q - ratios.minimum) / ratios.range * 100);

    auto& bc = log.contacts;
    // Keeps the contacts in order and inside the hole. With a shift of 40, draws of 5, 20 and 50
    // become 0, 0 and 10. The limit at the total depth comes last and cannot undo the order,
    // because the contact before has already passed it.
    for (size_t k = 0; k < 15; ++k) {
        double v = round_even(random_between(contact_ranges[k][0], contact_ranges[k][1])) - shift;
        if (k == 0) {
            if (v < 0) v = 0;
        } else if (v < bc[k - 1]) {
            v = bc[k - 1];
        }
        if (v > td_whole) v = td_whole;
        bc[k] = v;
    }
    // The array counts from 0 and the contact names from 1, so b3 is bc[2].
    const double b3 = bc[2], b6 = bc[5], b9 = bc[8], b11 = bc[10], b14 = bc[13];

    double top = 0;
    for (int k = 0; k < 16; ++k) {
        // Layers squeezed to no thickness are kept, so the stratigraphy has 16 rows whatever the
        // contacts are.
        const double base = k < 15 ? bc[static_cast<size_t>(k)] : td;
        log.stratigraphy.push_back({formation_names[k], {}, top, base});
        top = base;
    }
    log.hydrostratigraphy = {{"Soil", {}, 0, b3},        {"Aquitard-1", {}, b3, b6}, {"Aquifer-1", {}, b6, b9},
                             {"Aquitard-2", {}, b9, b11}, {"Aquifer-2", {}, b11, b14}, {"Granite", {}, b14, td}};
    // Unlike the layers above, empty soil and granite rows are left out. Both are added before the
    // sand and gravel rows, so the lithology list is not in depth order.
    if (b3 > 0) log.lithology.push_back({"Soil", "A & B horizons", 0, b3});
    if (b14 < td) log.lithology.push_back({"Granite", "highly weathered", b14, td});

    std::vector<synthetic_interval>& records = log.intervals;
    for (int64_t k = 0;; ++k) {
        // Multiplying the index avoids the rounding error that repeated adding would build up.
        // Tops are multiples of the step counted from the surface, not from b3: with step 5, b3 12
        // and b14 33 the records start at 15 and the last runs from 30 to 33.
        const double t = static_cast<double>(k) * p.step;
        if (!(t < b14)) break;
        if (t < b3) continue;
        synthetic_interval r;
        r.top = t;
        r.base = std::min(t + p.step, b14);
        // Clay is drawn first, sand from what clay leaves, and gravel is the rest, so the three
        // make 100: clay 20 and sand 50 leave gravel 30.
        r.clay = round_even(random_between(p.clay_min, p.clay_max));
        r.sand = round_even(random_between(0, 100 - r.clay));
        r.gravel = 100 - r.clay - r.sand;
        records.push_back(r);
    }

    // 0 for the enabled borehole nearest the centre and 100 for the farthest. Lenses occur up to a
    // share of 50, so the outer boreholes get none.
    const int share = round_even((centre_ratio(b, p, diagonal) - ratios.minimum) / ratios.range * 100);
    for (int n = lens_count(share); n > 0; --n)
        apply_lens(records, b3, b14, p.sand_lens_min, p.sand_lens_max, p.sand_min, p.sand_max, true);
    // The count is drawn afresh, so it can differ from that of the sand lenses. Gravel lenses come
    // second and override the sand ones where they meet.
    for (int n = lens_count(share); n > 0; --n)
        apply_lens(records, b3, b14, p.gravel_lens_min, p.gravel_lens_max, p.gravel_min, p.gravel_max, false);

    // Only records with a neighbour on both sides are averaged, so the first and last keep their
    // values. The pass works in place: the record above is already smoothed, which carries its
    // influence downward. Sand of 10, 20 and 60 makes the middle one 30, and the next record then
    // averages with that 30. Integer division drops fractions, and clay takes up what is lost.
    if (records.size() >= 3)
        for (int pass = 0; pass < p.smoothing_passes; ++pass)
            for (size_t k = 1; k + 1 < records.size(); ++k) {
                synthetic_interval& r = records[k];
                r.sand = (records[k - 1].sand + r.sand + records[k + 1].sand) / 3;
                r.gravel = (records[k - 1].gravel + r.gravel + records[k + 1].gravel) / 3;
                r.clay = 100 - r.sand - r.gravel;
            }

    // Names are given after the lenses and the smoothing, because both change the shares.
    for (synthetic_interval& r : records) describe_sand_gravel_clay(r.sand, r.gravel, r.clay, r.name, r.description);

    // One lithology row per run of records with equal name and description.
    for (size_t k = 0; k < records.size();) {
        // The end index stops at the first record that differs. Records from 15 to 20, 20 to 25
        // and 25 to 30 with the same text become one row from 15 to 30; this relies on the records
        // following each other without gaps.
        size_t end = k + 1;
        while (end < records.size() && records[end].name == records[k].name &&
               records[end].description == records[k].description)
            ++end;
        log.lithology.push_back({records[k].name, records[k].description, records[k].top, records[end - 1].base});
        k = end;
    }
    return log;
}

io_error write_sand_gravel_logs(const std::string& database_file, const std::vector<synthetic_borehole>& boreholes,
                                const sand_gravel_parameters& parameters, const synthetic_project_box& box,
                                const std::array<int64_t, 3>& type_ids, run_context& context, bool one_transaction)
{
    try {
        TdmLoad load;
        load.set_connection_string(database_file);
        // Declared after the load, so it is destroyed before the load it refers to, also when an
        // exception leaves the block.
        std::unique_ptr<TdmLoad::transaction> work;
        if (one_transaction) work = std::make_unique<TdmLoad::transaction>(load);
        db_connection& db = load.connection();
        // Only the rows of the three interval types are deleted, whichever borehole they belong
        // to; other interval types stay. The three tables below are cleared completely.
        for (int64_t id : type_ids) {
            db_statement clear = db.prepare("Delete from [Interval] Where IntervalTypeId = ?");
            clear.bind(1, id);
            if (!clear.run()) throw std::runtime_error(db.last_error());
        }
        for (const char* table : {"Lithology", "Stratigraphy", "Hydrostratigraphy"}) load.ClearTable(table);

        // Computed once for all boreholes, so that their shares are measured on the same scale.
        const centre_ratio_range ratios = centre_ratios(boreholes, parameters, box);
        for (const synthetic_borehole& b : boreholes) {
            context.status("Creating \"" + b.name + "\" bogus data ...");
            // A disabled borehole gets no new rows, though its old ones were cleared above.
            if (!b.enabled) continue;
            const synthetic_log log = generate_sand_gravel_log(b, parameters, box, ratios);
            const int bh = static_cast<int>(b.id);
            for (const synthetic_layer& l : log.stratigraphy)
                load.InsertStratByName(bh, true, l.depth1, l.depth2, true, l.name);
            for (const synthetic_layer& l : log.hydrostratigraphy)
                load.InsertHydroStratByName(bh, true, l.depth1, l.depth2, true, l.name);
            for (const synthetic_interval& r : log.intervals) {
                // The order has to match that of type_ids: sand, gravel, clay. One record becomes
                // three interval rows with the same top and base.
                const int32_t values[3] = {r.sand, r.gravel, r.clay};
                for (size_t k = 0; k < 3; ++k)
                    load.InsertIntervalRow(bh, static_cast<int>(type_ids[k]), {r.top, r.base, double(values[k])});
            }
            for (const synthetic_layer& l : log.lithology)
                load.InsertLithByName(bh, l.name, l.depth1, l.depth2, l.comment);
        }
        if (work) work->commit();
        load.close_connection();
        return {};
    } catch (const std::exception& e) {
        return io_error{io_error_code::cannot_write, std::string("The synthetic logs could not be written; the database is unchanged: ") +
                               e.what()};
    }
}

io_error run_bogus_sand_gravel(int passes, double centre_x, double centre_y, const std::array<double, 11>& layout,
                               run_context& context)
{
    if (!dm || !dm->qLocation.active()) {
        context.warn("No project database is open.");
        return told_failure();
    }
    const sand_gravel_parameters parameters = sand_gravel_parameters::from_layout(passes, centre_x, centre_y, layout);
    synthetic_project_box box;
    if (const project_dimension_values* d = current_project_dimensions())
        box = {d->Xmin, d->Xmax, d->Ymin, d->Ymax};

    // The boreholes are copied out of the record set, because the generator needs them after the
    // database is closed.
    std::vector<synthetic_borehole> boreholes;
    db_record_set& q = dm->qLocation;
    for (q.first(); !q.eof(); q.next())
        boreholes.push_back({q.field("BhId").as_integer(), q.field("Name").as_text(), q.field("Enabled").as_boolean(),
                             q.field("Easting").as_real(), q.field("Northing").as_real(),
                             q.field("TotalDepth").as_real()});
    // 0 stands for a type that was not found, which the check below refuses.
    std::array<int64_t, 3> type_ids{0, 0, 0};
    const char* const wanted[3] = {"SAND", "GRAVEL", "CLAY"};
    db_statement types = dm->connection().prepare("Select IntervalTypeId, Name from [IntervalType]");
    while (types.next_row()) {
        std::string name = types.text(1);
        // Names match whatever their case, so "Sand" counts as "SAND"; if several rows match, the
        // last one read wins. The cast to unsigned char is needed because toupper() is undefined
        // for negative values.
        for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        for (size_t k = 0; k < 3; ++k)
            if (name == wanted[k]) type_ids[k] = types.integer(0);
    }
    // Gives up the statement now; it would otherwise live to the end of the function, past the
    // closing of the database.
    types = db_statement();

    // Checked before the question and the backup, so a run that cannot succeed asks nothing and
    // changes nothing.
    const std::string refusal = check_sand_gravel_run(boreholes, parameters, box, type_ids);
    if (!refusal.empty()) {
        context.warn(refusal);
        return told_failure();
    }
    // Declining is not a failure: the command ends without an error and the data stay as they are.
    if (!ask_yes_no(dialog_kind::confirmation,
                    "Synthetic logs replace the lithology, stratigraphy and hydrostratigraphy of every borehole "
                    "and all SAND, GRAVEL and CLAY values. A backup of the database is made first.\r\nContinue?",
                    true))
        return {};
    if (const io_error backup = dm->BackupDatabase("")) return backup;
    const std::string file = dm->ConnectionString();
    // The project's own connection is closed while the generator writes
    // through its own, so the two never wait for each other.
    dm->CloseDatabase();
    // The result is kept and not returned at once, so that the project database is opened again
    // even when writing failed. If several steps fail, the error of the writing is the one
    // returned.
    const io_error written = write_sand_gravel_logs(file, boreholes, parameters, box, type_ids, context);
    // The boreholes' coordinates are recomputed for the new logs; a
    // database that does not open again (its reason shown there) or a
    // borehole that cannot be written fails the command as the logs do.
    if (!dm->RefreshDatabase()) return written ? written : told_failure();
    const io_error computed = CalculateXYZ(*dm, false);
    return written ? written : computed;
}

void register_synthetic_borehole_routine() { register_routine(routine::create_sample_boreholes, run_bogus_sand_gravel); }
