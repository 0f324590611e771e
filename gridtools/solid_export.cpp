/*
 * Exports the voxels of a solid model as delimited text, or as a text or binary data file with a
 * side file that describes it. run_solid_export picks the exporter by format code. An exporter
 * loads the model, opens the output, writes the voxels in a fixed loop order and commits. Side
 * files and the start of a viewer come only after that commit, and the side file must state the
 * same axis order as the loops and the range of the values as written.
 */
#include "gridtools/solid_export.h"

#include <algorithm>
#include <filesystem>

#include "commands/program_routines.h"
#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/run_context.h"
#include "core/solid_model.h"
#include "gridtools/export_file.h"
#include "gridtools/routine_ids.h"

namespace {

// Falls back from the chosen folder to the project folder and then to user_folder, which is
// returned as it stands. Otherwise a missing final slash is added, so that a bare file name can be
// appended: /data/out becomes /data/out/.
std::string side_folder(const std::string& chosen)
{
    std::string folder = chosen.empty() ? project_folder() : chosen;
    if (folder.empty()) return user_folder;
    if (folder.back() != '/') folder += '/';
    return folder;
}

// A file can load without an error and still hold no voxels, which is reported as not_found. The
// exporters call this before they open their output, so a failed load leaves the output file
// untouched.
io_error load_export_model(solid_model_object& model, const std::string& model_file, run_context& context)
{
    context.status("Loading " + model_file + " ...");
    if (io_error e = model.load_from_file(model_file)) return e;
    if (!model.has_voxels())
        return {io_error_code::not_found, "Error: " + model_file + " solid model does not exist."};
    return {};
}

// The range of the values written.
struct written_range {
    double minimum = 0, maximum = 0;
    bool any = false;
    void add(double v)
    {
        // The first value replaces both limits; starting from the zeros would stretch a range of 5
        // to 9 down to 0.
        minimum = any ? std::min(minimum, v) : v;
        maximum = any ? std::max(maximum, v) : v;
        any = true;
    }
};

void layer_progress(run_context& context, int32_t done, int32_t count)
{
    context.progress(count > 0 ? double(done) / count : 1.0);
}

// Starts the program on the file and minimises the main window.
void launch_viewer(run_context& context, const std::string& executable, const std::string& file)
{
    context.status("");
    // The hook is tested before the call because calling an empty std::function throws.
    if (run_program(executable, {file}) && solid_export_hooks().minimise_main_window)
        solid_export_hooks().minimise_main_window();
}

io_error write_text_file(const std::string& path, const std::string& text)
{
    export_file out;
    if (io_error e = out.open(path)) return e;
    out.put(text);
    return out.commit();
}

} // namespace

solid_export_services& solid_export_hooks() { return layer_services<solid_export_services>(); }

// Values on a limit are kept. The upper test sees the result of the lower one: with limits 10 and
// 50, a lower_replacement of 60 and an upper_replacement of 0, a value of 5 becomes 60 and then 0.
double solid_value_filter::apply(double value) const
{
    if (!filter) return value;
    if (value < lower) value = lower_replacement;
    if (value > upper) value = upper_replacement;
    return value;
}

// Nx takes the layer count and Nz the column count because export_noesys lets the layer index run
// fastest: a model of 10 columns, 20 rows and 5 layers gives Nx = 5, Ny = 20, Nz = 10. Another
// loop order there needs another order here.
std::string noesys_template_text(const std::string& output_file, int32_t nx, int32_t ny, int32_t nz, double minimum,
                                 double maximum)
{
    std::string t;
    for (const std::string& line :
         {std::string(":"), std::string("; T3D Template File"), std::string("; Created by Quenmark Export command."),
          std::string(";"), std::string(), "Name = " + output_file, "Nx = " + std::to_string(nz),
          "Ny = " + std::to_string(ny), "Nz = " + std::to_string(nx), std::string("Signed = True"),
          "Min = " + export_short_real(minimum), "Max = " + export_short_real(maximum), std::string("Type = Ascii"),
          std::string("ByteSwap = False"), std::string("Offset = 0")})
        t += line + "\r\n";
    return t;
}

