#pragma once
// GRID_EXPORT: one grid model file into one file of an outside format.
// The options (section GRID_EXPORT) are read by the command's branch as
// the command starts and handed to the object; the run refuses a missing input file and an empty output name, loads the
// grid and calls the writer of the format code (a code without a writer
// writes nothing). Every writer builds its output under a temporary name
// and renames it over the output when it is complete, so a failed export
// leaves the old file alone.
#include <cstdint>
#include <string>

#include "core/io_error.h"
#include "core/message_box.h"

class grid_object;
class export_file;
class run_context;

// The format codes of FORMAT (the menu's keywords through
// option_keyword_code).
enum class grid_export_format : int32_t {
    ascii_matrix = 3,
    ascii_xyz = 4,
    dxf_mesh = 11,
    enz = 12,
    gxf = 16,
    ov7 = 20,
    terrain_model = 21,
    surfer_6 = 24,
    surfer_7 = 25,
    surfer_ascii = 26,
    vistapro = 29,
    esri_ascii = 37,
};

// What a run ends with: nothing, or the message and how it is shown (the
// two refusals on the error screen, the ESRI cell warning as a warning).
struct grid_export_outcome {
    io_error error;
    dialog_kind kind = dialog_kind::error;
    bool error_screen = false;
};

// Section GRID_EXPORT.
struct grid_export_options {
    std::string input_file;
    std::string output_file;
    int32_t format = 0;
    bool ascii_header = false;
    int32_t dxf_layer = 0;
    int32_t dxf_color = 0;
    bool dxf_rescale = false;
    // Read with the other options; no coordinate is scaled by it.
    double dxf_hscale = 1;
    double dxf_vscale = 1;
    bool dxf_skirt = false;
    bool dxf_autoskirt = false;
    double dxf_skirt_elevation = 0;
    int32_t delimiter = 32;
    int32_t xy_decimals = 2;
    int32_t z_decimals = 2;
};
grid_export_options read_grid_export_options();

class grid_export_object : public grid_export_options {
public:
    explicit grid_export_object(const grid_export_options& options);
    // The options as given, for callers that set them directly.
    struct options_tag {};
    explicit grid_export_object(options_tag);
    // The export; its status lines and progress go to the context.
    grid_export_outcome run(run_context& context);

    // The writers, on a loaded grid. Each posts its status line and
    // progress and writes the output file; a failure is returned.
    io_error write_ascii_matrix(const grid_object& grid) const;
    io_error write_ascii_xyz(const grid_object& grid) const;
    io_error write_dxf_mesh(const grid_object& grid) const;
    io_error write_enz(const grid_object& grid) const;
    // Reads the input grid file's own texts (the loaded grid gives the
    // counts only).
    io_error write_gxf(const grid_object& grid) const;
    io_error write_ov7(const grid_object& grid) const;
    io_error write_terrain_model(const grid_object& grid) const;
    io_error write_surfer_6(const grid_object& grid) const;
    io_error write_surfer_7(const grid_object& grid) const;
    io_error write_surfer_ascii(const grid_object& grid) const;
    io_error write_vistapro(const grid_object& grid) const;
    // A grid whose cells are not square gives the warning (kind warning)
    // and writes nothing.
    io_error write_esri_ascii(const grid_object& grid) const;

private:
    io_error check_delimiter(char& c) const;
    void column_progress(int32_t done, int32_t count) const;

    // Where the writers report; the program's run context until a run
    // names another.
    run_context* context_;
};

// The ESRI refusal's text (two lines).
extern const char* const esri_unequal_cells_text;

// The command routine: the object of the options, run, and what it ends
// with shown: the refusals on the error screen, the ESRI cell warning as
// a warning, other failures as errors; each fails the command.
bool run_grid_export(const grid_export_options& options);
void register_grid_export_routine();
