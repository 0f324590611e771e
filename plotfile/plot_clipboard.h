#pragma once
// Plot objects on the clipboard: a complete 2D plot file image under the
// program's private clipboard format. The plot window writes the image
// of the copied objects and reads it back on paste; the plot-file reader
// then checks it like any plot file.
#include <optional>
#include <string>

class file_object;

// The clipboard format of the plot-object images.
inline constexpr const char* plot_objects_clipboard_format = "application/x-cf-vsk-objects";

// True when the clipboard offers plot objects.
bool clipboard_has_plot_objects();
// Puts the whole image of the stream (whatever its position) on the
// clipboard under the private format; false for no stream or when the
// clipboard cannot take it (it then keeps what it held).
bool put_plot_objects_on_clipboard(const file_object* stream);
// The image on the clipboard, all of it; nothing when the clipboard
// holds no plot objects.
std::optional<std::string> get_plot_objects_from_clipboard();
