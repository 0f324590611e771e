/*
 * Turns raw survey logs into rows of X, Y and Z on the grid. The run first gathers the soundings
 * of one raw file, or of each file named in a table, into a single store, then thins repeated
 * positions, shifts the records along the track and writes them out. The steps hand the same store
 * on and their order matters: the shift takes its direction from the next record, so repeats go
 * first, and spikes are judged last, while writing. The grid is not written before all reading has
 * succeeded, so a read error returns with no points saved.
 */
#include "datasheet/hypack_import.h"

#include <cmath>
#include <filesystem>

#include "core/geometry.h"
#include "core/global_obj.h"
#include "core/number_text.h"
#include "core/datasheet_grid.h"
#include "datasheet/import_rules.h"

namespace {

// Columns first..last (from 1, inclusive) of the line, trimmed.
std::string_view hypack_columns(std::string_view line, std::size_t first, std::size_t last)
{
    // Without this test substr would throw for a line ending well before the field. A line that
    // ends inside the field is just cut: with 20 characters, columns 17 to 26 give the last 4.
    if (line.size() < first) return {};
    std::string_view text = line.substr(first - 1, last - first + 1);
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

// A name of the file table resolved in the project folder; empty when it
// leads out of the folder, also through a link: the check is made on the
// path with every link resolved.
std::string hypack_inside_project(const std::string& folder, const std::string& name)
{
    namespace fs = std::filesystem;
    // Normalizing first folds inner steps, so "a/../b" becomes "b" and a name that climbs out
    // shows it by a leading "..". The empty test must stand before begin() is dereferenced.
    const fs::path relative = fs::path(name).lexically_normal();
    if (relative.is_absolute() || relative.empty() || *relative.begin() == "..") return {};
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) return {};
    // weakly_canonical accepts a path whose end does not exist, so a missing file still gets a
    // path here and is reported by hypack_read_raw_file instead.
    const fs::path resolved = fs::weakly_canonical(fs::path(folder) / relative, ec);
    if (ec) return {};
    const fs::path inside = resolved.lexically_relative(root);
    // An empty result means no relative path exists between the two, and "." is the project folder
    // itself, which is no file.
    if (inside.empty() || *inside.begin() == ".." || inside == ".") return {};
    return resolved.string();
}

} // namespace

io_error hypack_read_raw_file(const std::string& file, std::vector<hypack_point>& store, run_context& context)
{
    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(file, ec)) {
        context.inform("Sorry ... " + file + " does not exist.");
        // The empty io_error counts as success, so a table run goes on with its next file.
        return {};
    }
    context.status("Importing data from " + file + " ...");
    io_result<std::vector<std::string>> read = read_import_lines(file);
    if (!read) return read.error;
    // Kept per file: soundings ahead of a file's first position are dropped and never take the
    // last position of the file before.
    bool position_known = false;
    double x = 0, y = 0;
    for (const std::string& line : read.value) {
        if (line.find("POS ") != std::string::npos) {
            const std::string_view xt = hypack_columns(line, 17, 26);
            if (xt.empty()) continue;
            x = import_file_real(xt);
            const std::string_view yt = hypack_columns(line, 28, 38);
            if (yt.empty()) continue;
            y = import_file_real(yt);
            position_known = true;
        }
        if (line.find("EC1") != std::string::npos) {
            const std::string_view zt = hypack_columns(line, 17, 24);
            if (zt.empty() || !position_known) continue;
            // Soundings logged between two positions all get the same x and y; these are the runs
            // that hypack_remove_duplicates thins.
            store.push_back({x, y, import_file_real(zt)});
        }
    }
    return {};
}

int hypack_remove_duplicates(std::vector<hypack_point>& store)
{
    std::vector<hypack_point> kept;
    kept.reserve(store.size());
    for (std::size_t i = 0; i < store.size(); ++i) {
        const bool last = i + 1 == store.size();
        // The comparison is with the next record of the store, not with the last one kept, so a
        // run of repeats leaves its last record: depths 5, 6 and 7 on one position leave 7. The
        // last record has no successor and stays.
        if (!last && distance_2d(store[i].x, store[i].y, store[i + 1].x, store[i + 1].y) <= 1e-7) continue;
        kept.push_back(store[i]);
    }
    const int removed = static_cast<int>(store.size() - kept.size());
    store.swap(kept);
    return removed;
}

