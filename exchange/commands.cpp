#include "exchange/commands.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "boreholedb/data_module.h"
#include "boreholedb/lookup_sheets.h"
#include "boreholedb/routine_ids.h"
#include "boreholemanager/routine_ids.h"
#include "commands/command_table.h"
#include "commands/kcl_processor.h"
#include "exchange/colog_import.h"
#include "exchange/fugro_import.h"
#include "exchange/load_data_module.h"
#include "exchange/las_bulk_import.h"
#include "exchange/manager_runs.h"
#include "commands/dispatcher.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/run_context.h"
#include "core/status.h"
#include "exchange/exchange_options.h"
#include "exchange/routine_ids.h"
#include "exchange/sx_dat_writer.h"

namespace R = routine;

namespace {

// The folder part of a file name, with its trailing separator.
std::string folder_part(const std::string& file)
{
    const size_t separator = file.find_last_of("/\\");
    return separator == std::string::npos ? std::string() : file.substr(0, separator + 1);
}

// The names (without folder) of the borehole files in a folder, hidden
// ones included, in name order; none when the folder cannot be read.
std::vector<std::string> bh_file_names(const std::string& folder)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs::path(folder), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= 3 && same_text_ci(name.substr(name.size() - 3), ".bh")) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Runs one operation on an exchange data module of its own over the
// project's database; the module is freed afterwards, also when the
// operation fails.
template <class Operation>
void with_exchange_module(const command_call& c, Operation operation)
{
    const std::unique_ptr<exchange_data_module> module = c(R::TdmLoad);
    if (!module) throw std::runtime_error("The exchange data module could not be created.");
    if (module->connection_open()) module->close_connection();
    module->set_connection_string(c(R::Tdm::ConnectionString));
    operation(*module);
}

// The export scope of BM_2_TEXT and BM_2_XLS: 1 the current borehole,
// 2 the whole set of one file per borehole, 3 all in one; any other
// choice exports nothing.
bool export_scope(const command_call& c, int choice, int& scope, int& borehole)
{
    switch (choice) {
    case 1: scope = 0; borehole = c(R::TBM::current_borehole_id); return true;
    case 2: scope = 0; borehole = 0; return true;
    case 3: scope = 1; borehole = 0; return true;
    default: return false;
    }
}

bool branch_bh_2_bm(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
    const bh_import_options options = read_bh_import_options();
    const std::vector<std::string> files = bh_file_names(options.folder);
    io_error failure;
    with_exchange_module(c, [&](exchange_data_module& m) { failure = m.ImportBhFiles(files, options, program_run_context()); });
    return take_shown_outcome(failure);
}

bool branch_bm_2_sx(const command_call& c)
{
    if (!c.require(R::TSxDatWriter)) return false;
    sx_dat_writer_fields fields;
    fields.fraction_field = static_cast<uint8_t>(c.i("FRACT_FIELD") - 1);
    fields.bitmap_copy = c.b("BITMAP_CPY");
    fields.symbol_size = c.r("SYMBOL_SIZE");
    const std::string text_end = c.s("TEXT_END");
    fields.text_end = text_end.empty() ? '\0' : text_end.front();
    const std::string folder = c.s("DATA_FOLDER");
    return take_shown_outcome(c(R::TSxDatWriter, fields, folder, c.i("ALL_LOGS") - 1, program_run_context()));
}

bool branch_bm_2_text(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString, R::TBM::current_borehole_id)) return false;
    int scope = 0, borehole = 0;
    if (!export_scope(c, c.i("BM_EXCHANGE", "EXPORT_ALL_LOGS"), scope, borehole)) return true;
    const bool one_file = c.b("BM_EXCHANGE", "EXPORT_TO_ONE_FILE");
    const std::string file = one_file ? c.s("BM_EXCHANGE", "ASCII_FILE_NAME")
                                      : c.s("BM_EXCHANGE", "DATA_FOLDER") + "/" + c.s("BM_EXCHANGE", "ROOT_NAME");
    const bool include_xyz = c.b("BM_EXCHANGE", "INCLUDE_XYZ");
    const exchange_export_options options = read_exchange_export_options();
    with_exchange_module(c, [&](exchange_data_module& m) {
        m.ExportAscii(file, one_file, scope, include_xyz, borehole, options, program_run_context());
    });
    return true;
}

bool branch_bm_2_xls(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString, R::TBM::current_borehole_id)) return false;
    int scope = 0, borehole = 0;
    if (!export_scope(c, c.i("ALL_LOGS"), scope, borehole)) return true;
    const bool include_xyz = c.b("INCLUDE_XYZ");
    const exchange_export_options options = read_exchange_export_options();
    with_exchange_module(c, [&](exchange_data_module& m) {
        m.ExportExcel(scope, include_xyz, borehole, options, program_run_context());
    });
    return true;
}

bool branch_bm_2_bh(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
    const std::string folder = folder_part(c.s("BM_EXCHANGE", "ASCII_FILE_NAME"));
    with_exchange_module(c, [&](exchange_data_module& m) { m.ExportBhFiles(folder, program_run_context()); });
    return true;
}

