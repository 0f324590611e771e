// Fuzz target of the Strivex importer: the bytes are one data file, read
// as its own template (every entity then selected) and imported into a
// fresh in-memory database for every input. Any input must be read and
// written without a crash or a database error.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

#include "core/error_object.h"
#include "core/globals.h"
#include "core/run_context.h"
#include "exchange/load_data_module.h"
#include "exchange/sx_importer.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// The tables and columns that the importer writes.
const char* const schema =
    "CREATE TABLE Location (BhId INTEGER PRIMARY KEY, Name TEXT, Enabled INTEGER, Easting REAL, Northing REAL, "
    "Elevation REAL, TotalDepth REAL, Longitude REAL, Latitude REAL, Range TEXT, SymbolTypeId INTEGER, "
    "Color INTEGER, Comments TEXT, NeedXYZCalc INTEGER, Orientation INTEGER);"
    "CREATE TABLE Orientation (BhId INTEGER, Depth REAL, Azimuth REAL, Inclination REAL);"
    "CREATE TABLE Lithology (BhId INTEGER, Comment TEXT, Depth1 REAL, Depth2 REAL, LithTypeId INTEGER);"
    "CREATE TABLE Stratigraphy (BhId INTEGER, Depth1 REAL, Depth2 REAL, StratTypeId INTEGER, Comment TEXT);"
    "CREATE TABLE WellConstruction (BhId INTEGER, Depth1 REAL, Depth2 REAL, Diameter1 REAL, Diameter2 REAL, "
    "Offset REAL, WellConstTypeId INTEGER, Comment TEXT);"
    "CREATE TABLE Interval (BhId INTEGER, Depth1 REAL, Depth2 REAL, IntervalTypeId INTEGER, Value REAL);"
    "CREATE TABLE Point (BhId INTEGER, Depth REAL, PointTypeId INTEGER, Value REAL);"
    "CREATE TABLE Fracture (BhId INTEGER, Depth REAL, Azimuth REAL, Inclination REAL, Color INTEGER, Radius REAL, "
    "Aperture REAL);"
    "CREATE TABLE Symbol (BhId INTEGER, Comment TEXT, Color INTEGER, Depth REAL, SymbolTypeId INTEGER);"
    "CREATE TABLE Bitmap (BhId INTEGER, Depth1 REAL, Depth2 REAL, Filename TEXT, Footer INTEGER, Header INTEGER, "
    "Depth1Adj REAL, Depth2Adj REAL, BitmapHeight INTEGER, BitmapWidth INTEGER, DataOk INTEGER);"
    "CREATE TABLE Vector (BhId INTEGER, Azimuth REAL, Color INTEGER, Depth REAL, Inclination REAL, Value REAL);"
    "CREATE TABLE LithType (LithTypeId INTEGER PRIMARY KEY, Name TEXT, FillPercent INTEGER, Density REAL, "
    "[G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, PatternThick INTEGER, Background INTEGER, "
    "Foreground INTEGER, ShowInLegend INTEGER);"
    "CREATE TABLE StratType (StratTypeId INTEGER PRIMARY KEY, Name TEXT, FillPercent INTEGER, Density REAL, "
    "[G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, PatternThick INTEGER, Background INTEGER, "
    "Foreground INTEGER, ShowInLegend INTEGER);"
    "CREATE TABLE WellConstructionType (WellConstTypeId INTEGER PRIMARY KEY, Name TEXT, FillPercent INTEGER, "
    "Density REAL, [G-Value] REAL, PatternTypeId INTEGER, PatternSize REAL, PatternThick INTEGER, "
    "Background INTEGER, Foreground INTEGER, ShowInLegend INTEGER);"
    "CREATE TABLE IntervalType (IntervalTypeId INTEGER PRIMARY KEY, Name TEXT, MinValue REAL, MaxValue REAL, "
    "RangeChecking INTEGER, DetectionLimit REAL);"
    "CREATE TABLE PointType (PointTypeId INTEGER PRIMARY KEY, Name TEXT, MinValue REAL, MaxValue REAL, "
    "RangeChecking INTEGER, DetectionLimit REAL);";

// The scratch file is created on the first call, and later calls return the same name, so each
// input overwrites one file instead of leaving a new one behind.
const std::string& scratch_file()
{
    // The string is allocated and never freed because remove_scratch_file reads it from an exit
    // handler, when a static string object might already have been destroyed.
    static const std::string* name = new std::string(fuzz_scratch_path("ov_fuzz_sx_file"));
    return *name;
}

void remove_scratch_file() { std::remove(scratch_file().c_str()); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static initialiser runs this setup once per process, on the first input. It comes before
    // any importer is made, so batch mode and the silent error mode hold for every run.
    static const bool prepared = [] {
        std::atexit(remove_scratch_file);
        batch_mode = true;
        error_obj().SetMode(TErrorMode::silent);
        return true;
    }();
    (void)prepared;
    {
        // The inner block closes the stream, which flushes the bytes to disk before LoadTemplate
        // opens the file by name. Truncation drops the tail of a longer previous input.
        std::ofstream out(scratch_file(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    TSXImporter importer;
    try {
        // A refused template is a valid outcome, whether reported by false or by an exception.
        // Only input that passes this stage goes on to the import, where an exception counts as a
        // failure.
        if (!importer.LoadTemplate(scratch_file())) return 0;
    } catch (const std::exception&) {
        return 0;  // an empty file
    }
    // The loop walks its own copy of the list, so it does not depend on what SelectEntity does to
    // the importer.
    const std::vector<sx_entity> entities = importer.entities();
    // The options below come from the input size, so the same bytes always repeat the same run.
    // Here an even size starts with true and the flag then alternates: size 10 gives true, false,
    // true for three entities.
    bool lithology = size % 2 == 0;
    for (const sx_entity& e : entities) {
        importer.SelectEntity(e.kind, e.name, 1, lithology);
        lithology = !lithology;
        // A tadpole name goes to fracture_entity while that is empty, and otherwise to
        // vector_entity, where a later one replaces an earlier one: A, B, C leave A and C.
        if (e.kind == sx_line_kind::tadpole) (importer.fracture_entity.empty() ? importer.fracture_entity
                                                                                : importer.vector_entity) = e.name;
        // Sizes divisible by 3 send the text to Easting, a REAL column, and the others to Range, a
        // TEXT column.
        if (e.kind == sx_line_kind::edit_text) importer.MapField(e.name, size % 3 ? "Range" : "Easting");
    }
    // The divisors 2, 3, 5, 7 and 11 share no factor, so every combination of options is reached
    // by some size. Size 77 gives the "^" terminator with both flags below on.
    importer.terminator = size % 5 ? "^" : "";
    importer.long_lat = size % 7 == 0;
    importer.edit_text_to_comments = size % 11 == 0;
    TdmLoad load;
    // The in-memory database lasts only as long as its connection, so each input starts with empty
    // tables. The schema has plain CREATE TABLE statements, which would fail on a database that
    // already held them.
    load.set_connection_string(":memory:");
    if (!load.connection().execute(schema)) std::abort();
    collecting_run_context quiet;
    try {
        // The data file is the one just read as the template, so it must stay unchanged between
        // the two calls.
        importer.Import({scratch_file()}, load, quiet);
    } catch (const std::exception&) {
        std::abort();
    }
    return 0;
}
