// The contour table: regular levels or the levels of a contour-line table
// file, written to and read from the temporary file of 280-byte records.
#include "gridtools/contour_table.h"

#include <cmath>
#include <cstring>

#include "core/number_text.h"
#include "core/run_context.h"
#include "core/settings_store.h"
#include "platform/safe_file_write.h"
#include "platform/text_encoding.h"
#include "core/table_numbers.h"

void contour_level_record::set_line_type(const TLineTypeRec& type)
{
    line_colour = type.colour;
    line_style = type.style;
    line_width = type.width;
}

namespace {

// The level as the "%.<decimals>n" format shows it: grouped digits and
// exactly that many decimals.
std::string fixed_label_text(int32_t decimals, double value)
{
    std::string text = format_real(decimals, value);
    if (decimals <= 0) return text;
    const std::string& point = current_locale_separators().decimal;
    const std::size_t at = text.rfind(point);
    if (at == std::string::npos) return text;
    const std::size_t shown = text.size() - at - point.size();
    if (shown < std::size_t(decimals)) text.append(std::size_t(decimals) - shown, '0');
    return text;
}

bool positive_number(double v) { return std::isfinite(v) && v > 0; }

std::string interval_text(double v) { return std::isnan(v) ? std::string("not a number") : format_real(6, v); }

io_error refuse_intervals(const contour_table_options& o)
{
    std::string text = "The contour levels cannot be generated: ";
    const bool bad_contour = !positive_number(o.contour_interval);
    if (bad_contour) text += "the contour interval (CONTOURS CONTOUR_INTERVAL) is " + interval_text(o.contour_interval);
    if (o.include_labels && !positive_number(o.labelling_interval)) {
        if (bad_contour) text += " and ";
        text += "the labelling interval (CONTOURS LABELING_INTERVAL) is " + interval_text(o.labelling_interval);
    }
    text += "; an interval must be a number above zero.";
    return {io_error_code::bad_value, text};
}

} // namespace

std::vector<contour_level_record> parse_contour_line_table(std::string_view bytes)
{
    std::vector<contour_level_record> levels;
    for (const std::string& line : split_lines(bytes)) {
        std::string rest = decode_file_text(line), level_text, type_text, label;
        take_tab_token(rest, level_text);
        if (level_text.empty()) continue;
        take_tab_token(rest, type_text);
        take_tab_token(rest, label);
        contour_level_record r;
        // The file form whatever the locale, or an older typed number that
        // reads one way only; anything else is no level.
        double level = undefined_value;
        r.level = read_table_number_field(level_text, level) == table_number_field::number ? level : undefined_value;
        TLineTypeRec type;
        parse_line_type(type_text, type);
        r.set_line_type(type);
        r.label.set(label);
        r.labelled = r.label.length > 0 ? 1 : 0;
        levels.push_back(r);
    }
    return levels;
}

