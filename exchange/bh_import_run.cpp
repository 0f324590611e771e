// The import run of borehole text files: lookup types and column titles
// first, the project dimensions of an older project file, then every
// file of the list, the coordinates of the changed boreholes and the
// error report.
#include <cstdio>
#include <filesystem>

#include "boreholedb/project_dimensions.h"
#include "boreholedb/routine_ids.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/message_box.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "exchange/borehole_text_file.h"

namespace R = routine;

namespace {

// The first of the files (names compared without regard to case) that
// the folder holds, or empty.
std::string first_existing(const std::string& folder, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        const std::string found = find_file_ignoring_case(folder, name);
        std::error_code ec;
        if (!found.empty() && std::filesystem::is_regular_file(found, ec)) return found;
    }
    return {};
}

} // namespace

void TdmLoad::resolve_title_types(type_name_list& titles, load_type_table table)
{
    for (int i = 0; i < titles.size(); ++i) {
        if (bh_trimmed(titles.name(i)).empty()) titles.set_name(i, "Column" + std::to_string(i + 1));
        titles.set_id(i, FindOrAddType(titles.name(i), table));
    }
}

void TdmLoad::load_column_titles(TBhImportRun& run)
{
    struct kind {
        type_name_list& titles;
        const char* first;
        const char* second;
        load_type_table table;
    };
    const kind kinds[] = {
        {run.interval_titles, "Chem_Titles.txt", "Idata_Column_Titles.txt", load_type_table::interval},
        {run.point_titles, "Elog_Titles.txt", "Pdata_Column_Titles.txt", load_type_table::point},
    };
    for (const kind& k : kinds) {
        k.titles = type_name_list{};
        const std::string file = first_existing(run.folder, {k.first, k.second});
        std::vector<std::string> lines;
        if (!file.empty() && !load_exchange_lines(file, lines))
            throw std::runtime_error("Cannot read the file " + file + ".");
        for (const std::string& line : lines) k.titles.add(first_characters(line, exchange_type_width), -1);
        if (k.titles.size() == 0) FindOrAddType("Column1", k.table);
        else resolve_title_types(k.titles, k.table);
    }
}

void TdmLoad::import_project_dimension_file(TBhImportRun& run)
{
    const std::string file = first_existing(run.folder, {"OV_PROJECT.DAT", "OV_PROJECT.TXT"});
    if (file.empty()) return;
    // The reader's strategy follows the extension spelled in lower case;
    // a file named otherwise is read through a temporary copy.
    const std::string extension = lower_case(std::filesystem::path(file).extension().string());
    std::string read_name = file;
    struct removed {
        std::vector<std::string> names;
        ~removed()
        {
            for (const std::string& name : names) std::remove(name.c_str());
        }
    } temporary;
    if (std::filesystem::path(file).extension().string() != extension) {
        const std::string base = make_temp_file_name("OVPD");
        read_name = base + extension;
        temporary.names = {base, read_name};
        std::error_code ec;
        std::filesystem::copy_file(file, read_name, std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) throw std::runtime_error("Cannot read the file " + file + ".");
    }
    TProjectData older(read_name);
    if (older.LastError().failed()) throw std::runtime_error(older.LastError().text);
    if (!project_data) rebuild_project_dimensions(connection());
    // Minimum, maximum, spacing and node count of X, Y and Z.
    static_cast<project_dimension_values&>(*project_data) = static_cast<const project_dimension_values&>(older);
    project_data->Save();
}

std::string bh_import_summary(std::size_t files, const TBhImportRun& run)
{
    const int boreholes = run.saved_enabled + run.saved_disabled;
    std::string text = "Borehole files read: " + int_to_text_grouped(static_cast<int64_t>(files)) +
                       "\rBoreholes imported: " + int_to_text_grouped(boreholes) + " (" +
                       int_to_text_grouped(run.saved_enabled) + " enabled, " + int_to_text_grouped(run.saved_disabled) +
                       " disabled)\rData rows imported: " + int_to_text_grouped(run.row_count) +
                       "\rErrors and warnings: " + int_to_text_grouped(run.problem_count);
    if (!run.first_problems.empty()) {
        text += run.problem_count > static_cast<int>(run.first_problems.size()) ? "\rThe first of them:" : "\rThey are:";
        for (const std::string& p : run.first_problems) text += "\r   " + p;
    }
    // A type made from its name alone is white with pattern 1 until its
    // look is set in its type list.
    auto name_new_types = [&text](const char* kind, const std::vector<std::string>& names, bool table) {
        if (names.empty()) return;
        text += std::string("\rNew ") + kind + " types without a colour (" +
                (table ? std::string("not in the ") + kind + " table" : std::string("no ") + kind + " table") + "): ";
        for (size_t i = 0; i < names.size(); ++i) text += (i ? ", " : "") + names[i];
    };
    name_new_types("lithology", run.new_lith_types, run.lith_table);
    name_new_types("stratigraphy", run.new_strat_types, run.strat_table);
    return text;
}

