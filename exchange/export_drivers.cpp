// The exchange exports: the blocks that the BM_EXCHANGE switches choose,
// each one query set up for its block and written by the text or the
// workbook writer.
#include <cstring>

#include "core/globals.h"
#include "core/run_context.h"
#include "exchange/export_writers.h"
#include "exchange/load_data_module.h"
#include "exchange/routine_ids.h"

namespace {

// The recipe for one block's query. The sql parts stand in the order select list, source, sort,
// and prepare_export_query relies on it: it appends columns to part 0 and inserts a WHERE before
// part 2. coordinates_allowed tells whether X, Y, Z columns may be added, and point_layout whether
// one set of them is added or a top and a base set.
struct export_block_def {
    const char* name;
    std::vector<std::string> sql;
    bool coordinates_allowed;
    bool point_layout;
};

// Nine columns shared by the lithology, stratigraphy and well construction type blocks. Two of
// those sort by column number 8, which is [Density], so inserting a column before it would change
// their order.
const std::string geo_type_select =
    "SELECT [Name], [PatternTypeId] AS [Pattern], [PatternSize] AS [Size], [Background], [Foreground], "
    "[PatternThick] AS [Thickness], [FillPercent] AS [Percent], [Density], [G-Value]";

// The definitions that setup_export_block searches by name. Rules for a new entry: a block
// exported with the data role must call the Location table L, since the borehole filter names
// L.BhId or L.[Enabled]. Sorting goes by column number, so the order of the select list matters as
// well as its contents. Both "Locations" and "Location" exist: the text export takes the first,
// which has [Enabled], and the workbook the second, which has [Comments] instead.
const std::vector<export_block_def>& export_block_defs()
{
    // Built on the first call and kept for the rest of the run. Callers copy what they change, so
    // the templates stay as written.
    static const std::vector<export_block_def> defs = {
        {"Locations",
         {"SELECT [Name] as [Bore], [Name] as [File], [Enabled], [Range], [Township], [Section], [Legal], "
          "[Longitude], [Latitude], [Easting], [Northing],  [Elevation], [TotalDepth] as [TD], [SymbolTypeId] AS "
          "[Symbol], [Color]",
          "  FROM [Location] L", " ORDER BY [Name]"},
         false, true},
        {"Location",
         {"SELECT [Name] as [Bore], [Name] as [File], [Range], [Township], [Section], [Legal], [Longitude], "
          "[Latitude], [Easting], [Northing], [Elevation], [TotalDepth] as [TD], [SymbolTypeId] AS [Symbol], "
          "[Color], [Comments]",
          "  FROM [Location] L", " ORDER BY [Name]"},
         false, true},
        {"Comments", {"SELECT [Name], [Comments]", "  FROM [Location] L", " ORDER BY 1"}, false, true},
        {"Aquifer",
         {"SELECT L.[Name] as [Bore], [Date], [Depth1], [Depth2]",
          "  FROM [Aquifer] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId)", " ORDER BY 1, 2, 3"},
         true, false},
        {"Bitmap",
         {"SELECT L.[Name] as [Bore], [Depth1], [Depth2], [Header], [Footer], [Filename]",
          "  FROM [Bitmap] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId)", " ORDER BY 1, 2, 3"},
         true, false},
        {"Fracture",
         {"SELECT L.[Name] as [Bore], [Depth], [Azimuth], [Inclination], a1.[Color], [Radius], [Aperture]",
          "  FROM [Fracture] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId)", " ORDER BY 1, 2, 3"},
         true, true},
        {"Lithology",
         {"SELECT L.[Name] as [Bore], [Depth1], [Depth2], lt.[Name] as [Lithology], [Comment]",
          " FROM ([Lithology] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId))  INNER JOIN [LithType] lt ON "
          "(a1.LithTypeId=lt.LithTypeId)",
          " ORDER BY 1, 2, 3"},
         true, false},
        {"Stratigraphy",
         {"SELECT L.[Name] as [Bore], [Depth1], [Depth2], st.[Name] as [Stratigraphy]",
          " FROM ([Stratigraphy] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId))  INNER JOIN [StratType] st ON "
          "(a1.StratTypeId=st.StratTypeId)",
          " ORDER BY 1, 2, 3"},
         true, false},
        {"Well Construction",
         {"SELECT L.[Name] as [Bore], Diameter1, Diameter2, Offset, [Depth1], [Depth2], st.[Name] as "
          "[WellConstruction], [Comment]",
          " FROM ([WellConstruction] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId))  INNER JOIN "
          "[WellConstructionType] st ON (a1.WellConstTypeId=st.WellConstTypeId)",
          " ORDER BY 1, 2, 3"},
         true, false},
        {"Orientation",
         {"SELECT L.[Name] as [Bore], [Depth], [Azimuth], [Inclination]",
          "  FROM [Orientation] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId)", " ORDER BY 1, 2"},
         false, true},
        {"Point",
         {"SELECT L.[Name] as [Bore], pt.[Name] as [Type], [Depth], [Value]",
          " FROM ([Point] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId))  INNER JOIN [PointType] pt ON "
          "(a1.PointTypeId=pt.PointTypeId)",
          " ORDER BY 1, 2, 3"},
         true, true},
        {"Interval",
         {"SELECT L.[Name] as [Bore], it.[Name] as [Type], [Depth1], [Depth2], [Value]",
          " FROM ([Interval] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId))  INNER JOIN [IntervalType] it ON "
          "(a1.IntervalTypeId=it.IntervalTypeId)",
          " ORDER BY 1, 2, 3"},
         true, false},
        {"Symbol",
         {"SELECT L.[Name] as [Bore], [Depth], a1.[SymbolTypeId] as [Symbol], a1.[Color], [Comment]",
          "  FROM [Symbol] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId)", " ORDER BY 1, 2"},
         true, true},
        {"Pattern",
         {"SELECT L.[Name] as [Bore], [Depth1], [Depth2],  [PatternTypeId] as [Pattern], [PatternSize] as [Size],  "
          "[Background], [Foreground], [PatternThick] as [Thickness], [Comment]",
          "  FROM [Pattern] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId)", " ORDER BY 1, 2, 3"},
         true, false},
        {"Vector",
         {"SELECT L.[Name] as [Bore], [Depth], [Azimuth], [Inclination], a1.[Color], [Value]",
          "  FROM [Vector] a1 INNER JOIN [Location] L ON (a1.BhId=L.BhId)", " ORDER BY 1, 2"},
         true, true},
        {"Lith Type", {geo_type_select, "  FROM [LithType] ", " ORDER BY 1"}, false, false},
        {"Strat Type", {geo_type_select, "  FROM [StratType] ", " ORDER BY 8"}, false, false},
        {"Well Const Type", {geo_type_select, "  FROM [WellConstructionType] ", " ORDER BY 8"}, false, false},
        {"Point Type", {"SELECT [Name]", "  FROM [PointType] ", " ORDER BY 1"}, false, false},
        {"Interval Type", {"SELECT [Name]", "  FROM [IntervalType] ", " ORDER BY 1"}, false, false},
        {"Dimensions", {""}, false, false},
    };
    // The last entry, "Dimensions", has an empty SQL text because its values come from the project
    // dimensions. It is listed so that setup_export_block finds the name and sets it on the query.
    return defs;
}

// The role decides how run_export treats a block: dimensions are written without a query, type
// blocks run their query as defined, and data blocks first get the borehole filter and, where
// allowed, coordinates.
enum class block_role { dimensions, type, data };

// One entry of an export's block order. The block text must equal a name in export_block_defs,
// case included, or setup_export_block throws in the middle of the run.
struct export_step {
    bool exchange_block_choice::*on;  // the block's switch
    const char* block;
    block_role role;
};

// The text export's blocks in order. Well Construction follows the one
// switch that the import's block choice uses.
const export_step text_steps[] = {
    {&exchange_block_choice::dimensions, "Dimensions", block_role::dimensions},
    {&exchange_block_choice::lith_types, "Lith Type", block_role::type},
    {&exchange_block_choice::strat_types, "Strat Type", block_role::type},
    {&exchange_block_choice::well_const_types, "Well Const Type", block_role::type},
    {&exchange_block_choice::interval_types, "Interval Type", block_role::type},
    {&exchange_block_choice::point_types, "Point Type", block_role::type},
    {&exchange_block_choice::locations, "Locations", block_role::data},
    {&exchange_block_choice::orientations, "Orientation", block_role::data},
    {&exchange_block_choice::lithology, "Lithology", block_role::data},
    {&exchange_block_choice::stratigraphy, "Stratigraphy", block_role::data},
    {&exchange_block_choice::well_construction, "Well Construction", block_role::data},
    {&exchange_block_choice::intervals, "Interval", block_role::data},
    {&exchange_block_choice::points, "Point", block_role::data},
    {&exchange_block_choice::fractures, "Fracture", block_role::data},
    {&exchange_block_choice::vectors, "Vector", block_role::data},
    {&exchange_block_choice::aquifers, "Aquifer", block_role::data},
    {&exchange_block_choice::symbols, "Symbol", block_role::data},
    {&exchange_block_choice::patterns, "Pattern", block_role::data},
    {&exchange_block_choice::bitmaps, "Bitmap", block_role::data},
    {&exchange_block_choice::comments, "Comments", block_role::data},
};

// The workbook's blocks: no Comments, the Location sheet (with the
// comments) last.
const export_step excel_steps[] = {
    {&exchange_block_choice::dimensions, "Dimensions", block_role::dimensions},
    {&exchange_block_choice::lith_types, "Lith Type", block_role::type},
    {&exchange_block_choice::strat_types, "Strat Type", block_role::type},
    {&exchange_block_choice::well_const_types, "Well Const Type", block_role::type},
    {&exchange_block_choice::interval_types, "Interval Type", block_role::type},
    {&exchange_block_choice::point_types, "Point Type", block_role::type},
    {&exchange_block_choice::orientations, "Orientation", block_role::data},
    {&exchange_block_choice::lithology, "Lithology", block_role::data},
    {&exchange_block_choice::stratigraphy, "Stratigraphy", block_role::data},
    {&exchange_block_choice::well_construction, "Well Construction", block_role::data},
    {&exchange_block_choice::intervals, "Interval", block_role::data},
    {&exchange_block_choice::points, "Point", block_role::data},
    {&exchange_block_choice::fractures, "Fracture", block_role::data},
    {&exchange_block_choice::vectors, "Vector", block_role::data},
    {&exchange_block_choice::aquifers, "Aquifer", block_role::data},
    {&exchange_block_choice::symbols, "Symbol", block_role::data},
    {&exchange_block_choice::patterns, "Pattern", block_role::data},
    {&exchange_block_choice::bitmaps, "Bitmap", block_role::data},
    {&exchange_block_choice::locations, "Location", block_role::data},
};

// Runs the chosen steps in table order through one writer. The writer must have been built on this
// same query object: setup_export_block and prepare_export_query change the query, and the writer
// reads the name and SQL from it. If a step throws, EndExport is not reached; the text writer's
// destructor then closes its file, while the workbook writer has written nothing yet.
template <size_t N>
void run_export(TCustomWriter& writer, TExportQuery& query, const export_step (&steps)[N], double progress_steps,
                bool include_xyz, bool all_boreholes, const std::string& bh_id_text, const exchange_block_choice& blocks,
                run_context& context)
{
    // With a single text file this opens it, so the writer's file name and mode must be set before
    // the call.
    writer.BeginExport();
    int counter = 1;
    for (const export_step& step : steps) {
        // Reads the switch through the member pointer. The two hydrostratigraphy switches have no
        // step in either table and so have no effect on an export.
        if (!(blocks.*step.on)) continue;
        // Must precede BeginBlock, which takes the tag, the file name or the sheet name from
        // query.block_name. It also discards the filter and the coordinates that the previous
        // block left in the query.
        setup_export_block(query, step.block);
        // Leaves before the status and progress calls, so the dimensions do not advance the
        // counter.
        if (step.role == block_role::dimensions) {
            writer.BeginBlock();
            writer.WriteDimensions();
            writer.EndBlock();
            continue;
        }
        // The role chooses the wording: "Lith Type" gives "Writing Lith Types..." and "Lithology"
        // gives "Writing Lithology data...".
        const std::string name = query.block_name;
        context.status(step.role == block_role::type ? "Writing " + name + "s..." : "Writing " + name + " data...");
        writer.BeginBlock();
        // Comes after the setup, which resets the SQL, and before WriteData, which opens it. Type
        // blocks must not come here, because their queries have no table L to filter on.
        if (step.role == block_role::data) prepare_export_query(query, include_xyz, all_boreholes, bh_id_text);
        writer.WriteData();
        writer.EndBlock();
        // The fraction is based on blocks written, not on rows: the third one in a text export
        // reports 3 / 23, about 0.13. Blocks that are switched off do not count, so a short
        // selection ends at a low fraction.
        context.progress(counter / progress_steps);
        ++counter;
    }
    // For the workbook this is the step that creates the file; until then its sheets exist in
    // memory only.
    writer.EndExport();
}

} // namespace

