/*
 * Turns the settings of the plot conversions into calls of the metafile and raster engines, and
 * appends one plot file to another. A raster run goes from the section's keys through the field
 * tables into raster_options, then through checks and pixel arithmetic into a plot_image_request,
 * which the renderer takes. Values are checked only when the request is built, so a bad one comes
 * back as an io_error naming its section and key before anything is rendered. The same tables
 * serve both the reading and the declaring of keys, which keeps the two in step.
 */
#include "diagramprograms/plot_conversions.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "commands/program_routines.h"
#include "commands/declared_options.h"
#include "core/file_routines.h"
#include "core/raster/raster.h"
#include "diagramprograms/e1_object.h"
#include "diagramprograms/routine_ids.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/plot_export.h"

namespace plot_conversions {

namespace {

constexpr const char* metafile_sections[] = {"VS2D_WMF", "VS2D_EMF"};

// The keys of one raster conversion's section.
struct raster_section {
    const char* section;
    const char* prefix;  // BMP_, JPG_, PNG_, TIFF_
    const char* image_key;
};

// The order is that of the format numbers 1 to 4, since raster_section_of indexes with format - 1;
// a row moved here would make a conversion read another format's keys.
constexpr raster_section raster_sections[] = {
    {"VSK2BMP", "BMP_", "BMP_FILE_NAME"},
    {"VSK2TIFF", "TIFF_", "TIFF_FILE_NAME"},
    {"VSK2JPG", "JPG_", "JPG_FILE_NAME"},
    {"VSK2PNG", "PNG_", "PNG_FILE_NAME"},
};

// A number outside 1 to 4 is pulled to the nearer end, so the index stays inside the table: 0
// gives VSK2BMP and 9 gives VSK2PNG.
const raster_section& raster_section_of(int format) { return raster_sections[std::clamp(format, 1, 4) - 1]; }

using raster_row = option_field<raster_options>;
// Every format's keys, '*' standing for its prefix.
constexpr raster_row raster_fields[] = {
    {"VSK_FILE_NAME", &raster_options::plot_file}, {"*FILE_NAME", &raster_options::image_file},
    {"*SCALE", &raster_options::scale},            {"*VERT_EXAG", &raster_options::exaggeration},
    {"*RESOLUTION", &raster_options::resolution},
};
// The keys of one format.
constexpr raster_row bmp_fields[] = {{"BMP_PIXEL_FORMAT", &raster_options::bmp_pixel_format}};
constexpr raster_row tiff_fields[] = {{"TIFF_COMPRESSION", &raster_options::tiff_compression},
                                      {"TIFF_FORMAT", &raster_options::tiff_format}};
constexpr raster_row jpg_fields[] = {{"JPG_QUALITY", &raster_options::jpg_quality}};

// Puts the shared rows first, with the prefix set in, so that "*SCALE" becomes JPG_SCALE for
// format 3, and then the rows of that one format. PNG adds none, as its own settings come from
// read_png_save_settings.
generated_option_fields<raster_options> raster_fields_of(int format)
{
    const raster_section& s = raster_section_of(format);
    generated_option_fields<raster_options> rows;
    rows.add_stemmed(s.prefix, raster_fields);
    // Clamped in the same way as in raster_section_of, so that the prefix and the extra rows
    // belong to one format.
    switch (std::clamp(format, 1, 4)) {
    case image_bmp: rows.add_stemmed(s.prefix, bmp_fields); break;
    case image_tiff: rows.add_stemmed(s.prefix, tiff_fields); break;
    case image_jpeg: rows.add_stemmed(s.prefix, jpg_fields); break;
    default: break;
    }
    return rows;
}

// A namespace-scope object, so its constructor runs during static initialisation. The metafile
// rows are listed once for each of the two sections, the raster rows once for each format number.
const option_table_registration plot_conversion_tables("plot conversions", [] {
    std::vector<declared_key> keys;
    for (const char* section : metafile_sections) append_declared_keys(keys, metafile_fields, section);
    for (int format = 1; format <= 4; ++format)
        append_declared_keys(keys, raster_fields_of(format).fields(), raster_section_of(format).section);
    return keys;
});

// BMP_PIXEL_FORMAT 0 to 5: 4, 8, 15, 16, 24 and 32 bits a pixel.
constexpr int bmp_formats[] = {pf_4bit, pf_8bit, pf_15bit, pf_16bit, pf_24bit, pf_32bit};

// Builds texts such as "VSK2JPG JPG_QUALITY must be 1 to 100."; the full stop is added here, so
// the callers leave it out.
io_error bad_setting(const std::string& section, const std::string& key, const std::string& what)
{
    return {io_error_code::bad_value, section + " " + key + " " + what + "."};
}

int to_pixels(double v) { return v >= 0 && v < 2e9 ? static_cast<int>(std::nearbyint(v)) : -1; }

// Whether two paths name one file: the same text, or one existing file.
bool same_plot_file(const std::string& a, const std::string& b)
{
    // Equal text is settled first, since equivalent reports an error for a file that does not
    // exist. With the error code it does not throw for that, and an output not yet written counts
    // as a different file.
    if (a == b) return true;
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

} // namespace

raster_options read_raster_options(int format)
{
    raster_options o;
    o.format = format;
    read_options(o, raster_fields_of(format).fields(), raster_section_of(format).section);
    // Tested on the number as passed; for the other formats o.png keeps its defaults.
    if (format == image_png) o.png = read_png_save_settings();
    return o;
}

io_error plot_to_metafile(const metafile_options& o, bool enhanced)
{
    if (io_error failure = export_plot_to_metafile(o.input_file, o.output_file, enhanced, o.page_width, o.page_height))
        return failure;
    // An unregistered routine is a null pointer; the metafile is then left unopened and the
    // conversion still succeeds.
    if (o.autoview)
        if (const auto* open = find_routine(routine::open_with_shell)) (*open)(o.output_file);
    return {};
}

// The renderer is reached only with a request that passed the checks of image_request_of.
io_error plot_to_image(const raster_options& options)
{
    const io_result<plot_image_request> request = image_request_of(options);
    if (request.error) return request.error;
    return render_plot_to_image_file(request.value);
}

// Scale, exaggeration and resolution are checked before the plot file is read, because the
// divisions below need positive, finite divisors. The format's own options come last, and the
// first failure ends the function, so one error is told at a time.
io_result<plot_image_request> image_request_of(const raster_options& o)
{
    const int format = o.format;
    const raster_section& s = raster_section_of(format);
    const std::string prefix = s.prefix;
    const double scale = o.scale;
    const double exaggeration = o.exaggeration;
    const int resolution = o.resolution;
    plot_image_request r;
    r.plot_file = o.plot_file;
    r.image_file = o.image_file;
    r.kind = format;
    // Written as !(scale > 0) so that NaN, which fails every ordered comparison, is refused as
    // well; isfinite then stops infinity.
    if (!(scale > 0) || !std::isfinite(scale)) return bad_setting(s.section, prefix + "SCALE", "must be above 0");
    if (!(exaggeration > 0) || !std::isfinite(exaggeration))
        return bad_setting(s.section, prefix + "VERT_EXAG", "must be above 0");
    if (resolution < 1) return bad_setting(s.section, prefix + "RESOLUTION", "must be at least 1");

    const io_result<plot_extents_info> extents = get_plot_extents(r.plot_file);
    if (!extents) return extents.error;
    const plot_extents_info& e = extents.value;
    r.x_min = e.x_min;
    r.y_min = e.y_min;
    r.x_max = e.x_max;
    r.y_max = e.y_max;
    r.x_scale = scale;
    // Plot units to the inch upwards: with SCALE 100 and VERT_EXAG 5 an inch covers 100 units
    // across but only 20 up.
    r.y_scale = scale / exaggeration;
    r.vertical_exaggeration = exaggeration;
    r.pixels_per_inch = resolution;
    // The height follows the vertical scale for every format, so the
    // exaggerated plot is drawn whole.
    r.width_pixels = to_pixels(resolution * e.width / scale) + (format == image_png ? 1 : 0);
    // With resolution 96, scale 100, exaggeration 5 and a plot of 1000 by 50 units, the width is
    // 96 * 1000 / 100 = 960 pixels (961 for PNG) and the height 96 * 50 * 5 / 100 = 240.
    r.height_pixels = to_pixels(resolution * e.height * exaggeration / scale);
    // Also refuses the -1 that to_pixels gives for an oversized side; PNG's extra column turns
    // that into 0, which is still below 1.
    if (r.width_pixels < 1 || r.height_pixels < 1)
        return io_error(io_error_code::too_large,
                        "The picture of [" + r.plot_file + "] at " + s.section + " " + prefix + "SCALE " +
                            std::to_string(scale) + " would be " + std::to_string(r.width_pixels) + " x " +
                            std::to_string(r.height_pixels) + " pixels: saving [" + r.image_file + "].");

    switch (format) {
    case image_bmp: {
        const int item = o.bmp_pixel_format;
        // Has to stand before the lookup, since item is a direct index into bmp_formats: 4 gives
        // pf_24bit.
        if (item < 0 || item > 5) return bad_setting(s.section, "BMP_PIXEL_FORMAT", "must be 0 to 5");
        r.bmp_pixel_format = bmp_formats[item];
        break;
    }
    case image_tiff:
        r.tiff_compression_item = o.tiff_compression;
        r.tiff_format_item = o.tiff_format;
        // The limit follows the size of tiff_compression_codes, while the message spells its
        // numbers out; a change to that table needs the text changed too.
        if (r.tiff_compression_item < 0 || r.tiff_compression_item >= static_cast<int>(tiff_compression_codes.size()))
            return bad_setting(s.section, "TIFF_COMPRESSION", "must be 0 to 4");
        if (r.tiff_format_item < if_black_white || r.tiff_format_item > if_true_colour)
            return bad_setting(s.section, "TIFF_FORMAT", "must be 0 to 5");
        break;
    case image_jpeg:
        r.jpeg_quality = o.jpg_quality;
        if (r.jpeg_quality < 1 || r.jpeg_quality > 100) return bad_setting(s.section, "JPG_QUALITY", "must be 1 to 100");
        break;
    default: r.png = o.png; break;
    }
    return r;
}

io_error append_2d(const std::string& host, const std::string& parasite, const std::string& output)
{
    // The output starts as a copy of the host unless it is the host.
    if (!same_plot_file(host, output))
        if (io_error failure = copy_file(host, output)) return failure;
    // Works on the output in place, which is why the host has to be copied there first.
    if (io_error failure = append_plot_file(output, parasite)) return failure;
    if (const auto* show = find_routine(routine::show_plot_window)) (*show)(output, 0.9, 0.9, 1.0);
    return {};
}

void register_plot_conversions()
{
    namespace E = routine::e1_object;
    register_routine(E::append_2d, [](const std::string& host, const std::string& parasite, const std::string& output) {
        return e1_object().append_2d(host, parasite, output);
    });
    register_routine(E::plot_to_wmf, [](const metafile_options& o) { return plot_to_metafile(o, false); });
    register_routine(E::plot_to_emf, [](const metafile_options& o) { return plot_to_metafile(o, true); });
    // One function serves all four ids, because the format travels in raster_options::format.
    for (const auto* id : {&E::plot_to_bmp, &E::plot_to_jpg, &E::plot_to_png, &E::plot_to_tiff})
        register_routine(*id, plot_to_image);
}

} // namespace plot_conversions

// Only forwards, so the registered routine and a direct call on the object take the same path.
io_error e1_object::append_2d(const std::string& host, const std::string& parasite, const std::string& output)
{
    return plot_conversions::append_2d(host, parasite, output);
}