io_error TdmLoad::ImportBhFiles(const std::vector<std::string>& file_names, const bh_import_options& options,
                                run_context& context)
{
    TBhImportRun run;
    run.context = &context;
    // The error object goes back to its standard log also when the run
    // ends with an error.
    struct error_object_reset {
        TBhImportRun& run;
        bool done = false;
        ~error_object_reset()
        {
            if (done) return;
            if (run.error_log_open) error_obj().SetLogFile(run.previous_log_file);
            error_obj().Init();
        }
    } reset_errors{run};
    run.folder = bh_trimmed(options.folder);
    if (!run.folder.empty() && run.folder.back() != '/') run.folder += '/';
    run.negative_behavior = options.negative_behavior;
    run.negative_replacement = options.negative_replacement;
    const std::string strat_table = bh_trimmed(options.strat_table);
    const std::string lith_table = bh_trimmed(options.lith_table);
    const bool dimensions = options.dimensions;

    run.strat_table = !strat_table.empty();
    run.lith_table = !lith_table.empty();
    if (!strat_table.empty()) {
        context.status("Saving stratigraphic units.");
        LoadStratTab(strat_table, false, context);
    }
    run.strat_index = std::move(*LoadTypeIndex("StratTypeId", "StratType"));
    if (!lith_table.empty()) {
        context.status("Saving lithologic unit.");
        LoadLithTab(lith_table, false, context);
    }
    run.lith_index = std::move(*LoadTypeIndex("LithTypeId", "LithType"));
    context.status("Saving column titles.");
    load_column_titles(run);
    if (dimensions) import_project_dimension_file(run);

    run.enabled_count = run.disabled_count = 0;
    for (size_t i = 0; i < file_names.size(); ++i) {
        CompileBhFile(run.folder + file_names[i], run);
        if (context.cancelled()) break;
        context.progress(static_cast<double>(i + 1) / static_cast<double>(file_names.size()));
    }

    close_connection();
    const io_error computed = recalculate_flagged_xyz();
    context.status("Enabled Logs = " + int_to_text(run.enabled_count) +
                   " Disabled Logs = " + int_to_text(run.disabled_count));
    UpdateTypeRanges();

    TErrorObj& errors = error_obj();
    // What came in, shown (and logged in batch runs) at the end of every
    // import; the errors' question below keeps its own sentence.
    std::string summary = bh_import_summary(file_names.size(), run);
    if (run.error_log_open) summary += "\rAll errors and warnings are in the file \"" + errors.LogFileName() + "\".";
    // Unattended, the question below goes to the error file: the summary
    // goes to the execution log as well.
    if (!run.error_log_open || batch_mode) context.inform(summary);
    if (run.error_log_open) {
        char count[32];
        std::snprintf(count, sizeof count, "%d", errors.ErrorCount());
        std::string text = summary + "\r\r" + "There were " + count + " import errors recorded in the file \"" +
                           errors.LogFileName() + "\".";
        if (!batch_mode) {
            errors.SetMode(TErrorMode::dialogs);
            text += " Would you like to view the error report?";
        }
        const std::string log_file = errors.LogFileName();
        if (errors.Ask(TErrorSeverity::error, text, dialog_button::yes | dialog_button::no, dialog_result::no) ==
            dialog_result::yes) {
            if (const auto* open = find_routine(R::open_with_shell)) (*open)(log_file);
        }
        errors.SetLogFile(run.previous_log_file);
    }
    errors.Init();
    reset_errors.done = true;
    // The errors are in the run's log, which the summary names.
    return run.error_logged ? told_failure() : computed;
}
