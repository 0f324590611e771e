#pragma once
// Borehole data exchange.
// The ids of the program routines this folder builds and registers at
// start-up, and the records their signatures take.
#include <memory>
#include <string>
#include <vector>

#include "commands/program_routines.h"
#include "core/io_error.h"
#include "exchange/exchange_options.h"

class run_context;

// The exchange data module (the Borehole data exchange subsystem).
class exchange_data_module {
public:
    virtual ~exchange_data_module() = default;
    virtual bool connection_open() const = 0;
    virtual void close_connection() = 0;
    virtual void set_connection_string(const std::string& text) = 0;
    // BH_2_BM; an error logged for a file fails the command (the summary
    // names the log).
    virtual io_error ImportBhFiles(const std::vector<std::string>& file_names, const bh_import_options& options,
                                   run_context& context) = 0;
    // scope 0: one borehole (borehole_id, or the whole set with id 0), 1: all.
    // The blocks are those whose switch is on; a file that cannot be
    // written ends the export with an exception.
    virtual void ExportAscii(const std::string& file, bool one_file, int scope, bool include_xyz, int borehole_id,
                             const exchange_export_options& options, run_context& context) = 0;
    virtual void ExportExcel(int scope, bool include_xyz, int borehole_id, const exchange_export_options& options,
                             run_context& context) = 0;
    virtual void ExportBhFiles(const std::string& folder, run_context& context) = 0;
    // GINT_2_BM: the exchange import of the file the gINT server exports.
    virtual io_error ImportGint(const exchange_import_options& options, run_context& context) = 0;
    // IHS_2_BM; a failure has been told (to the error log) and fails the command.
    virtual io_error ImportIhs(const ihs_options& options, run_context& context) = 0;
    // kind 0 one ASCII exchange file, 1 a multi-file set in a folder, 2 an
    // Excel workbook, 3 a penetrometer file. A source that cannot be read,
    // a block that cannot be saved or a row whose borehole is unknown fails
    // the import; what was saved before stays saved.
    virtual io_error ImportExchange(int kind, const std::string& file_or_folder,
                                    const exchange_import_options& options, run_context& context) = 0;
};

// The fields of the Strivex data writer (section BM_2_SX).
struct sx_dat_writer_fields {
    uint8_t fraction_field = 0;  // FRACT_FIELD - 1
    bool bitmap_copy = false;
    double symbol_size = 0;
    char text_end = '\0';        // first character of TEXT_END; 0 when it is empty
};

namespace routine {

// The file imports into the current borehole: each gives back its failure
// (naming the file), which fails its command.
inline constexpr routine_id<io_error(const colog_options& options, run_context& context)> import_colog{
    "import_colog"};
inline constexpr routine_id<io_error(const fugro_lithology_options& options, run_context& context)>
    import_fugro_lithology{"import_fugro_lithology"};
inline constexpr routine_id<io_error(const fugro_pdata_options& options, run_context& context)>
    import_fugro_pdata{"import_fugro_pdata"};
// LAS_BULK_IMP: the folder's LAS files into the project connection; the
// messages (files left out and why) are for the caller to show. A log
// that could not be read fails it, its message told.
inline constexpr routine_id<io_error(const las_bulk_options& options, std::vector<std::string>& messages,
                                     db_connection& connection, run_context& context)>
    import_las_folder{"import_las_folder"};
// OV99_2_BM's import with its dialogs; a datasheet that does not load or
// rows the database refuses fail it (told).
inline constexpr routine_id<io_error(const ov99_options& options, run_context& context)> import_ov99_data{
    "import_ov99_data"};
// True when data were imported.
inline constexpr routine_id<bool()> run_strivex_import{"run_strivex_import"};
// XLS2BMXYZ: the location form, shown modally. The form has no actions:
// showing and closing it is the whole command, which cannot fail (true).
inline constexpr routine_id<bool()> run_xls_locations_import{"run_xls_locations_import"};
// Opens a file that an export wrote with the shell's open action (outside
// command-file runs only); the shell's open shows its own failure and
// gives nothing back, so the export it follows is done either way.
inline constexpr routine_id<void(const std::string& file)> open_export_file{"open_export_file"};
// Makes the exchange data module (no owner).
inline constexpr routine_id<std::unique_ptr<exchange_data_module>()> TdmLoad{"TdmLoad"};
// Makes a TSxDatWriter, stores the fields, runs SetFolder (folder) and
// Export (scope: 0 the current borehole, 1 the enabled ones, 2 all) and
// frees it; a picture that could not be copied fails it (told through the
// context).
inline constexpr routine_id<io_error(const sx_dat_writer_fields& fields, const std::string& folder, int scope,
                                     run_context& context)>
    TSxDatWriter{"TSxDatWriter"};
namespace TTobin2Db {
// Makes a TTobin2Db with the options, runs it on their input file and
// frees it; a file or line that cannot be read fails it (told).
inline constexpr routine_id<io_error(const tobin_options& options, run_context& context)> Run{"TTobin2Db.Run"};
}

} // namespace routine