// Runs an exchange import of the data module with the exchange import
// options, read when the command starts; a failure fails the command.
bool exchange_import(const command_call& c,
                     const std::function<io_error(exchange_data_module&, const exchange_import_options&, run_context&)>& run)
{
    const exchange_import_options options = read_exchange_import_options();
    io_error failure;
    with_exchange_module(c, [&](exchange_data_module& m) { failure = run(m, options, program_run_context()); });
    return take_shown_outcome(failure);
}

bool branch_gint_2_bm(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
    return exchange_import(c, [](exchange_data_module& m, const exchange_import_options& o, run_context& context) {
        return m.ImportGint(o, context);
    });
}

// TEXT_2_BM, XLS_2_BM and PEN_IMPORT: one source of the exchange import.
bool exchange_file_import(const command_call& c, int kind, const std::string& source)
{
    return exchange_import(c, [&](exchange_data_module& m, const exchange_import_options& o, run_context& context) {
        return m.ImportExchange(kind, source, o, context);
    });
}

bool branch_ihs_2_bm(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString, R::edit_reference_table)) return false;
    const ihs_options options = read_ihs_options();
    io_error failure;
    with_exchange_module(c, [&](exchange_data_module& m) { failure = m.ImportIhs(options, program_run_context()); });
    // What a failed import saved is sorted the same way: the question
    // comes after a failure too.
    const bool done = take_shown_outcome(failure);
    if (!batch_mode &&
        message_dialog(dialog_kind::information,
                       "Stratigraphy appears in the Borehole Manager sorted \r\n"
                       "by the Order field in the Stratigraphy Type Table. \r\n"
                       "We recommend that you edit the Stratigraphy order.  \r\n"
                       "Do you wish to do that now?",
                       dialog_button::yes | dialog_button::no, dialog_result::no) == dialog_result::yes)
        c(R::edit_reference_table, "STRATIGRAPHY_TYPE_TABLE", 1);
    return done;
}

bool branch_las_bulk_imp(const command_call& c)
{
    if (!c.require(R::import_las_folder, R::Tdm::ADOConnection1)) return false;
    las_bulk_options options = read_las_bulk_options();
    // A command file names several curves on its one line, parted by
    // semicolons ("GR;RES;NPHI"); they are read in one pass over the folder.
    std::replace(options.curves.begin(), options.curves.end(), ';', '\n');
    // The end of the run lists what was not imported and why (in a batch
    // run the message goes to the log).
    std::vector<std::string> messages;
    const io_error outcome = c(R::import_las_folder, options, messages, c(R::Tdm::ADOConnection1),
                               program_run_context());
    if (batch_mode) {
        // A command file that imports curve after curve reads the folder
        // once a line: what an earlier line of the same run said (a file it
        // cannot read, rows it left out) is not said again.
        static uint64_t run = 0;
        static std::set<std::string> said;
        if (run != kcl_run_number()) {
            run = kcl_run_number();
            said.clear();
        }
        std::erase_if(messages, [](const std::string& m) { return !said.insert(m).second; });
    }
    if (!messages.empty()) {
        std::string text = "Unprocessed LAS Files:";
        for (const std::string& m : messages) text += "\n" + m;
        program_run_context().warn(text);
    }
    // The messages name a file that could not be read.
    return take_shown_outcome(outcome);
}

bool branch_pen_import(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
    return exchange_file_import(c, 3, c.s("SC9000_IMPORT", "INPUT_FILE"));
}

bool branch_strivex_2_bm(const command_call& c)
{
    if (!c.require(R::TBM::show_location_page, R::TOV::define_project_folder, R::run_strivex_import,
                   R::Tdm::CloseDatabase, R::Tdm::RefreshDatabase, R::Tdm::CalculateXYZ))
        return false;
    c(R::TBM::show_location_page);
    c(R::TOV::define_project_folder);
    if (!c(R::run_strivex_import)) return false;
    c(R::Tdm::CloseDatabase);
    c(R::Tdm::RefreshDatabase);
    offer_dimensions_update();
    const bool computed = take_shown_outcome(c(R::Tdm::CalculateXYZ, true));
    c.keep_current_row();
    return computed;
}

bool branch_ov99_2_bm(const command_call& c)
{
    if (!c.require(R::TBM::show_location_page, R::import_ov99_data, R::Tdm::CloseDatabase,
                   R::Tdm::RefreshDatabase, R::TBM::AdjustTotalDepths, R::Tdm::CalculateXYZ))
        return false;
    c(R::TBM::show_location_page);
    const io_error imported = c(R::import_ov99_data, read_ov99_options(), program_run_context());
    status_done();
    // What a failed import saved is refreshed and computed all the same.
    const bool done = take_shown_outcome(imported);
    c(R::Tdm::CloseDatabase);
    c(R::Tdm::RefreshDatabase);
    c(R::TBM::AdjustTotalDepths, false);
    const bool computed = take_shown_outcome(c(R::Tdm::CalculateXYZ, true));
    if (!confirm_project_dimensions()) return false;
    c.keep_current_row();
    return done && computed;
}

