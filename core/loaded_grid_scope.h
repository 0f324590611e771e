#pragma once
// One read of a grid file for a command that loads it in several steps
// (the z range, then each map layer): while a scope of the file lives,
// the first grid_object::load_from_file of that file keeps a copy of the
// grid, and every later load of it takes a copy of that one instead of
// reading the file again. grid_object::save_to_file of the file drops the
// copy, so a grid written in the scope is read anew. Scopes nest; they
// belong to the thread that loads the grids.
#include <memory>
#include <string>

class grid_object;

class loaded_grid_scope {
public:
    explicit loaded_grid_scope(std::string file_name);
    ~loaded_grid_scope();
    loaded_grid_scope(const loaded_grid_scope&) = delete;
    loaded_grid_scope& operator=(const loaded_grid_scope&) = delete;

    // The copy held for file_name, or null.
    static const grid_object* held(const std::string& file_name);
    // Keeps a copy of grid as the one of file_name when a scope of that
    // file holds none.
    static void keep(const std::string& file_name, const grid_object& grid);
    // Drops the copies held for file_name.
    static void forget(const std::string& file_name);

private:
    std::string file_name_;
    std::unique_ptr<grid_object> grid_;
    loaded_grid_scope* outer_;
};
