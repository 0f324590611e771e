#pragma once
// The plot-file reader: turns the records of a 2D plot file into the
// editable objects of a TVskList, its layer records into the list's
// layers and its extents record into the list's extents. It reads with
// the same checks as every plot-file reader (plot_format.h): a record or
// blob that runs past the end of the file stops the reading with a
// message naming the file and the offset; the objects read before it
// stay in the list.
#include <string>

#include "core/io_error.h"
#include "plotfile/plot_writer.h"

class TVskList;
class TVSBase;
struct plot_record_view;

class TVskReader : public g_primal_object {
public:
    TVskReader(const std::string& pattern_file, const std::string& symbol_file);

    // Reads the file named by file_name into Target. Gives back the damage
    // that stopped it (the objects before it stay read); empty when it read
    // to the end or was aborted. The caller shows it.
    io_error Read();

    TVskList* Target = nullptr;

private:
    void handle(const plot_record_view& record);
    void build(TVSBase* object, const plot_record_view& record);
};
