/*
 * Checks that the six land-grid record files can be opened: the constructor settles the folder,
 * open_files takes a handle on each in table order, and the destructor releases them when
 * run_jeff_grid returns.
 */
#include "hydrosurvey/land_grid_files.h"

#include "core/run_context.h"
#include "core/startup.h"

const std::array<jeff_object::record_file, 6> jeff_object::files = {{
    {"quenmark_land_grid.01", 9},
    {"quenmark_land_grid.02", 10},
    {"quenmark_land_grid.03", 10},
    {"quenmark_land_grid.04", 11},
    {"quenmark_land_grid.05", 4},
    {"quenmark_land_grid.06", 16},
}};

jeff_object::jeff_object(std::string folder) : folder_(folder.empty() ? home_folder() : std::move(folder))
{
    // path() joins folder and name with nothing between them, so the slash has to be here; an
    // empty folder stays empty and leaves bare names.
    if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

io_error jeff_object::open_files()
{
    for (size_t k = 0; k < files.size(); ++k) {
        handles_[k].reset(std::fopen(path(k).c_str(), "rb"));
        if (!handles_[k]) {
            close_files();
            return {io_error_code::cannot_open, "Unable to open the land-grid record file \"" + path(k) + "\" (" +
                                                    std::to_string(files[k].record_size) + "-byte records)."};
        }
    }
    return {};
}

void jeff_object::close_files()
{
    for (auto& h : handles_) h.reset();
}

void run_jeff_grid()
{
    jeff_object files;
    program_run_context().error(files.open_files());
}
