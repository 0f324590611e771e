#pragma once
// The Theis solution for the drawdown around a pumped well in a confined
// aquifer: the well function, the drawdown one well causes at a point,
// the single-well calculator behind the "DrawDown" form (DRAWDOWN_CALC)
// and the drawdown grid of the wells of the utilities datasheet
// (DRAWDOWN_GRID).
//
// The computation works in US units: gallons per minute, feet, gallons
// per day per foot, days; drawdowns are negative downwards.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/grid_object.h"
#include "core/io_error.h"
#include "hydrosurvey/drawdown_calc_options.h"
#include "hydrosurvey/hydro_options.h"

class datasheet_grid;
class run_context;

// W(u) in extended precision by the two closed approximations (u < 1 and
// u >= 1). u = 0 is numbered error 256 through the context and fails;
// u above 11356 tells the power-limit message through the context and
// fails (after error 256 for u = 0). failed is set on failure and left
// alone otherwise.
long double theis_well_function(long double u, bool& failed, run_context& context);

// The drawdown at (x, y) of a well at (well_x, well_y); false when the
// transmissivity product or its product with the duration is negligible
// (drawdown 0) or W(u) fails. A point on the well is taken at the well
// radius; a thickness of 0 gives drawdown 0. A failing W(u) tells the
// context as theis_well_function does.
bool theis_drawdown(double& drawdown, double x, double y, double well_x, double well_y, double well_radius,
                    double pumping_rate, double transmissivity_x, double transmissivity_y, double storativity,
                    double thickness, double duration, run_context& context);

// Why theis_drawdown would give up before W(u): the transmissivity
// product, or its product with the duration, is negligible.
bool theis_products_negligible(double transmissivity_x, double transmissivity_y, double duration);

// The state of the "DrawDown" form: the seven edit texts, the units, the
// 50-row table (row 0 the titles) and the unit captions.
class drawdown_calculator {
public:
    enum edit { pumping_rate, well_radius, transmissivity, storativity, thickness, duration, increments, edit_count };
    static constexpr int table_rows = 50;

    // FormCreate: the DRAWDOWN values read as the command started into the
    // edits (6 decimals).
    void load_settings(const drawdown_calculator_options& options);
    // FormDestroy: every edit read (-1.7e308 when no number) and stored.
    void store_settings() const;

    // The unit captions of the units chosen (change_units).
    struct captions {
        std::string pumping_rate, well_radius, transmissivity, thickness, distance, units_panel;
    };
    captions unit_captions() const;

    // Fills the table; with diagram options the cone of depression is
    // drawn as a new plot "Drawdown" too. A radius or thickness that is no
    // positive number is its numbered error through the context and is
    // replaced; a table of zeros is a warning to the context.
    void compute_drawdown(run_context& context, const std::optional<drawdown_diagram_options>& diagram = {});

    std::array<std::string, edit_count> texts;
    bool imperial = true;
    // [row][column]: "Distance" / "Drawdown", then rows 1 to 49.
    std::array<std::array<std::string, 2>, table_rows> table;

private:
    void draw_diagram(double distance_min, double distance_max, double well_radius,
                      const drawdown_diagram_options& options, run_context& context) const;
};

// Shows the form over the calculator, modally; the user interface fills
// it at start-up. The call goes up because the form is a widget of
// hydrosurvey/ui, which this library does not link.
struct drawdown_services {
    std::function<void(drawdown_calculator& calculator)> show_form;
};
drawdown_services& drawdown_hooks();

// DRAWDOWN_CALC: the form created (the values read as the command started
// loaded), shown and destroyed (its values stored). False, and the command
// fails, when the form is not available in this build.
bool run_drawdown_calc(const drawdown_calculator_options& options);

// One well of the drawdown grid, in this order (72 bytes).
struct drawdown_well {
    double x = 0, y = 0, static_level = 0, rate = 0, radius = 0, transmissivity = 0, storativity = 0, thickness = 0,
           duration = 0;
};
static_assert(sizeof(drawdown_well) == 72);

// DRAWDOWN_GRID's engine: the wells of the datasheet, the static level
// by inverse squared distance plus every well's Theis drawdown at each
// node, saved to OUTPUT_FILE and mapped.
class drawdown_object : public drawdown_grid_options {
public:
    // What the object has to say goes to the context.
    drawdown_object(const drawdown_grid_options& options, run_context& context);

    // A failure, told through the context, when no grid model is made or
    // the map cannot be drawn.
    io_error run(datasheet_grid& grid);
    bool extract_wells(datasheet_grid& grid);
    bool set_grid_extent();
    bool compute_grid();
    io_error draw_map(datasheet_grid& grid) const;

    std::vector<drawdown_well> wells;
    std::vector<int> well_rows;  // the datasheet row of each well
    double x_min = 0, x_max = 0, y_min = 0, y_max = 0;
    // The lattice set_grid_extent chose over the wells.
    grid_dimensions dims;

private:
    run_context& context_;
};

io_error run_drawdown_grid(const drawdown_grid_options& options, datasheet_grid& grid, run_context& context);

void register_drawdown_routines();
