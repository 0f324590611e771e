#pragma once
// The six fixed-record land-grid files of the Experimental menu's
// "JeffGrid" item: opened for reading with their record sizes and closed
// again; nothing is read from them. They lie in the home folder, beside
// OV_EXPERIMENTAL.txt.
#include <array>
#include <cstdio>
#include <memory>
#include <string>

#include "core/io_error.h"

class jeff_object {
public:
    struct record_file {
        const char* name;
        int record_size;
    };
    static const std::array<record_file, 6> files;

    // Binds the six names under the folder (the home folder by default).
    explicit jeff_object(std::string folder = {});
    ~jeff_object() { close_files(); }
    jeff_object(const jeff_object&) = delete;
    jeff_object& operator=(const jeff_object&) = delete;

    // Opens the files in order; a file that does not open is named in the
    // error and the ones opened before it are closed again.
    io_error open_files();
    void close_files();
    bool is_open(size_t index) const { return handles_[index] != nullptr; }
    std::string path(size_t index) const { return folder_ + files[index].name; }

private:
    struct closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::string folder_;
    std::array<std::unique_ptr<std::FILE, closer>, 6> handles_;
};

// The menu handler: opens the six files and closes them; a file that does
// not open is shown through the program's run context.
void run_jeff_grid();
