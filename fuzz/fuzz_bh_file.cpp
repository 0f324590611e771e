// Fuzz target of the borehole text file reader: the bytes are one .bh
// file, read by TdmLoad::CompileBhFile (its tag scan, line parsers and
// depth validators) into a fresh in-memory database for every input. Any
// input must be read without a crash or a database error; its problems
// go to the error object, which stays silent here.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "core/error_object.h"
#include "core/globals.h"
#include "exchange/borehole_text_file.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// The tables and columns that the reader writes.
const char* const schema =
    "CREATE TABLE Location (BhId INTEGER PRIMARY KEY, Name TEXT, Enabled INTEGER, Easting REAL, Northing REAL, "
    "Elevation REAL, TotalDepth REAL, Longitude REAL, Latitude REAL, Range TEXT, Township TEXT, Section INTEGER, "
    "Legal TEXT, SymbolTypeId INTEGER, Color INTEGER, Comments TEXT, API TEXT, NeedXYZCalc INTEGER, "
    "Orientation INTEGER);"
    "CREATE TABLE Orientation (BhId INTEGER, Depth REAL, Azimuth REAL, Inclination REAL);"
    "CREATE TABLE Lithology (BhId INTEGER, Comment TEXT, Depth1 REAL, Depth2 REAL, LithTypeId INTEGER);"
    "CREATE TABLE Stratigraphy (BhId INTEGER, Depth1 REAL, Depth2 REAL, StratTypeId INTEGER, Comment TEXT);"
    "CREATE TABLE Interval (BhId INTEGER, Depth1 REAL, Depth2 REAL, IntervalTypeId INTEGER, Value REAL);"
    "CREATE TABLE Point (BhId INTEGER, Depth REAL, PointTypeId INTEGER, Value REAL);"
    "CREATE TABLE Fracture (BhId INTEGER, Depth REAL, Azimuth REAL, Inclination REAL, Color INTEGER, Radius REAL, "
    "Aperture REAL);"
    "CREATE TABLE Aquifer (BhId INTEGER, Date TEXT, Depth1 REAL, Depth2 REAL);"
    "CREATE TABLE Symbol (BhId INTEGER, Comment TEXT, Color INTEGER, Depth REAL, SymbolTypeId INTEGER);"
    "CREATE TABLE Pattern (BhId INTEGER, Background INTEGER, Comment TEXT, Depth1 REAL, Depth2 REAL, "
    "Foreground INTEGER, PatternSize REAL, PatternThick INTEGER, PatternTypeId INTEGER);"
    "CREATE TABLE Bitmap (BhId INTEGER, Depth1 REAL, Depth2 REAL, Filename TEXT, Footer INTEGER, Header INTEGER, "
    "Depth1Adj REAL, Depth2Adj REAL, BitmapHeight INTEGER, BitmapWidth INTEGER, DataOk INTEGER);"
    "CREATE TABLE Vector (BhId INTEGER, Azimuth REAL, Color INTEGER, Depth REAL, Inclination REAL, Value REAL);"
    "CREATE TABLE LithType (LithTypeId INTEGER PRIMARY KEY, Name TEXT, FillPercent INTEGER, Density REAL, "
    "[G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, PatternThick INTEGER, Background INTEGER, "
    "Foreground INTEGER, ShowInLegend INTEGER);"
    "CREATE TABLE StratType (StratTypeId INTEGER PRIMARY KEY, Name TEXT, FillPercent INTEGER, Density REAL, "
    "[G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, PatternThick INTEGER, Background INTEGER, "
    "Foreground INTEGER, ShowInLegend INTEGER);"
    "CREATE TABLE IntervalType (IntervalTypeId INTEGER PRIMARY KEY, Name TEXT, MinValue REAL, MaxValue REAL, "
    "RangeChecking INTEGER);"
    "CREATE TABLE PointType (PointTypeId INTEGER PRIMARY KEY, Name TEXT, MinValue REAL, MaxValue REAL, "
    "RangeChecking INTEGER);";

const std::string& scratch_file()
{
    static const std::string* name = new std::string(fuzz_scratch_path("ov_fuzz_bh_file"));
    return *name;
}

void remove_scratch_file() { std::remove(scratch_file().c_str()); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool prepared = [] {
        std::atexit(remove_scratch_file);
        batch_mode = true;
        const std::string& file = scratch_file();
        user_folder = file.substr(0, file.find_last_of('/') + 1);
        error_obj().SetMode(TErrorMode::silent);
        return true;
    }();
    (void)prepared;
    {
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    TdmLoad load;
    load.set_connection_string(":memory:");
    if (!load.connection().execute(schema)) std::abort();
    TBhImportRun run;
    run.folder = user_folder;
    // The log counts as open: entries are formatted and counted, and the
    // silent error object writes none of them.
    run.error_log_open = true;
    run.negative_behavior = size % 3;
    run.negative_replacement = 0.5;
    run.interval_titles.add("Cu", load.FindOrAddType("Cu", load_type_table::interval));
    run.point_titles.add("Gamma", load.FindOrAddType("Gamma", load_type_table::point));
    try {
        load.CompileBhFile(scratch_file(), run);
    } catch (const std::exception&) {
        // Every problem of the file is logged: none may end the reader.
        std::abort();
    }
    return 0;
}
