#pragma once
// The program-wide e1_object instance. While a borehole diagram program
// object (e2_object) lives, g_e1_instance points to an e1_object that it
// created; the diagram routines reach the model sources and the other
// e1_object operations through it. The operations are added to the class
// as the routines that use them are built.
#include <cstdint>
#include <string>

#include "core/datasheet_grid.h"

class TAbstractDbWex;

class e1_object {
public:
    e1_object() = default;
    virtual ~e1_object() = default;
    e1_object(const e1_object&) = delete;
    e1_object& operator=(const e1_object&) = delete;

    // ---- Model sources (model_sources.cpp) ----
    // The solid models the diagram programs cut, built from the borehole
    // database or named by the user. The lithology source: with LITHOMOD
    // CREATE_NEW_MODEL the model NEW_MODEL_NAME is built and the result is
    // build_lith_model's; without it OLD_MODEL_NAME is named and the
    // result is true (a missing file fails when it is loaded).
    bool get_lith_model(std::string& model_file);
    // A lithology model over the project box: the file is made first, the
    // G-Values are then sampled down the boreholes at its Z spacing. No
    // points: "Error: No points available.  Check data and filter
    // options." and false.
    bool build_lith_model(const std::string& model_file);
    // An I-Data model of one track (MOD ALGORITHM and LOGARITHMIC,
    // SAMPLING_METHOD RESAMPLE and RESAMPLE_INTERVAL) over the extents of
    // the points. No points: "Error: Zero points extracted.  Check data and
    // filter options." and false; a model file that cannot be made (the
    // dimensions form cancelled) empties the points and gives false.
    bool build_idata_model(int64_t track, const std::string& model_file);
    // The same for a P-Data track, without resampling; the value range of
    // the samples goes out.
    bool build_pdata_model(int64_t track, const std::string& model_file, double& value_low, double& value_high);

    // Transfers between the datasheet and the borehole database
    // (sheet_transfers.cpp). Each command's writes are one transaction,
    // kept also when an error ends the command; errors are shown and
    // give false.
    bool sheet_to_boreholes(datasheet_grid& grid);
    bool sheet_to_locations(datasheet_grid& grid);
    bool strat_to_sheet(datasheet_grid& grid);
    bool table_to_sheet(datasheet_grid& grid, datasheet_column_kinds& kinds, TAbstractDbWex& sheet);
    bool lith_to_idata();

    // Joins two plot files (plot_conversions.cpp).
    bool append_2d(const std::string& host, const std::string& parasite, const std::string& output);
};

// Null unless an e2_object lives.
extern e1_object* g_e1_instance;