// Resets the query to the named block's template. The name must match exactly, case included.
void setup_export_block(TExportQuery& query, const std::string& block_name)
{
    for (const export_block_def& d : export_block_defs()) {
        if (block_name != d.name) continue;
        query.block_name = d.name;
        // A copy, so that the columns and the WHERE added for one run do not stay in the shared
        // definition.
        query.sql = d.sql;
        // Drops the "val" parameter that the enabled-borehole filter of an earlier block may have
        // added.
        query.parameters.clear();
        query.coordinates_allowed = d.coordinates_allowed;
        query.point_layout = d.point_layout;
        return;
    }
    throw std::invalid_argument("No export block " + block_name);
}

// Completes a data block's SQL in place. It adds to what it finds, so it may run just once after
// each setup_export_block; a second call would append the coordinates and the WHERE again. For
// Fracture with coordinates and the enabled boreholes, the parts become the select list ending in
// X, Y, Z, then FROM, WHERE and ORDER BY.
void prepare_export_query(TExportQuery& query, bool include_xyz, bool all_boreholes, const std::string& bh_id_text)
{
    if (query.sql.empty()) return;
    // The coordinates go to the end of the select list, which keeps the column numbers in ORDER BY
    // valid. Where they are not allowed, the request is passed over without a message.
    if (include_xyz && query.coordinates_allowed) {
        if (query.point_layout) query.sql[0] += ", X, Y, Z";
        else query.sql[0] += ", X1 AS [X-Top] , Y1 AS [Y-Top] , Z1 AS [Z-Top] , X2 AS [X-Base], Y2 AS [Y-Base], Z2 AS [Z-Base]";
    }
    // All boreholes takes precedence: a borehole number given along with it is ignored.
    if (all_boreholes) return;
    // Position 2 lies between FROM and ORDER BY. The minimum keeps the iterator within a shorter
    // list, where the clause then goes at the end.
    const auto at = query.sql.begin() + std::min<std::ptrdiff_t>(2, static_cast<std::ptrdiff_t>(query.sql.size()));
    if (!bh_id_text.empty()) {
        // The number becomes part of the SQL text itself, so it must be a plain integer. Both
        // exports below make it with std::to_string.
        query.sql.insert(at, " WHERE L.BhId = " + bh_id_text);
    } else {
        // With no single borehole given, the filter keeps the enabled ones. TExportQuery::open
        // binds 1 to :val by matching the name without its colon.
        query.sql.insert(at, " WHERE L.[Enabled] = :val");
        query.parameters.emplace_back("val", int64_t{1});
    }
}

