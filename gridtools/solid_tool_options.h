#pragma once
// The options of the solid statistics, the unit volumes and the solid
// morphs (SOLID_KGRAM, SOLID_RESID, SOLID_HIST, LITH_VOLUME,
// STRAT_VOLUME, MORPH_SOLIDS, SOLID_MORPH), each read in one pass when
// its command starts and handed to the routine, which reads no setting
// itself. The other commands of the volumes and solids declare their
// option structs and readers beside their routines; every table of them
// is in solid_tool_options.cpp.
#include <cstdint>
#include <string>

#include "core/style_records.h"

struct unit_volume_options;
struct morph_solids_options;
struct solid_morph_options;

// SOLID_KGRAM: the model, the datasheet columns and the symbol.
struct solid_kgram_options {
    std::string solid_name;
    int32_t x_column = 0, y_column = 0, z_column = 0, g_column = 0;
    symbol_value symbol;
    double symbol_size = 0;
};
solid_kgram_options read_solid_kgram_options();

// SOLID_RESID (section SOLID_RESIDUALS): the model and the columns.
struct solid_residual_options {
    std::string solid_name;
    int32_t x_column = 0, y_column = 0, z_column = 0;
    int32_t g_observed_column = 0, g_predicted_column = 0, residuals_column = 0;
};
solid_residual_options read_solid_residual_options();

// SOLID_HIST (section SOLID_HISTOGRAM): the model file.
struct solid_histogram_options {
    std::string input_file;
};
solid_histogram_options read_solid_histogram_options();

// The unit volumes of section LITH_VOLUME or STRATVOL.
unit_volume_options read_unit_volume_options(const std::string& section);

morph_solids_options read_morph_solids_options();
solid_morph_options read_solid_morph_options();
