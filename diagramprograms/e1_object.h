#pragma once
// The program-wide e1_object instance. While a borehole diagram program
// object (e2_object) lives, g_e1_instance points to an e1_object that it
// created; the diagram routines reach the model sources and the other
// e1_object operations through it. The operations are added to the class
// as the routines that use them are built.
#include <string>

#include "core/datasheet_grid.h"

class TAbstractDbWex;

class e1_object {
public:
    e1_object() = default;
    virtual ~e1_object() = default;
    e1_object(const e1_object&) = delete;
    e1_object& operator=(const e1_object&) = delete;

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