// The axes are listed from the slowest to the fastest index, matching the loops of export_slicer:
// a model of 10 columns, 20 rows and 5 layers lists Z 5, Y 20, X 10.
std::string slicer_metadata_text(const std::string& output_file, const std::string& variable_name, int32_t nx,
                                 int32_t ny, int32_t nz, double minimum, double maximum)
{
    const auto quoted = [](const std::string& s) { return "\"" + s + "\""; };
    std::string t;
    for (const std::string& line :
         {quoted("Slicer Dicer Generic Metadata File"), quoted(output_file), quoted(variable_name), quoted("float"),
          export_fixed(minimum, 6) + " " + export_fixed(maximum, 6), std::string("3"),
          quoted("Z") + " " + std::to_string(nz) + " 0 0", quoted("Y") + " " + std::to_string(ny) + " 0 0",
          quoted("X") + " " + std::to_string(nx) + " 0 0"})
        t += line + "\r\n";
    return t;
}

io_error model_export_object::export_ascii_xyzg(const std::string& model_file, const std::string& output_file,
                                                bool header, int32_t g_decimals, int32_t xyz_decimals,
                                                int32_t delimiter_code) const
{
    // Checked before the cast, which would silently cut 300 down to 44, a comma. A code of 9 gives
    // a tab.
    if (delimiter_code < 1 || delimiter_code > 255)
        return {io_error_code::bad_value,
                "SOLID_EXPORT ASCII_DELIMITER " + std::to_string(delimiter_code) + " is no character code (1 to 255)."};
    const char c = static_cast<char>(static_cast<unsigned char>(delimiter_code));
    solid_model_object model;
    if (io_error e = load_export_model(model, model_file, context)) return e;
    context.status("Converting to ASCII XYZ format [" + output_file + "] ...");
    context.progress(0);
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    if (header) {
        const auto put = [&](double v, const char* label) { out.line(export_fixed(v, xyz_decimals) + label); };
        put(model.x_min, " <--- Xmin (western border)");
        put(model.x_max, " <--- Xmax (eastern border)");
        put(model.y_min, " <--- Ymin (southern border)");
        put(model.y_max, " <--- Ymax (northern border)");
        put(model.z_min, " <--- Zmin (lower border)");
        put(model.z_max, " <--- Zmax (upper border)");
        put(model.x_spacing, " <--- X (East/West) node spacing");
        put(model.y_spacing, " <--- Y (North/South) node spacing");
        put(model.z_spacing, " <--- Z (Vertical) node spacing");
    }
    for (int32_t k = 0; k < model.nz; ++k) {
        // The layer's text carries a delimiter on both sides and the row's text one in front, so
        // each is built just once per layer or row. A line then reads x, y, z, value, as in
        // 1,2,3,4 with a comma and no decimals.
        const std::string z = c + export_fixed(model.z_of_layer(k), xyz_decimals) + c;
        for (int32_t j = 0; j < model.ny; ++j) {
            const std::string y = c + export_fixed(model.y_of_row(j), xyz_decimals);
            for (int32_t i = 0; i < model.nx; ++i)
                out.line(export_fixed(model.x_of_column(i), xyz_decimals) + y + z +
                         export_fixed(model.voxels[model.index_of(i, j, k)], g_decimals));
        }
        layer_progress(context, k + 1, model.nz);
    }
    return out.commit();
}