bool branch_text_2_bm(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
    const bool one_file = c.b("BM_EXCHANGE", "IMPORT_ONE_FILE");
    return exchange_file_import(c, one_file ? 0 : 1, c.s("BM_EXCHANGE", one_file ? "ASCII_FILE_NAME" : "DATA_FOLDER"));
}

bool branch_tobin2db(const command_call& c)
{
    if (!c.require(R::TBM::show_location_page, R::TTobin2Db::Run)) return false;
    c(R::TBM::show_location_page);
    const io_error outcome = c(R::TTobin2Db::Run, read_tobin_options(), program_run_context());
    status_done();
    return take_shown_outcome(outcome);
}

bool branch_xls_2_bm(const command_call& c)
{
    if (!c.require(R::TdmLoad, R::Tdm::ConnectionString)) return false;
    return exchange_file_import(c, 2, c.s("XLS_TO_BM", "XLS_FILE_NAME"));
}

// An import with options of its own: the options are read when the
// command starts, and a failure is shown and fails the command.
template <class Options>
command_routine file_import_command(const routine_id<io_error(const Options&, run_context&)>& id,
                                    Options (*read)())
{
    return [id, read](const command_call& c) {
        if (!c.require(id)) return false;
        const io_error failure = c(id, read(), program_run_context());
        status_done();
        return take_shown_outcome(failure);
    };
}

// The lookup editor's imports and exports of type tables, run through the
// exchange data module on the project database. The editor's hooks give
// nothing back: what fails is told through the program's run context.
void register_lookup_transfers()
{
    // The type table of a lookup editor in the exchange module's terms.
    static const auto type_table = [](const std::string& table, load_type_table& kind) {
        for (load_type_table t : {load_type_table::lith, load_type_table::strat, load_type_table::hydro_strat,
                                  load_type_table::well_const, load_type_table::interval, load_type_table::point})
            if (same_text_ci(load_type_table_name(t), table)) {
                kind = t;
                return true;
            }
        program_run_context().error("The table " + table + " is not a type table of the exchange module.");
        return false;
    };
    static const auto with_module = [](const std::string& table,
                                       const std::function<void(TdmLoad&, load_type_table)>& run) {
        load_type_table kind;
        if (!dm || !type_table(table, kind)) return;
        TdmLoad module;
        module.set_connection_string(dm->ConnectionString());
        try {
            run(module, kind);
        } catch (const std::exception& e) {
            program_run_context().error(e.what());
        }
    };
    lookup_editor_services& lookups = lookup_editor_hooks();
    lookups.import_from_database = [](const std::string& table) {
        with_module(table, [&table](TdmLoad& m, load_type_table kind) { m.ImportTypesFromDatabase(table, kind); });
    };
    lookups.import_from_tab = [](const std::string& file, const std::string& table) {
        with_module(table, [&file](TdmLoad& m, load_type_table kind) { m.ImportTypesFromTab(file, kind, true); });
    };
    lookups.import_from_key_file = [](const std::string& file, const std::string& table) {
        with_module(table, [&file](TdmLoad& m, load_type_table kind) { m.ImportTypesFromKeyFile(file, kind); });
    };
    lookups.export_to_tab = [](const std::string& file, const std::string& table) {
        with_module(table, [&file](TdmLoad& m, load_type_table kind) { m.ExportTypesToTab(file, kind); });
    };
}

} // namespace

void register_exchange_commands()
{
    register_exchange_data_module();
    register_las_bulk_import();
    register_colog_import();
    register_fugro_imports();
    register_sx_dat_writer();
    install_manager_exchange_runs();
    install_las_manager_runs();
    register_lookup_transfers();
    register_command_routines({
        {"BH_2_BM", branch_bh_2_bm},
        {"BM_2_SX", branch_bm_2_sx},
        {"BM_2_TEXT", branch_bm_2_text},
        {"BM_2_XLS", branch_bm_2_xls},
        {"BM_2_BH", branch_bm_2_bh},
        {"FUGRO2LITH", file_import_command(R::import_fugro_lithology, read_fugro_lithology_options)},
        {"FUGRO2PDATA", file_import_command(R::import_fugro_pdata, read_fugro_pdata_options)},
        {"GINT_2_BM", branch_gint_2_bm},
        {"IHS_2_BM", branch_ihs_2_bm},
        {"LAS_BULK_IMP", branch_las_bulk_imp},
        {"PDATA_COLOG", file_import_command(R::import_colog, read_colog_options)},
        {"PEN_IMPORT", branch_pen_import},
        {"STRIVEX_2_BM", branch_strivex_2_bm},
        {"OV99_2_BM", branch_ov99_2_bm},
        {"TEXT_2_BM", branch_text_2_bm},
        {"TOBIN2DB", branch_tobin2db},
        {"XLS_2_BM", branch_xls_2_bm},
        {"XLS2BMXYZ", plain_command(R::run_xls_locations_import)},
    });
}
