#pragma once
// Water samples of the utilities datasheet as hydrochemical records: the
// cation/anion balance (IONBAL), total dissolved solids (TDS) and the
// Piper diagram (PIPER). Each command writes the samples into a
// temporary file of 392-byte records, works on them and deletes it.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/style_records.h"
#include "hydrosurvey/hydro_options.h"

class datasheet_grid;
class diagram_object;
class run_context;

#pragma pack(push, 1)
// One record of the temporary file, little-endian, doubles in binary64.
struct hydrochem_sample {
    int32_t row = 0;
    uint8_t id_length = 0;
    char id[40] = {};
    uint8_t padding[3] = {};
    int32_t symbol_number = 0;
    int32_t symbol_colour = 0;
    uint8_t include[8] = {};  // cation A..D, anion A..D
    double mg[8] = {};        // Na, K, Ca, Mg, Cl, HCO3, CO3, SO4
    double extra_mg[8] = {};  // cation A..D, anion A..D
    double meq[8] = {};
    double extra_meq[8] = {};
    double tds = 0;
    double ion_balance = 0;  // per cent, or -1.7e308 when undefined
    double cation_x = 0, cation_y = 0;
    double anion_x = 0, anion_y = 0;
    double diamond_x = 0, diamond_y = 0;
    double tds_radius = 0;

    std::string id_text() const { return std::string(id, id_length); }
};
#pragma pack(pop)
static_assert(std::endian::native == std::endian::little, "the records are written as they lie in memory");
static_assert(sizeof(hydrochem_sample) == 392);
static_assert(offsetof(hydrochem_sample, id) == 5 && offsetof(hydrochem_sample, symbol_number) == 48);
static_assert(offsetof(hydrochem_sample, include) == 56 && offsetof(hydrochem_sample, mg) == 64);
static_assert(offsetof(hydrochem_sample, meq) == 192 && offsetof(hydrochem_sample, tds) == 320);
static_assert(offsetof(hydrochem_sample, cation_x) == 336 && offsetof(hydrochem_sample, tds_radius) == 384);

// mg/L to meq/L of Na, K, Ca, Mg, Cl, HCO3, CO3 and SO4.
inline constexpr std::array<double, 8> major_ion_factors = {0.0435,  0.02558, 0.0499,  0.08229,
                                                            0.02821, 0.01639, 0.03333, 0.02082};

// The ternary position of three components in a triangle of side L:
// (L/2, L/2) when they sum to 0.
void ternary_point(double b, double c, double d, double side, double& x, double& y);
// The diamond point of a cation and an anion point (both in their own
// triangle); false when the two segments do not cross strictly inside.
bool piper_diamond_point(double cation_x, double cation_y, double anion_x, double anion_y, double& x, double& y);

class hydrochem_object {
public:
    // The options of HYDROCHEM, PIPER, STIFF, IONBAL and TDS; what the
    // object has to say goes to the context.
    hydrochem_object(datasheet_grid& grid, const hydrochem_options& options, run_context& context);
    ~hydrochem_object();
    hydrochem_object(const hydrochem_object&) = delete;
    hydrochem_object& operator=(const hydrochem_object&) = delete;

    // Writes the samples of the rows into the temporary file; the error
    // when it cannot be written.
    io_error write_samples(int first_row, int last_row);
    // The records of the temporary file, in row order.
    std::vector<hydrochem_sample> read_samples() const;
    const std::string& file_name() const { return file_; }

    // The column of IONBAL or TDS; a column below 1 or a file that cannot
    // be written fails with the reason.
    io_error ion_balance();
    io_error total_dissolved_solids();
    io_error piper();
    // One page of Stiff polygons from the samples written last, into the
    // plot of that name (a short diagram name or a file); a failure with
    // the reason when the scale cannot be made.
    io_error stiff_page(const std::string& plot_name = "Stiff");

    using extra_ion = hydrochem_extra_ion;
    using settings = hydrochem_columns;
    using piper_settings = piper_diagram_options;
    using stiff_settings = stiff_diagram_options;
    settings options;

    piper_settings piper_options;

    stiff_settings stiff_options;

private:
    io_error write_column(int column, double hydrochem_sample::*value);
    void delete_file();

    datasheet_grid& grid_;
    run_context& context_;
    std::string file_;
};

// The drawing steps of PIPER on a started plot, for the samples with
// their positions (piper_positions).
void piper_positions(std::vector<hydrochem_sample>& samples, double circle_scaler, int& not_crossing);
void piper_frame(diagram_object& plot, const hydrochem_object::piper_settings& options);

// The commands: each fails with the reason when it makes nothing.
io_error run_ion_balance(const hydrochem_options& options, datasheet_grid& grid, run_context& context);
io_error run_tds(const hydrochem_options& options, datasheet_grid& grid, run_context& context);
io_error run_piper(const hydrochem_options& options, datasheet_grid& grid, run_context& context);
// The pages of STIFF; Cancel on the question about several pages draws
// nothing and is no failure.
io_error run_stiff(const hydrochem_options& options, datasheet_grid& grid, run_context& context);

// The Stiff scale: left and right limits (meq/L, cations negative)
// rounded out to whole increments, and k, plot units per meq/L, from the
// unrounded range so that it spans 6 units. False when the range is 0 or
// the increment is not positive.
struct stiff_scale_result {
    double left = 0, right = 0, k = 0;
};
bool stiff_scale(double left, double right, const hydrochem_object::stiff_settings& o, stiff_scale_result& scale);
void register_hydrochem_routines();