// Scope 1 takes all boreholes. With another scope, a borehole_id of 1 or more selects that
// borehole, and 0 or less selects the enabled ones.
void TdmLoad::ExportAscii(const std::string& file, bool one_file, int scope, bool include_xyz, int borehole_id,
                          const exchange_export_options& options, run_context& context)
{
    const std::string bh_id_text = borehole_id >= 1 ? std::to_string(borehole_id) : std::string();
    // Declared before the writer, which works on it by reference and so must be destroyed first.
    TExportQuery query(connection());
    TASCIIWriter writer(query);
    writer.one_file = one_file;
    writer.base_file_name = file;
    writer.include_titles = options.column_titles;
    run_export(writer, query, text_steps, 23.0, include_xyz, scope == 1, bh_id_text, options.blocks, context);
    // Opening applies to the single file only, as a set of files has no one result to show.
    // current_file_name is the name really written, with its .txt extension, and may differ from
    // the file argument. With no routine registered, nothing is opened.
    if (one_file && options.edit_file && !batch_mode)
        if (const auto* open = find_routine(routine::open_export_file)) (*open)(writer.current_file_name);
}

// Chooses boreholes as ExportAscii does, but takes only the blocks from options: column names
// always head a sheet.
void TdmLoad::ExportExcel(int scope, bool include_xyz, int borehole_id, const exchange_export_options& options,
                          run_context& context)
{
    const std::string bh_id_text = borehole_id >= 1 ? std::to_string(borehole_id) : std::string();
    // The project database lies in the project folder.
    const std::string& database = connection_string();
    // Keeps the slash, so "/data/site/site.db" gives "/data/site/" and the workbook
    // "/data/site/Untitled.xlsx". Without a slash the folder is empty and the file name is
    // relative to the current directory.
    const auto slash = database.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : database.substr(0, slash + 1);
    TExportQuery query(connection());
    // The constructor only stores the name. An existing workbook of that name is replaced at the
    // end without a question, unlike the text files.
    TExcelWriter writer(query, folder + "Untitled.xlsx");
    run_export(writer, query, excel_steps, 22.0, include_xyz, scope == 1, bh_id_text, options.blocks, context);
    if (!batch_mode)
        if (const auto* open = find_routine(routine::open_export_file)) (*open)(writer.file_name);
}
