#pragma once
// The state and logic of one 2D plot window, without widgets: the window
// number, the file shown, the plot and selection lists on one layer tree,
// the view (plot_view.h), the flags, the caption rule, loading, saving,
// the close query and which files the window may delete. The window in
// plotwindow/ui is a thin view over it.
//
// Files the window deletes: only a plot handed over by a command as a
// throw-away temporary (delete_file_on_close). Such a file shown under
// the "Untitled" caption (extension ".tmp") is deleted when the window
// closes; one whose name holds ".vs$" right after it is loaded. A file
// the user opened or named is never deleted.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "plotfile/plot_object_list.h"
#include "plotwindow/plot_view.h"

class QImage;
class vsk2can_object;

// The values all plot windows share (section VS2D_OPTIONS).
struct plot_window_options {
    int undo_levels = 5;
    int32_t size_drag_handle = 255;    // red
    int32_t vertex_handle = 65280;     // green
};
plot_window_options& plot_window_shared_options();
// Reads UNDO_LEVELS, SIZE_DRAG_HANDLE and VERTEX_HANDLE (a missing key
// gives the settings store's message and 0) and hands the two colours to
// the plot objects.
void read_plot_window_options();

// Format("%d.%s - %s", number, "Vistral:", file), or "... - Untitled" when
// the file has no extension or the extension ".tmp" (any case).
std::string plot_window_caption(int number, const std::string& file_name);

// Save writes the file itself only when it exists and has the extension
// ".vs6" (any case); any other file (none, a temporary, an older format)
// goes through Save As.
bool save_needs_new_name(const std::string& file_name);

// What the close query does before it may ask.
struct close_query_plan {
    bool ask = false;
    // The file's name without folder for a ".vs6" file, else "Untitled".
    std::string name_shown;
    std::string question;  // "Do you want to save the changes to [name]?"
};
close_query_plan plan_close_query(bool reminders, bool modified, const std::string& caption, bool plot_empty,
                                  const std::string& file_name);

// The file of a fresh plot that a command hands to a new window: one of
// this run's temporary files (make_temp_file_name).
bool is_handed_over_plot(const std::string& file_name);

class plot_window_model {
public:
    // Counts the program's window counter up and takes its value as the
    // window number; the plot list gets the "Default" layer (id 0).
    plot_window_model();
    ~plot_window_model();
    plot_window_model(const plot_window_model&) = delete;
    plot_window_model& operator=(const plot_window_model&) = delete;

    int number() const { return number_; }
    std::string caption() const { return plot_window_caption(number_, file_name); }

    std::string file_name;
    // The file is a throw-away plot handed over by a command (see above).
    bool delete_file_on_close = false;
    bool modified = false;
    bool drawn = false;
    bool activated = false;
    bool busy = false;
    bool copied = false;
    uint8_t mode = 3;  // Edit
    uint8_t kind = 0;
    std::string data_file_name = "*.txt";
    std::vector<std::string> undo_files;  // newest first

    plot_layer_tree layers;
    TVskList plot{true};
    TVskList selection{false};
    TVSBase* focused = nullptr;
    plot_view view;

    // The extents the plot list holds (from the file's extents record);
    // a list that has none gives the list's first extents, 0 to 100.
    view_extents plot_extents() const;
    // The objects' own bounds.
    view_extents object_extents();

    // Reads the file into the plot list (not appending). A failure leaves
    // the new file name and is given back. Then, unless keep_file, a
    // handed-over ".vs$" file is deleted and the name emptied; modified is
    // cleared and the undo files deleted. The caller fits and redraws.
    io_error load_plot(const std::string& file, bool keep_file);
    // Writes the plot list; a failure is given back and nothing changes.
    io_error save_to(const std::string& file);
    // Deletes every undo file.
    void clear_undo();
    // The window's file, when it is a handed-over temporary and the rule
    // applies: upper-cased name holding ".TMP" (close query) or the
    // caption holding "untitled" (close).
    void delete_temporary_after_query();
    void delete_temporary_at_close();

    // The view commands, for an image of width by height pixels.
    void view_from_extents();
    void best_fit(bool keep_view, int32_t width, int32_t height, int ppi);
    void stretch(int32_t width, int32_t height, int ppi);
    // Best Fit, Stretch and Zoom Out (the whole plot, fitted as last chosen).
    void best_fit_command(int32_t width, int32_t height, int ppi);
    void stretch_command(int32_t width, int32_t height, int ppi);
    void zoom_out_command(int32_t width, int32_t height, int ppi);
    // The exaggeration dialog's value, then Best Fit keeping the view.
    void set_exaggeration(double ve, int32_t width, int32_t height, int ppi);
    // The image shows the plot: filled white, every object of a visible
    // layer drawn through the canvas renderer, then the selection's
    // handles. An empty plot only clears the image. The exaggeration
    // becomes the ratio of the two scales.
    void redraw(QImage& image, int ppi, bool vertex_handles);
    // The window's renderer with the scales of the last redraw (null when
    // the libraries cannot be read); the editor's moves and rubber shapes
    // use its mapping and overlay.
    vsk2can_object* renderer();

private:
    int number_ = 0;
    std::unique_ptr<vsk2can_object> renderer_;
    bool renderer_tried_ = false;
};

// Open: the open dialog, the signature check, the conversion of an older
// file. choose_file shows the open dialog (false: cancelled);
// choose_converted_name the save dialog for a converted copy. Gives the
// current-format file to load, or "" when nothing is to be loaded. The
// older file itself is never changed.
struct open_plot_dialogs {
    std::function<bool(std::string& chosen)> choose_file;
    std::function<bool(std::string& chosen)> choose_converted_name;
};
std::string choose_plot_to_open(const open_plot_dialogs& dialogs);

// The close query with its answers: true when the window may close.
// choose_save_name shows the save dialog with the initial name (false:
// cancelled, and the window stays).
bool run_close_query(plot_window_model& model, const std::function<bool(std::string& chosen)>& choose_save_name);
