#pragma once
// SOLID_EXPORT: a solid model file into ASCII XYZG text, NOeSYS ASCII
// (with its "OV.IMP" template), or a Slicer Dicer float32 file (with its
// "SlicrMDF.GM" metadata file), and on request the outside viewer started
// on the result. Every writer loads the model itself; a model that does
// not load is reported and nothing is written. The outputs are built
// under a temporary name and renamed over the old file when complete.
#include <cstdint>
#include <functional>
#include <string>

#include "core/io_error.h"

class run_context;

// The value filter of the NOeSYS and Slicer writers: with filter set a
// value below lower becomes lower_replacement, then one above upper
// becomes upper_replacement.
struct solid_value_filter {
    bool filter = false;
    double lower = 0, lower_replacement = 0;
    double upper = 0, upper_replacement = 0;
    double apply(double value) const;
};

// What a launch needs of the windows: the forms layer fills it at start-up.
// It stays a service because the main window is minimised right after the
// viewer has started, while the export still runs; only the forms layer
// holds the window.
struct solid_export_services {
    std::function<void()> minimise_main_window;
};
solid_export_services& solid_export_hooks();

// The writers. The folder of the template and metadata files is the
// project folder (the user folder without a project). The launch starts
// the program (when launch is set) with the written file as its one
// argument, without waiting; a program that cannot be started is
// reported by run_program and the files stay.
class model_export_object {
public:
    // Loading, converting and the layers done are reported to the context.
    explicit model_export_object(run_context& context) : context(context) {}

    io_error export_ascii_xyzg(const std::string& model_file, const std::string& output_file, bool header,
                               int32_t g_decimals, int32_t xyz_decimals, int32_t delimiter_code) const;
    io_error export_noesys(const std::string& model_file, const std::string& output_file,
                           const std::string& executable, bool launch, const solid_value_filter& filter) const;
    io_error export_slicer(const std::string& model_file, const std::string& output_file,
                           const std::string& variable_name, const std::string& executable, bool launch,
                           const solid_value_filter& filter) const;
    // The Voxel Analyst file would not hold the model's voxels: refused.
    io_error export_voxel_analyst(const std::string& model_file, const std::string& output_file,
                                  const std::string& executable, bool launch) const;

    // Where "OV.IMP" and "SlicrMDF.GM" go; empty: the project folder.
    std::string side_file_folder;

private:
    run_context& context;
};

// The NOeSYS template and Slicer metadata texts (CR LF lines).
std::string noesys_template_text(const std::string& output_file, int32_t nx, int32_t ny, int32_t nz, double minimum,
                                 double maximum);
std::string slicer_metadata_text(const std::string& output_file, const std::string& variable_name, int32_t nx,
                                 int32_t ny, int32_t nz, double minimum, double maximum);

// Section SOLID_EXPORT: the model, the output and its format (1 ASCII
// XYZG, 2 NOeSYS, 3 Slicer Dicer, 4 Voxel Analyst), and each format's keys.
struct solid_export_options {
    std::string solid_name, output_name;
    int32_t output_format = 1;
    bool ascii_header = false;
    int32_t ascii_g_decimals = 0, ascii_xyz_decimals = 0, ascii_delimiter = 0;
    std::string noesys_path;
    bool execute_noesys = false;
    bool noesys_filter_on = false;
    double noesys_lower = 0, noesys_lower_replacement = 0, noesys_upper = 0, noesys_upper_replacement = 0;
    std::string slicer_variable_name, slicer_path;
    bool execute_slicer = false;
    bool slicer_filter_on = false;
    double slicer_lower = 0, slicer_lower_replacement = 0, slicer_upper = 0, slicer_upper_replacement = 0;
    std::string voxel_path;
    bool execute_voxel = false;

    solid_value_filter noesys_filter() const
    {
        return {noesys_filter_on, noesys_lower, noesys_lower_replacement, noesys_upper, noesys_upper_replacement};
    }
    solid_value_filter slicer_filter() const
    {
        return {slicer_filter_on, slicer_lower, slicer_lower_replacement, slicer_upper, slicer_upper_replacement};
    }
};
solid_export_options read_solid_export_options();

// The command routine: the writer of OUTPUT_FORMAT (other values write
// nothing); its failure is the outcome.
io_error run_solid_export(const solid_export_options& options, run_context& context);
void register_solid_export_routine();
