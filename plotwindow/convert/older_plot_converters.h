#pragma once
// Converters of the plot files of earlier program versions into the
// current plot file: "OV32" (single-precision coordinates), "OV32D" (a
// pen-and-path stream) and "OV32E" (the current record kinds in an older
// byte layout, line types of 12 bytes). They are the only readers of
// these formats; the plot window converts such a file when it opens it,
// and UPDATE_VS2D converts one into another file.
//
// The source is never changed. Every read is checked against the record's
// payload and the file's size: a record or blob that runs past the end,
// or a blob size that is no whole number of elements, ends the conversion
// with an error naming the file and the record's offset, and nothing is
// written under the destination name (an older destination file stays as
// it was).
#include <string>

#include "core/io_error.h"

class run_context;

enum class plot_file_signature { none, ov32, ov32d, ov32e, current };

// The format named by the file's signature ("OV32F" is the current one);
// none for a file that is no plot file or cannot be read.
plot_file_signature plot_file_signature_of(const std::string& file_name);

// Each tells its steps and the records it passes over through the
// context's status line, and its progress; the OV32D and OV32E converters
// stop when the context is cancelled, keeping what was converted.
io_error convert_ov32_plot(const std::string& source, const std::string& destination, run_context& context);
io_error convert_ov32d_plot(const std::string& source, const std::string& destination, run_context& context);
io_error convert_ov32e_plot(const std::string& source, const std::string& destination, run_context& context);

// The converter of the source's format; a plot already in the current
// format or anything else is an error naming the file.
io_error update_plot_file(const std::string& source, const std::string& destination, run_context& context);
