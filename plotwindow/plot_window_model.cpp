/*
 * Runs one plot window without its widgets: it loads and saves the plot, fits and draws it, and
 * settles what happens when a file is opened or the window is closed. A load fills the plot list
 * and sets the view's world window; a fitting call then has to set the scales before redraw paints
 * with them. The drawn flag is cleared by a load and by the view commands and set again by redraw.
 * Deleting a temporary plot depends on delete_file_on_close together with the file name, so the
 * order in which those two change matters.
 */
#include "plotwindow/plot_window_model.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/error_object.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/number_text.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "core/status.h"
#include "plotfile/plot_canvas.h"
#include "plotfile/plot_format.h"
#include "plotwindow/convert/older_plot_converters.h"

namespace fs = std::filesystem;

namespace {

std::string extension_upper(const std::string& file_name)
{
    return upper_case(fs::path(file_name).extension().string());
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool plot_file_exists(const std::string& file)
{
    std::error_code ec;
    return !file.empty() && fs::is_regular_file(file, ec);
}

// GENERAL/REMINDERS; a settings file without the key asks, so that no
// edit is lost for want of a setting.
bool reminders_on()
{
    if (!settings_store || !settings_store->value_exists("GENERAL", "REMINDERS")) return true;
    return read_setting_boolean("GENERAL", "REMINDERS");
}

} // namespace

plot_window_options& plot_window_shared_options()
{
    static plot_window_options options;
    return options;
}

void read_plot_window_options()
{
    plot_window_options& o = plot_window_shared_options();
    o.undo_levels = read_setting_integer("VS2D_OPTIONS", "UNDO_LEVELS");
    o.size_drag_handle = read_setting_integer("VS2D_OPTIONS", "SIZE_DRAG_HANDLE");
    o.vertex_handle = read_setting_integer("VS2D_OPTIONS", "VERTEX_HANDLE");
    size_drag_handle_colour = o.size_drag_handle;
    vertex_handle_colour = o.vertex_handle;
}

// For number 3, "a.vs6" gives "3.Vistral: - a.vs6" and "a.tmp" gives "3.Vistral: - Untitled". The
// close query and delete_temporary_at_close search the caption for "untitled", so the wording
// matters beyond display.
std::string plot_window_caption(int number, const std::string& file_name)
{
    const std::string e = extension_upper(file_name);
    const std::string prefix = std::to_string(number) + ".Vistral: - ";
    if (!e.empty() && e != ".TMP") return prefix + file_name;
    return prefix + "Untitled";
}

bool save_needs_new_name(const std::string& file_name)
{
    return !(plot_file_exists(file_name) && extension_upper(file_name) == ".VS6");
}

close_query_plan plan_close_query(bool reminders, bool modified, const std::string& caption, bool plot_empty,
                                  const std::string& file_name)
{
    close_query_plan plan;
    if (!reminders) return plan;
    // An untitled plot that holds objects is asked about even when unmodified, since it has no
    // named file to be reopened from.
    plan.ask = modified || (contains(lower_case(caption), "untitled") && !plot_empty);
    if (!plan.ask) return plan;
    // "Untitled" is also a signal: run_close_query then opens the save dialog with an empty name.
    plan.name_shown = !file_name.empty() && extension_upper(file_name) == ".VS6"
                          ? fs::path(file_name).filename().string()
                          : std::string("Untitled");
    plan.question = "Do you want to save the changes to [" + plan.name_shown + "]?";
    return plan;
}

bool is_handed_over_plot(const std::string& file_name)
{
    if (file_name.empty()) return false;
    const std::vector<std::string>& made = temp_files_made();
    // The match is exact, so another spelling of the same path does not count.
    return std::find(made.begin(), made.end(), file_name) != made.end();
}

// ---- The window's state ----

plot_window_model::plot_window_model()
{
    number_ = ++plot_window_counter;
    // Both lists point at the member layers, which is declared before them and therefore outlives
    // them on destruction.
    plot.LayerTree = &layers;
    selection.LayerTree = &layers;
    plot.AddLayer(0, "Default", true, true);
    view_from_extents();
}

plot_window_model::~plot_window_model() { clear_undo(); }

view_extents plot_window_model::plot_extents() const
{
    if (plot.XMax < plot.XMin || plot.YMax < plot.YMin) return {0, 100, 0, 100};
    return {plot.XMin, plot.XMax, plot.YMin, plot.YMax};
}

view_extents plot_window_model::object_extents()
{
    view_extents e;
    // The call takes both minimums first and then both maximums, unlike the field order of
    // view_extents.
    plot.ComputeExtents(e.x_min, e.y_min, e.x_max, e.y_max);
    if (e.x_max < e.x_min || e.y_max < e.y_min) return plot_extents();
    return e;
}

io_error plot_window_model::load_plot(const std::string& file, bool keep_file)
{
    mode = 3;
    // The selection and focused can refer to objects of the old plot, so they are dropped before
    // the load replaces it.
    selection.Clear();
    focused = nullptr;
    file_name = file;
    // On failure the view, modified and the undo files keep their old state, although file_name is
    // already the new one.
    if (io_error failure = plot.LoadFromFile(file, false)) return failure;
    view_from_extents();
    view.keep_aspect = true;
    drawn = false;
    // The plot is in memory by now, so its file can go. The emptied name makes the caption
    // "Untitled" and sends Save through Save As, and clearing the flag keeps later deletions away
    // from the next name.
    if (!keep_file && delete_file_on_close && contains(lower_case(file), ".vs$")) {
        delete_file(file);
        file_name.clear();
        delete_file_on_close = false;
    }
    modified = false;
    clear_undo();
    return {};
}

io_error plot_window_model::save_to(const std::string& file)
{
    std::string failure;
    if (!plot.SaveToFile(file, &failure))
        return {io_error_code::cannot_write, "Unable to save [" + file + "]. " + failure};
    return {};
}

void plot_window_model::clear_undo()
{
    for (const std::string& f : undo_files) delete_file(f);
    undo_files.clear();
}

void plot_window_model::delete_temporary_after_query()
{
    if (delete_file_on_close && contains(upper_case(file_name), ".TMP")) {
        delete_file(file_name);
        delete_file_on_close = false;
    }
}

void plot_window_model::delete_temporary_at_close()
{
    // A window without a file also has the "Untitled" caption, hence the test for an empty name.
    if (delete_file_on_close && contains(lower_case(caption()), "untitled") && !file_name.empty()) {
        delete_file(file_name);
        delete_file_on_close = false;
    }
}

// ---- The view ----

void plot_window_model::view_from_extents() { view.from_extents(plot_extents()); }

void plot_window_model::best_fit(bool keep_view, int32_t width, int32_t height, int ppi)
{
    plot.Scale = view.exaggeration;
    // The bounds are handed over as a function because they are computed just when the
    // exaggeration exceeds 1 and the view is not kept.
    view.best_fit(keep_view, width, height, ppi, [this] { return object_extents(); });
}

void plot_window_model::stretch(int32_t width, int32_t height, int ppi) { view.stretch(width, height, ppi); }

void plot_window_model::best_fit_command(int32_t width, int32_t height, int ppi)
{
    view_from_extents();
    best_fit(false, width, height, ppi);
    drawn = false;
}

void plot_window_model::stretch_command(int32_t width, int32_t height, int ppi)
{
    // view.stretch leaves this flag alone, as best_fit calls it too, so it is cleared here;
    // otherwise Zoom Out would go back to fitting.
    view.keep_aspect = false;
    view_from_extents();
    stretch(width, height, ppi);
    drawn = false;
}

void plot_window_model::zoom_out_command(int32_t width, int32_t height, int ppi)
{
    view_from_extents();
    if (view.keep_aspect) best_fit(false, width, height, ppi);
    else stretch(width, height, ppi);
    drawn = false;
}

void plot_window_model::set_exaggeration(double ve, int32_t width, int32_t height, int ppi)
{
    // best_fit divides by the exaggeration, so zero, negative and NaN values become 1.0.
    view.exaggeration = ve > 0 ? ve : 1.0;
    best_fit(false, width, height, ppi);
    drawn = false;
}

vsk2can_object* plot_window_model::renderer()
{
    // A failed attempt is remembered, so the message is not repeated at each redraw; callers get
    // null from then on.
    if (!renderer_ && !renderer_tried_) {
        renderer_tried_ = true;
        try {
            renderer_ = std::make_unique<vsk2can_object>(read_setting_string("TABLES", "PATTERN_TABLE"),
                                                         read_setting_string("TABLES", "SYMBOL_TABLE"));
        } catch (const std::exception& e) {
            status_message(e.what());
        }
    }
    return renderer_.get();
}

void plot_window_model::redraw(QImage& image, int ppi, bool vertex_handles)
{
    image.fill(Qt::white);
    if (plot.Count() == 0) return;
    // The ratio replaces the stored exaggeration: scales of 20 and 10 give 2. A Best Fit after a
    // stretched view was drawn therefore keeps the stretched proportions.
    view.exaggeration = view.scale_ratio();
    vsk2can_object* r = renderer();
    if (!r) return;
    const int w = image.width(), h = image.height();
    QPainter painter(&image);
    painter.setFont(QFont("Times New Roman"));
    r->set_canvas(&painter);
    r->file_name = file_name;
    r->horizontal_scale = view.horizontal_scale;
    r->vertical_scale = view.vertical_scale;
    r->pixels_per_inch = ppi;
    r->vertical_pixels_per_inch = 0;
    // After a fit the image can cover more than the world window, so the drawn range comes from
    // the pixels: 960 at 96 ppi and 2 units per inch cover 20 units.
    view.visible_width = w * view.horizontal_scale / ppi;
    view.visible_height = h * view.vertical_scale / ppi;
    r->plot_min_x = view.x_min;
    r->plot_min_y = view.y_min;
    r->extents.x_min = view.x_min;
    r->extents.x_max = view.x_min + view.visible_width;
    r->extents.y_min = view.y_min;
    r->extents.y_max = view.y_min + view.visible_height;
    r->text_height_by_x_scale = !((view.y_max - view.y_min) > (view.x_max - view.x_min));
    r->keep_extents = true;
    r->vertical_exaggeration = view.exaggeration;
    r->clip_rect = {0, 0, w, h};
    r->device_height = h;
    r->reset_canvas_state();
    init_handle_half_size(ppi);
    plot.Draw(*r);
    view.update_tolerance(ppi);
    selection.DrawHandles(*r, vertex_handles);
    // The painter is local, so the renderer, which lives on, must let go of its address before
    // this function ends.
    r->set_canvas(nullptr);
    drawn = true;
}

// ---- Open ----

std::string choose_plot_to_open(const open_plot_dialogs& dialogs)
{
    std::string chosen;
    for (;;) {
        chosen.clear();
        if (!dialogs.choose_file || !dialogs.choose_file(chosen)) return "";
        // Goes round again after a conversion, so the converted copy has to show the current
        // signature before it is returned. Breaking out brings back the open dialog.
        for (;;) {
            std::string signature;
            try {
                // A file whose signature cannot be read is handled like an unrecognized one.
                signature = read_plot_signature(chosen);
            } catch (const std::exception&) {
                signature = std::string(plot_signature_none);
            }
            if (signature == plot_signature_current) return chosen;
            if (signature == plot_signature_none) {
                message_box(dialog_kind::error, chosen + " is not a recognized Vistral file.");
                break;  // the open dialog again
            }
            const bool single = signature == plot_signature_old;
            const std::string question =
                chosen +
                (single ? " is an old Vistral 32-bit, single-precision file."
                        : "\r\n\r\nThis file needs to be updated to the current format.") +
                "\r\n\r\nDo you want to convert?";
            if (message_dialog(dialog_kind::warning, question, dialog_button::yes | dialog_button::no,
                               dialog_result::no) != dialog_result::yes)
                return "";
            std::string target;
            if (!dialogs.choose_converted_name || !dialogs.choose_converted_name(target) || target.empty())
                return "";
            // Converting into a temporary first means the target is written to only after the
            // conversion has succeeded.
            const std::string temp = make_temp_file_name("~vs6");
            run_context& context = program_run_context();
            io_error failure = single                          ? convert_ov32_plot(chosen, temp, context)
                               : signature == plot_signature_d ? convert_ov32d_plot(chosen, temp, context)
                                                               : convert_ov32e_plot(chosen, temp, context);
            if (!failure) status_done();
            if (!failure) failure = copy_file(temp, target);
            std::error_code ec;
            // The temporary goes on success and failure alike, so this stands before the failure
            // test.
            fs::remove(temp, ec);
            if (failure) {
                show_io_error(failure);
                return "";
            }
            chosen = target;  // read again: it is a current plot now
        }
    }
}

// ---- Close ----

bool run_close_query(plot_window_model& model, const std::function<bool(std::string& chosen)>& choose_save_name)
{
    const close_query_plan plan =
        plan_close_query(reminders_on(), model.modified, model.caption(), model.plot.Count() == 0, model.file_name);
    if (!plan.ask) return true;
    const dialog_result answer =
        message_dialog(dialog_kind::warning, plan.question,
                       dialog_button::yes | dialog_button::no | dialog_button::cancel, dialog_result::no);
    if (answer == dialog_result::cancel) return false;
    if (answer == dialog_result::yes) {
        std::string chosen = plan.name_shown == "Untitled" ? std::string() : model.file_name;
        if (!choose_save_name || !choose_save_name(chosen) || chosen.empty()) return false;
        if (io_error failure = model.save_to(chosen)) {
            show_io_error(failure);
            return false;  // nothing saved: the window stays
        }
        status_message("Done saving file.");
        status_message("Deleting temporary file...");
        // A file saved under its own name is the user's now.
        if (chosen == model.file_name) model.delete_file_on_close = false;
        // Has to run before file_name changes, because it deletes the file of that name. When a
        // flagged "a.tmp" is saved as "b.vs6", the reverse order would test "b.vs6" and leave
        // "a.tmp" behind.
        model.delete_temporary_after_query();
        model.file_name = chosen;
        model.modified = false;
        status_done();
        return true;
    }
    // The answer was No: the changes are dropped, and a ".TMP" file that is still flagged goes
    // with them.
    model.delete_temporary_after_query();
    return true;
}