io_result<std::vector<contour_level_record>> regular_contour_levels(const contour_table_options& o, double zmax,
                                                                    double zmin)
{
    const double ci = o.contour_interval;
    const double li = o.labelling_interval;
    if (!positive_number(ci) || (o.include_labels && !positive_number(li))) return refuse_intervals(o);
    std::vector<contour_level_record> levels;
    // A grid without a single defined node has no range and no levels.
    if (!(zmax >= zmin) || !std::isfinite(zmin) || !std::isfinite(zmax)) return levels;
    if ((zmax - zmin) / ci > double(max_regular_levels))
        return io_error{io_error_code::bad_value,
                        "The contour interval (CONTOURS CONTOUR_INTERVAL) " + format_real(6, ci) +
                            " gives more than " + int_to_text_grouped(max_regular_levels) +
                            " contour levels between " + format_real(6, zmin) + " and " + format_real(6, zmax) +
                            "; choose a larger interval."};

    // The first level: stepped from the interval down to zmin, or up past
    // it and back once. Far from zero the steps are first taken in one
    // multiplication, so that the loops below only finish the approach.
    double level = ci;
    if (level > zmin) {
        const double k = std::floor((ci - zmin) / ci) - 1;
        if (k > 1) level = ci - k * ci;
        while (level > zmin) level -= ci;
    } else {
        const double k = std::floor((zmin - ci) / ci) - 1;
        if (k > 1) level = ci + k * ci;
        while (level < zmin) level += ci;
        level -= ci;
    }

    // The label levels run from the first at or above zmin; they and the
    // levels both ascend, so one running label level serves every level.
    double label_level = 0;
    if (o.include_labels) {
        label_level = std::trunc(level / li) * li;
        const double k = std::floor((label_level - zmin) / li) - 1;
        if (k > 1) label_level -= k * li;
        while (label_level > zmin) label_level -= li;
        const double up = std::floor((zmin - label_level) / li) - 1;
        if (up > 1) label_level += up * li;
        while (label_level < zmin) label_level += li;
    }
    bool first_label = true;

    for (; level <= zmax; level += ci) {
        bool labelled = false;
        if (o.include_labels) {
            // Pass the label levels that lie below this level.
            while (level - label_level >= 1e-6 && label_level + li <= zmax) {
                label_level += li;
                first_label = false;
            }
            labelled = std::fabs(label_level - level) < 1e-6 && (first_label || label_level <= zmax);
        }
        contour_level_record r;
        r.level = level;
        r.labelled = labelled ? 1 : 0;
        r.set_line_type(labelled ? o.labelled_type : o.unlabelled_type);
        r.label.set(o.automatic_decimals ? format_real(o.label_decimals, level)
                                         : fixed_label_text(o.label_decimals, level));
        levels.push_back(r);
    }
    return levels;
}

io_error build_contour_table(const contour_table_options& options, const std::string& output_file, double zmax,
                             double zmin, run_context& context)
{
    contour_table_options o = options;
    if (o.automatic_decimals) o.label_decimals = decimals_for_range(zmax, zmin);

    std::vector<contour_level_record> levels;
    if (o.regular) {
        context.status("Generating regularly-spaced contour lookup table...");
        auto made = regular_contour_levels(o, zmax, zmin);
        if (!made) return made.error;
        levels = std::move(made.value);
    } else {
        context.status("Loading contour table from " + o.table_file + " ...");
        // A folder is no table either.
        std::string bytes;
        bool opened = false;
        if (!read_whole_file(o.table_file, bytes, opened))
            return {opened ? io_error_code::cannot_read : io_error_code::not_found,
                    std::string(opened ? "Cannot read" : "Cannot open") + " the contour-line table file " +
                        o.table_file + "."};
        levels = parse_contour_line_table(bytes);
    }

    if (!write_file_safely(output_file, std::string_view(reinterpret_cast<const char*>(levels.data()),
                                                          levels.size() * contour_record_bytes))
             .empty())
        return {io_error_code::cannot_write, "Cannot write the contour table " + output_file + "."};
    context.status("Done generating contour table.");
    return {};
}

io_result<std::vector<contour_level_record>> read_contour_table_file(const std::string& file_name)
{
    std::string bytes;
    bool opened = false;
    if (!read_whole_file(file_name, bytes, opened))
        return io_error{opened ? io_error_code::cannot_read : io_error_code::not_found,
                        std::string(opened ? "Cannot read" : "Cannot open") + " the contour table " + file_name + "."};
    if (bytes.size() % contour_record_bytes != 0)
        return io_error{io_error_code::bad_format, "The contour table " + file_name + " is not a whole number of " +
                                                       std::to_string(contour_record_bytes) + "-byte records."};
    std::vector<contour_level_record> levels(bytes.size() / contour_record_bytes);
    if (!levels.empty()) std::memcpy(static_cast<void*>(levels.data()), bytes.data(), bytes.size());
    return levels;
}