io_error model_export_object::export_noesys(const std::string& model_file, const std::string& output_file,
                                            const std::string& executable, bool launch,
                                            const solid_value_filter& filter) const
{
    solid_model_object model;
    if (io_error e = load_export_model(model, model_file, context)) return e;
    context.status("Converting to NOeSYS-compatible ASCII [" + output_file + "] ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    written_range range;
    // The voxels' own order: column outermost, then row, layer innermost.
    for (int32_t i = 0; i < model.nx; ++i) {
        for (int32_t j = 0; j < model.ny; ++j)
            for (int32_t k = 0; k < model.nz; ++k) {
                // Filtered before it enters the range, so that Min and Max in the template
                // describe the values written, not the model's own.
                const double v = filter.apply(model.voxels[model.index_of(i, j, k)]);
                range.add(v);
                out.line(format_long_real(v));
            }
        layer_progress(context, i + 1, model.nx);
    }
    // The data file has to be complete before the template names it and the program is started.
    if (io_error e = out.commit()) return e;
    // The template is made for a launch only; without one the data file is the whole result.
    if (launch) {
        const std::string template_file = side_folder(side_file_folder) + "OV.IMP";
        if (io_error e = write_text_file(template_file,
                                         noesys_template_text(output_file, model.nx, model.ny, model.nz, range.minimum,
                                                              range.maximum)))
            return e;
        launch_viewer(context, executable, template_file);
    }
    context.status("");
    return {};
}

io_error model_export_object::export_slicer(const std::string& model_file, const std::string& output_file,
                                            const std::string& variable_name, const std::string& executable,
                                            bool launch, const solid_value_filter& filter) const
{
    solid_model_object model;
    if (io_error e = load_export_model(model, model_file, context)) return e;
    context.status("Converting to Slicer-compatible binary [" + output_file + "] ...");
    export_file out;
    if (io_error e = out.open(output_file)) return e;
    written_range range;
    for (int32_t k = 0; k < model.nz; ++k) {
        for (int32_t j = 0; j < model.ny; ++j)
            for (int32_t i = 0; i < model.nx; ++i) {
                double v = filter.apply(model.voxels[model.index_of(i, j, k)]);
                // This comes after the filter, so a replacement below -1e20 is turned into 0 as
                // well, and such values cannot stretch the range.
                if (v < -1e20) v = 0;
                const float written = static_cast<float>(v);
                // The range takes the value after its conversion to float, so the metadata limits
                // come from the numbers actually stored.
                range.add(written);
                out.put_binary<float>(written);
            }
        layer_progress(context, k + 1, model.nz);
    }
    if (io_error e = out.commit()) return e;
    // Written whether or not the viewer is started, unlike the NOeSYS template, since the binary
    // file holds bare values without their dimensions.
    const std::string metadata = side_folder(side_file_folder) + "SlicrMDF.GM";
    if (io_error e = write_text_file(
            metadata, slicer_metadata_text(output_file, variable_name, model.nx, model.ny, model.nz, range.minimum,
                                                        range.maximum)))
        return e;
    if (launch) launch_viewer(context, executable, metadata);
    context.status("");
    return {};
}

// Fails without touching a file; the parameters are unnamed because none is used.
io_error model_export_object::export_voxel_analyst(const std::string&, const std::string&, const std::string&,
                                                   bool) const
{
    return {io_error_code::not_supported,
            "The Voxel Analyst format cannot be exported: this build cannot write a model's voxels in it."};
}

io_error run_solid_export(const solid_export_options& o, run_context& context)
{
    const model_export_object exporter(context);
    switch (o.output_format) {
    case 1:
        return exporter.export_ascii_xyzg(o.solid_name, o.output_name, o.ascii_header, o.ascii_g_decimals,
                                          o.ascii_xyz_decimals, o.ascii_delimiter);
    case 2:
        return exporter.export_noesys(o.solid_name, o.output_name, o.noesys_path, o.execute_noesys, o.noesys_filter());
    case 3:
        return exporter.export_slicer(o.solid_name, o.output_name, o.slicer_variable_name, o.slicer_path,
                                      o.execute_slicer, o.slicer_filter());
    case 4: return exporter.export_voxel_analyst(o.solid_name, o.output_name, o.voxel_path, o.execute_voxel);
    // An unlisted format code ends without a file and without an error.
    default: return {};
    }
}

// Pairs the id with the function, whose signature has to agree with the one given in
// routine_ids.h.
void register_solid_export_routine() { register_routine(routine::solid_export, run_solid_export); }