void hypack_apply_layback(std::vector<hypack_point>& store, double layback)
{
    if (store.size() < 2) return;
    const double distance = std::fabs(layback);
    for (std::size_t i = 0; i + 1 < store.size(); ++i) {
        // The next record has not moved yet, so the direction is that of
        // the positions as logged.
        double azimuth = azimuth_from_deltas(store[i + 1].x - store[i].x, store[i + 1].y - store[i].y);
        // The sign only chooses the direction: a layback of -5 moves the record 5 units along the
        // azimuth turned by 180 degrees.
        if (layback < 0) azimuth += 180.0;
        point_at_azimuth(store[i].x, store[i].y, store[i].x, store[i].y, azimuth, distance);
    }
}

int hypack_save_points(datasheet_grid& grid, const std::vector<hypack_point>& store, bool remove_anomalies,
                       double threshold, run_context& context)
{
    context.status("Saving points ...");
    set_import_titles(grid, 1, {"X", "Y", "Z"});
    int row = 0, spikes = 0;
    // The row number advances only for records written, so skipped spikes leave no gaps in the
    // grid.
    auto write = [&](const hypack_point& p) {
        ++row;
        ensure_import_row(grid, row);
        set_import_real(grid, 1, row, p.x, 0);
        set_import_real(grid, 2, row, p.y, 0);
        set_import_real(grid, 3, row, p.z, 0);
    };
    if (!remove_anomalies) {
        for (const hypack_point& p : store) write(p);
        return 0;
    }
    // Written as a + 1 < size because size() - 1 would wrap round on an empty store.
    for (std::size_t a = 1; a + 1 < store.size(); ++a) {
        const double before = store[a - 1].z;
        // Depths 10, 15, 10 with a threshold of 2 give |5 - 0| = 5, so the middle record is
        // skipped. Neighbours come from the store, so a skipped record still serves as the
        // neighbour of the next one.
        if (std::fabs(std::fabs(before - store[a].z) - std::fabs(before - store[a + 1].z)) >= threshold) {
            ++spikes;
            continue;
        }
        write(store[a]);
    }
    return spikes;
}

io_error run_hypack_import(const hypack_options& o, datasheet_grid& grid, run_context& context)
{
    // Each raw file shows its own status line.
    import_busy_scope busy(context, "");
    std::vector<hypack_point> store;
    if (o.multifile) {
        io_result<std::vector<std::string>> table = read_import_lines(o.file_table);
        if (!table) return table.error;
        const std::string folder = project_folder();
        for (std::size_t i = 0; i < table.value.size(); ++i) {
            std::string name = table.value[i];
            trim_text(name);
            if (name.empty()) continue;
            const std::string path = hypack_inside_project(folder, name);
            if (path.empty()) {
                // The index counts blank lines too, so i + 1 is the line's true number in the
                // table.
                context.error("Error: " + import_place(o.file_table, static_cast<int64_t>(i) + 1) + ": \"" + name +
                              "\" is not a file of the project folder; it is skipped.");
                continue;
            }
            if (const io_error e = hypack_read_raw_file(path, store, context)) return e;
        }
    } else if (const io_error e = hypack_read_raw_file(o.input_file, store, context)) {
        return e;
    }
    if (o.remove_duplicates) {
        context.status("Removing duplicates ...");
        const int removed = hypack_remove_duplicates(store);
        context.inform(int_to_text_grouped(removed) + " duplicate points removed.");
    }
    // A layback within 1e-6 of zero counts as none.
    if (std::fabs(o.layback) > 1e-6) {
        context.status("Applying layback ...");
        hypack_apply_layback(store, o.layback);
    }
    const int spikes = hypack_save_points(grid, store, o.remove_anomalies, o.threshold, context);
    if (o.remove_anomalies) context.inform(int_to_text_grouped(spikes) + " single-point anomalies removed.");
    // Reached only when every step succeeded; the error returns above leave Tag as it was.
    grid.Tag = 1;
    return {};
}
