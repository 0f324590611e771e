// The plot window's clipboard and the tools of its File and Utilities
// menus. Most tools do not work on the objects in memory: they save the
// plot list (with its unsaved edits) to a temporary plot file, hand that
// file to the export, conversion, print, annotation, legend, append or
// clip, show the result in a new plot window (or load it here when this
// window's plot is empty) and delete the temporary again.
#include <algorithm>
#include <QApplication>
#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

#include <filesystem>
#include <memory>

#include "boreholedb/routine_ids.h"
#include "commands/program_routines.h"
#include "commands/ui/option_item_editors.h"
#include "commands/ui/tree_form.h"
#include "core/utilities_datasheet.h"
#include "core/error_object.h"
#include "core/error_report.h"
#include "core/file_routines.h"
#include "core/general_routines.h"
#include "core/geometry.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "core/status.h"
#include "diagramprograms/plot_conversions.h"
#include "diagramprograms/routine_ids.h"
#include "plotfile/diagram_writer.h"
#include "plotfile/e00_import.h"
#include "plotfile/plot_clipboard.h"
#include "plotfile/plot_export.h"
#include "plotfile/plot_format.h"
#include "plotfile/ui/e00_import_dialog.h"
#include "plotwindow/convert/older_plot_converters.h"
#include "plotfile/plot_clipper.h"
#include "plotwindow/convert/plot_to_scene.h"
#include "plotfile/plot_transforms.h"
#include "plotwindow/dlg_import.h"
#include "plotwindow/formats/dxf_reader.h"
#include "plotwindow/formats/dxf_writer.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/plot_window_tools.h"
#include "plotwindow/shapefile_reader.h"
#include "plotwindow/ui/bitmap_export_dialog.h"
#include "plotwindow/ui/kgl_forms.h"
#include "plotwindow/ui/plot_tool_dialogs.h"
#include "plotwindow/ui/print_scaling_dialog.h"
#include "plotwindow/ui/plot_window.h"
#include "platform/safe_file_write.h"
#include "widgets/editor_platform.h"

namespace {

// Gives the primary screen's area without taskbars and docks. Qt returns a null screen when no
// display is attached, and the fixed 1024 by 768 rectangle then keeps later size calculations away
// from a null pointer.
QRect tools_work_area()
{
    QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

// Takes the error_code form of remove, so a file that is missing or locked does not throw out of a
// tool. An empty name is skipped, which lets callers pass the name of a temporary they may not
// have made.
void remove_tool_temporary(const std::string& file)
{
    std::error_code ec;
    if (!file.empty()) std::filesystem::remove(file, ec);
}

// Serves as the start folder of file choosers. The result is empty when there is no settings store
// or no such entry.
std::string tools_project_folder()
{
    if (!settings_store || !settings_store->value_exists("GENERAL", "PROJECT_FOLDER")) return "";
    return read_setting_string("GENERAL", "PROJECT_FOLDER");
}

// Restores a text setting when the command ends, whichever way it ends
// (a setting that did not exist is removed again).
struct tool_setting_restorer {
    std::string section, key, value;
    // Keeps a missing setting apart from one that holds an empty text, since both would leave
    // value empty.
    bool existed = false;
    // The setting is read here, so the object has to be built before the command writes its own
    // value.
    tool_setting_restorer(std::string s, std::string k) : section(std::move(s)), key(std::move(k))
    {
        existed = settings_store && settings_store->value_exists(section, key);
        if (existed) value = read_setting_string(section, key);
    }
    // Runs on early returns and exceptions too, so the command needs no restoring code on its
    // separate exits.
    ~tool_setting_restorer()
    {
        if (!settings_store) return;
        if (existed) settings_store->write_string(section, key, value);
        else settings_store->delete_key(section, key);
    }
};

// The pattern and symbol libraries of a plot list.
void tool_plot_libraries(const TVskList& plot, std::string& patterns, std::string& symbols)
{
    // Each library falls back by itself: a plot that names a pattern file but no symbol file gets
    // its own patterns and the symbol table from the settings.
    patterns = plot.pattern_file.empty() ? read_setting_string("TABLES", "PATTERN_TABLE") : plot.pattern_file;
    symbols = plot.symbol_file.empty() ? read_setting_string("TABLES", "SYMBOL_TABLE") : plot.symbol_file;
}

// False for an empty name, a folder, or a path that cannot be examined, because the error_code
// form reports trouble as false instead of throwing.
bool tool_file_present(const std::string& file)
{
    std::error_code ec;
    return !file.empty() && std::filesystem::is_regular_file(file, ec);
}

} // namespace

// ---- Temporary copies ----

std::string TVS2DFrm::save_temporary_copy(const std::string& prefix)
{
    // The caller owns the returned file and deletes it. An empty result means the save failed and
    // the user has already been told, so callers just leave.
    const std::string name = make_temp_file_name(prefix);
    if (io_error failure = model_.save_to(name)) {
        show_io_error(failure);
        // A save that fails midway can leave a partly written file behind.
        remove_tool_temporary(name);
        return "";
    }
    return name;
}

// Expresses this window's present size as a share of the screen's work area, so that a result
// window can be opened in proportion to it.
window_fraction TVS2DFrm::work_area_fraction() const
{
    const QRect area = tools_work_area();
    return window_fraction_of(width(), height(), area.width(), area.height());
}

// A registered routine takes precedence over the direct call. Several tools delete the file as
// soon as this returns, so the plot has to be read by then and not later.
void TVS2DFrm::show_result_plot(const std::string& file, double width_fraction, double height_fraction)
{
    if (const auto* show = find_routine(routine::show_plot_window)) (*show)(file, width_fraction, height_fraction, 1.0);
    else show_plot_window(file, width_fraction, height_fraction, 1.0, false);
}

// Uses the choose_options hook when one is set, otherwise the normal dialog. Callers treat false
// as a cancelled command and stop.
bool TVS2DFrm::show_options(const std::string& menu)
{
    return choose_options ? choose_options(menu) : show_menu_options(menu);
}

// ---- The clipboard ----

void TVS2DFrm::Copy1Click()
{
    // With nothing selected the clipboard keeps what it held before.
    if (model_.mode == mode_edit_vertex || model_.selection.Count() == 0) return;
    std::string patterns, symbols;
    tool_plot_libraries(model_.plot, patterns, symbols);
    try {
        g_primal_object writer(patterns, symbols);
        // The selection is written as an ordinary plot, using the plot's own libraries, and the
        // writer is then handed to the clipboard. Paste1Click uses the same file name when it
        // turns the clipboard contents back into a file.
        writer.begin_plot(user_folder + "VskClip.tmp");
        for (int i = 0; i < model_.selection.Count(); ++i) model_.selection.GetItem(i)->WriteTo(writer);
        put_plot_objects_on_clipboard(&writer);
    } catch (const std::exception& e) {
        show_io_error({io_error_code::cannot_read, e.what()});
        // Leaving here keeps the copied flag and the paste offset of the previous successful Copy.
        return;
    }
    // Tells Paste1Click to shift what it pastes. Cut1Click sets the flag back to false, because
    // its objects no longer lie underneath.
    model_.copied = true;
    // Every paste of this Copy moves by the same offset, worked out from
    // the plot as it is now (pastes widen the plot's extents).
    const view_extents e = model_.plot_extents();
    copy_offset_ = paste_offset_for(e.x_min, e.y_min, e.x_max, e.y_max);
}

void TVS2DFrm::Cut1Click()
{
    if (model_.mode == mode_edit_vertex) {
        editor_->push_undo();
        return;
    }
    // The copy has to come first, since it writes out the very objects that are deleted below.
    Copy1Click();
    // Delete keeps the plot before the cut for Undo.
    if (model_.selection.Count() > 0 && clipboard_has_plot_objects()) {
        editor_->delete_selection();
        // Undoes the flag that Copy1Click has just set, so that the next paste puts the objects
        // back at their old coordinates.
        model_.copied = false;
    } else {
        editor_->push_undo();
    }
    model_.selection.Clear();
    // The focused object may be one of those just cut, so the pointer is not kept.
    model_.focused = nullptr;
    model_.modified = true;
    Redraw();
}

void TVS2DFrm::Paste1Click()
{
    if (model_.mode == mode_edit_vertex || !clipboard_has_plot_objects()) return;
    // The undo state is taken while the plot is still without the pasted objects.
    editor_->push_undo();
    const std::optional<std::string> image = get_plot_objects_from_clipboard();
    // Covers both a clipboard that could not be read and one whose plot data has no bytes.
    if (!image || image->empty()) return;
    const std::string file = user_folder + "VskClip.tmp";
    // The returned text describes the failure; an empty text means the file was written.
    if (const std::string failure = write_file_safely(file, *image); !failure.empty()) {
        message_box(dialog_kind::error, "Cannot create file \"" + file + "\". " + failure);
        return;
    }
    // The pasted objects come without their layers: the tree is detached
    // while they load, so that a paste creates no layers.
    TVskList& pasted = model_.selection;
    // The objects are loaded straight into the selection list, so they end up selected without a
    // further step. Clearing it first keeps the earlier selection from being added to the plot a
    // second time.
    pasted.Clear();
    plot_layer_tree* tree = pasted.LayerTree;
    pasted.LayerTree = nullptr;
    // The list borrows the plot's library names before loading, so the pasted objects are read
    // against the same patterns and symbols as the plot they join.
    pasted.pattern_file = model_.plot.pattern_file;
    pasted.symbol_file = model_.plot.symbol_file;
    const io_error damage = pasted.LoadFromFile(file, false);
    // Put back before anything else can leave the method, or the selection list would stay without
    // its layer tree.
    pasted.LayerTree = tree;
    remove_tool_temporary(file);
    // Damage is reported but does not stop the paste: whatever objects were read before it are
    // still added below.
    if (damage) show_io_error(damage);

    // Pasted objects go to the layer selected in the tree, whatever layer they were copied from.
    // With no selected node, which is a negative index, they get layer 0.
    const int current = model_.layers.selected();
    const int32_t layer = current >= 0 ? model_.layers.node(current).id : 0;
    const paste_offset offset = copy_offset_;
    for (int i = 0; i < pasted.Count(); ++i) {
        TVSBase* o = pasted.GetItem(i);
        o->Layer = layer;
        // The object was loaded through the selection list, so its owner is set to the plot it now
        // belongs to.
        o->Owner = &model_.plot;
        model_.plot.Add(o);
        // Pastes of one Copy all land at the same offset from the copied
        // objects; a paste after Cut lands where the objects were.
        if (model_.copied) o->EndMove(offset.dx, offset.dy);
        // After the loop the last pasted object is the focused one.
        model_.focused = o;
    }
    // Outside edit mode the pasted objects are not left selected. The plot holds the same pointers
    // by now, so clearing the selection must drop only the list entries and not delete the
    // objects.
    if (model_.mode != mode_edit) {
        pasted.Clear();
        model_.focused = nullptr;
    }
    model_.modified = true;
    Redraw();
}

// ---- Exports ----

void TVS2DFrm::metafile_export(const char* menu, const char* prefix, bool enhanced)
{
    // Built before the first write to INPUT_FILE, so the user's own input name returns after the
    // export, a cancelled dialog or a failed save.
    tool_setting_restorer input(menu, "INPUT_FILE");
    const std::string temp = save_temporary_copy(prefix);
    if (temp.empty()) return;
    // Written before the dialog opens, so that the dialog already finds the copy as its input.
    settings_store->write_string(menu, "INPUT_FILE", temp);
    if (show_options(menu)) {
        // The options dialog may have changed the input: the copy is the input.
        settings_store->write_string(menu, "INPUT_FILE", temp);
        const auto* run = find_routine(enhanced ? routine::e1_object::plot_to_emf : routine::e1_object::plot_to_wmf);
        // The options are read from the section named by menu only now, after the dialog and the
        // rewritten input name.
        if (run) show_io_error((*run)(plot_conversions::read_metafile_options(menu)));
        else report_not_available(enhanced ? "EMF" : "WMF");
    }
    // Reached after a cancelled dialog as well, since the copy had to exist before the dialog was
    // shown.
    remove_tool_temporary(temp);
}

void TVS2DFrm::WmfExportOptionClick() { metafile_export("VS2D_WMF", "~WMF", false); }
void TVS2DFrm::EMF1Click() { metafile_export("VS2D_EMF", "~EMF", true); }

void TVS2DFrm::ExportDxfOptionClick()
{
    if (model_.plot.Count() == 0) {
        default_beep();
        show_error_screen(0, "There are no graphics to export.");
        return;
    }
    // Passes the window's current exaggeration on through the settings. It is stored ahead of the
    // options dialog, so a value the dialog writes there would come later and win.
    settings_store->write_float("VSK2DXF", "EXAGGERATION", model_.view.exaggeration);
    if (!show_options("VSK2DXF_G")) return;
    // The copy is made only after the options are accepted, so a cancelled dialog leaves no file
    // to delete.
    const std::string temp = save_temporary_copy("~DXF");
    if (temp.empty()) return;
    settings_store->write_string("VSK2DXF", "INPUT_FILE", temp);
    export_plot_to_dxf();
    remove_tool_temporary(temp);
}

void TVS2DFrm::Vistral3dClick()
{
    if (!show_options("VS2D_TO_VS3D")) return;
    const std::string temp = save_temporary_copy("~V3D");
    if (temp.empty()) return;
    if (io_error failure = convert_plot_to_3d(temp)) show_io_error(failure);
    remove_tool_temporary(temp);
}

void TVS2DFrm::BMPJpegClick(int kind)
{
    struct kind_info {
        int help;
        const char* extension;
        const char* filter;
    };
    // The order of the rows fixes the meaning of kind, which counts from 1: kind 2 takes kinds[1],
    // the TIFF row. The same number goes on to the options dialog and the renderer, so the rows
    // cannot be reordered alone.
    static const kind_info kinds[] = {
        {717, "bmp", "Windows bitmap (*.bmp)|*.bmp|All files (*.*)|*.*"},
        {720, "tif", "TIFF (*.tif,*.tiff)|*.tif;*.tiff|All files (*.*)|*.*"},
        {718, "jpg", "JPEG (*.jpg)|*.jpg|All files (*.*)|*.*"},
        {719, "png", "PNG (*.png)|*.png|All files (*.*)|*.*"}};
    // Keeps the table index below within 0 to 3.
    if (kind < 1 || kind > 4) return;
    const kind_info& k = kinds[kind - 1];
    const view_extents e = model_.plot_extents();
    const double ve = model_.view.exaggeration;
    float x_scale = 0, y_scale = 0;
    int ppi = 96, pixel_format = 0, quality = 80;
    // The dialog gets the plot's size in world units and hands back the scales, resolution, pixel
    // format and quality through its reference arguments. The values set above are what it starts
    // from.
    if (!show_bitmap_export_options(kind, e.x_max - e.x_min, e.y_max - e.y_min, ve, x_scale, y_scale, ppi,
                                    pixel_format, quality))
        return;
    option_file_chooser c;
    c.kind = option_file_chooser::mode::save_file;
    c.title = "Save As";
    c.filter = k.filter;
    c.default_extension = k.extension;
    c.help_context = k.help;
    // An untitled plot has no useful name to suggest, so only the project folder is offered.
    // Otherwise the plot's own folder and stem are used: C:/maps/site.vs6 exported as JPEG
    // suggests C:/maps/site.jpg.
    if (QString::fromStdString(model_.caption()).contains("untitled", Qt::CaseInsensitive) || model_.file_name.empty()) {
        c.start_folder = tools_project_folder();
    } else {
        std::filesystem::path p(model_.file_name);
        c.start_folder = p.parent_path().string();
        c.file_name = (p.parent_path() / p.stem()).string() + "." + k.extension;
    }
    std::string chosen;
    if (!run_file_chooser(c, chosen) || chosen.empty()) return;

    // Override cursors stack in Qt, so this needs exactly one restore. A failed copy therefore
    // skips the rendering block instead of returning.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    status_message("Exporting " + chosen + "....");
    const std::string temp = save_temporary_copy("~export");
    if (!temp.empty()) {
        plot_image_request r;
        r.plot_file = temp;
        r.image_file = chosen;
        r.kind = kind;
        r.vertical_exaggeration = ve;
        r.png.compression = read_setting_integer("VSK2PNG", "PNG_COMPRESSION");
        r.png.progressive = read_setting_boolean("VSK2PNG", "PNG_PROGRESSIVE");
        r.png.transparent = read_setting_boolean("VSK2PNG", "PNG_TRANSPARENT");
        r.png.transparent_colour = read_setting_integer("VSK2PNG", "PNG_TRANS_COLOR");
        r.png.use_background = read_setting_boolean("VSK2PNG", "PNG_BG");
        r.png.background_colour = read_setting_integer("VSK2PNG", "PNG_BG_COLOR");
        r.tiff_compression_item = read_setting_integer("VSK2TIFF", "TIFF_COMPRESSION");
        r.tiff_format_item = read_setting_integer("VSK2TIFF", "TIFF_FORMAT");
        r.x_min = e.x_min;
        r.y_min = e.y_min;
        r.x_max = e.x_max;
        r.y_max = e.y_max;
        r.x_scale = x_scale;
        // The renderer gets the vertical scale with the exaggeration divided out: 100 with an
        // exaggeration of 5 is passed as 20. An exaggeration of 0 leaves the scale as it is, to
        // avoid dividing by zero.
        r.y_scale = ve != 0 ? y_scale / ve : y_scale;
        r.pixels_per_inch = ppi;
        r.bmp_pixel_format = bmp_pixel_format_of_item(pixel_format);
        r.jpeg_quality = quality;
        // The scale is in world units per inch, so a plot 1000 units wide at 100 units per inch
        // and 96 pixels per inch becomes 1000 * 96 / 100 = 960 pixels. A scale of 0 gives a width
        // of 0 instead of a division by zero.
        r.width_pixels = x_scale != 0 ? static_cast<int>(std::nearbyint((e.x_max - e.x_min) * ppi / x_scale)) : 0;
        r.height_pixels = y_scale != 0 ? static_cast<int>(std::nearbyint((e.y_max - e.y_min) * ppi / y_scale)) : 0;
        if (io_error failure = render_plot_to_image_file(r)) show_io_error(failure);
    }
    QApplication::restoreOverrideCursor();
    status_done();
    remove_tool_temporary(temp);
}

void TVS2DFrm::PaintProgramClick()
{
    const std::string temp = save_temporary_copy("~PAINT");
    if (temp.empty()) return;
    const plot_view& v = model_.view;
    // Passes the limits of the current view, not the plot's extents, so zooming changes the area
    // handed over. The copy is deleted right after this call and must not be needed beyond it.
    show_paint_export(temp, v.x_min, v.y_min, v.x_max, v.y_max, v.exaggeration, this);
    remove_tool_temporary(temp);
}

// ---- Utilities ----

void TVS2DFrm::Annotate1Click()
{
    if (!show_options("ANNOTATE")) return;
    const std::string temp = make_temp_file_name("ann");
    status_message("Copying " + model_.file_name + " to " + temp + " ...");
    if (io_error failure = model_.save_to(temp)) {
        show_io_error(failure);
        remove_tool_temporary(temp);
        return;
    }
    status_message("Done copying,");
    {
        // The border is drawn whatever the check box says; the setting
        // is left as it was.
        const bool border = read_setting_boolean("MAP_BORDER", "PLOT_BORDER");
        settings_store->write_bool("MAP_BORDER", "PLOT_BORDER", true);
        // The annotation is added to the copy itself, so the same file is shown below and the plot
        // in memory stays unchanged.
        add_border_annotation(temp);
        settings_store->write_bool("MAP_BORDER", "PLOT_BORDER", border);
    }
    const window_fraction f = work_area_fraction();
    show_result_plot(temp, f.width, f.height);
    remove_tool_temporary(temp);
}

void TVS2DFrm::LegendClick()
{
    // Looked up before the options are shown, so the user is not asked to fill in a dialog for a
    // routine that is not there.
    const auto* legend = find_routine(routine::add_legend_to_diagram);
    if (!legend) {
        report_not_available("Legend");
        return;
    }
    if (!show_options("LEGEND")) return;
    const std::string first = make_temp_file_name("SYMA");
    status_message("Copying to " + first + " ...");
    if (io_error failure = model_.save_to(first)) {
        show_io_error(failure);
        remove_tool_temporary(first);
        return;
    }
    std::string second;
    try {
        status_message("Getting header info...");
        std::string patterns, symbols;
        tool_plot_libraries(model_.plot, patterns, symbols);
        // The saved copy is opened only to obtain its extents, which the legend's diagram needs.
        g_primal_object reader(patterns, symbols);
        if (io_error failure = reader.open_plot(first)) {
            show_io_error(failure);
            remove_tool_temporary(first);
            return;
        }
        status_message("Creating symbol index...,");
        second = make_temp_file_name("SYMA");
        // The legend is written to a second file that takes over the plot's extents, so both share
        // one coordinate frame when they are joined. Reader and diagram live inside the try block
        // and are gone before the files are appended.
        diagram_object diagram(1, second);
        diagram.extents = reader.extents;
        (*legend)(diagram);
        // Completes the legend file, which has to happen before append_plot_file adds to it.
        diagram.finish(true, false, 1.0);
    } catch (const std::exception& e) {
        show_io_error({io_error_code::cannot_read, e.what()});
        remove_tool_temporary(first);
        // The name is still empty when the exception came before the second file was named; the
        // helper then does nothing.
        remove_tool_temporary(second);
        return;
    }
    status_message("Appending legend ...");
    // The plot is appended to the legend, not the other way round, so the joined result is in the
    // second file and the legend's objects come first in it.
    if (io_error failure = append_plot_file(second, first)) show_io_error(failure);
    status_message("Loading to Vistral...,");
    const window_fraction f = work_area_fraction();
    show_result_plot(second, f.width, f.height);
    remove_tool_temporary(first);
    remove_tool_temporary(second);
    status_done();
}

void TVS2DFrm::Append1Click()
{
    option_file_chooser c;
    c.kind = option_file_chooser::mode::open_file;
    c.title = "Open";
    c.filter = "Vistral2D (*.vs6)|*.vs6|Old Vistral2D (*.vsk)|*.vsk|All files (*.*)|*.*";
    c.default_extension = "vs6";
    c.help_context = 709;
    c.must_exist = true;
    std::string chosen;
    if (!run_file_chooser(c, chosen) || chosen.empty()) return;
    // A plot of an earlier version is converted into a temporary first.
    std::string converted;
    if (plot_file_signature_of(chosen) != plot_file_signature::current) {
        converted = make_temp_file_name("~vs6");
        // The returned value is an error, so a true condition means the conversion failed.
        if (update_plot_file(chosen, converted, program_run_context())) {
            remove_tool_temporary(converted);
            message_box(dialog_kind::error, "Unable to convert [" + chosen + "]");
            return;
        }
        status_done();
    }
    const std::string temp = make_temp_file_name("apnd");
    status_message("Saving screen to " + temp + " ...");
    if (io_error failure = model_.save_to(temp)) {
        show_io_error(failure);
        remove_tool_temporary(temp);
        remove_tool_temporary(converted);
        return;
    }
    status_message("Done copying,");
    // The window's plot is the target and the chosen file is added after it. Only the converted
    // copy is ever deleted at the end; the file the user picked is left alone.
    if (io_error failure = append_plot_file(temp, converted.empty() ? chosen : converted)) show_io_error(failure);
    show_result_plot(temp, 0.5, 0.5);
    remove_tool_temporary(temp);
    remove_tool_temporary(converted);
}

void TVS2DFrm::RescaleOptionClick()
{
    if (!show_options("RESCALE_2D_G")) return;
    const std::string temp = save_temporary_copy("Rescale_Input");
    if (temp.empty()) return;
    // The result goes to a file named in the settings, not to a temporary, so it is not deleted
    // after being shown.
    const std::string output = read_setting_string("RESCALE_2D", "OUTPUT_FILE");
    // Both the origin and scaler settings and the minimum and maximum settings are read whatever
    // SCALE_BASED holds, and are passed on together with it.
    const bool done = transform_plot_file(
        temp, output, read_setting_boolean("RESCALE_2D", "SCALE_BASED"), read_setting_real("RESCALE_2D", "X_ORIGIN"),
        read_setting_real("RESCALE_2D", "X_SCALER"), read_setting_real("RESCALE_2D", "Y_ORIGIN"),
        read_setting_real("RESCALE_2D", "Y_SCALER"), read_setting_real("RESCALE_2D", "X_MIN"),
        read_setting_real("RESCALE_2D", "Y_MIN"), read_setting_real("RESCALE_2D", "X_MAX"),
        read_setting_real("RESCALE_2D", "Y_MAX"));
    remove_tool_temporary(temp);
    if (done) show_result_plot(output, 0.9, 0.9);
}

void TVS2DFrm::UTMtoDegrees1Click()
{
    if (!show_options("UTM_2_LON_LAT_DIAGRAM")) return;
    const std::string temp = save_temporary_copy("~Degrees");
    if (temp.empty()) return;
    // The conversion works from the saved copy, so it sees unsaved edits while the plot in memory
    // keeps its UTM coordinates.
    convert_plot_utm_to_degrees(temp, "Degrees", true);
    remove_tool_temporary(temp);
}

void TVS2DFrm::DegreestoUTM1Click()
{
    if (!show_options("LON_LAT_TO_UTM_DIAGRAM")) return;
    const std::string temp = save_temporary_copy("~UTM");
    if (temp.empty()) return;
    // As in the opposite conversion, the input is a copy and the open plot is not altered.
    convert_plot_degrees_to_utm(temp, "UTM", true);
    remove_tool_temporary(temp);
}

void TVS2DFrm::Clip1Click()
{
    // The copy is left for the cleanup of temporary files at the end of
    // the run.
    const std::string temp = save_temporary_copy("~Clip");
    if (temp.empty()) return;
    try {
        TClipVsk clipper(temp, "Clipped");
        double x_min = 0, y_min = 0, x_max = 0, y_max = 0;
        // Fills the four limits with the extents of the source, which become the starting values
        // of the dialog.
        if (!clipper.read_source_extents(x_min, y_min, x_max, y_max)) return;
        // Repeats until the clipper accepts the box. The limits are declared outside the loop, so
        // after a refusal the dialog starts from the values just entered; cancelling it leaves the
        // method.
        for (;;) {
            if (!show_clip_dialog(x_min, y_min, x_max, y_max, this)) return;
            // The argument order differs from the dialog's: here both x limits come first, then
            // both y limits.
            if (clipper.set_clip_box(x_min, x_max, y_min, y_max, -1.7e38, 1.7e38)) break;
            show_error_screen(0, "Invalid clipping points.");
        }
        // An error is reported but the destination is still completed, so the objects written up
        // to that point can be seen.
        if (io_error failure = clipper.replay()) show_io_error(failure);
        diagram_object& d = clipper.destination();
        // The result's extents are the clip box itself, not the bounds of the objects left in it.
        // They have to be set before finish completes the file.
        d.extents.x_min = x_min;
        d.extents.x_max = x_max;
        d.extents.y_min = y_min;
        d.extents.y_max = y_max;
        d.finish(true, true, 1.0);
    } catch (const std::exception& e) {
        show_io_error({io_error_code::cannot_read, e.what()});
    }
}

void TVS2DFrm::ClipToRect(double x1, double y1, double x2, double y2)
{
    const std::string temp = save_temporary_copy("InClip");
    if (temp.empty()) return;
    // The corners may come in any order, as when a rectangle is dragged up or to the left: x
    // values 30 and 10 are passed as a minimum of 10 and a maximum of 30.
    clip_plot_to_rectangle(temp, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    remove_tool_temporary(temp);
}

// ---- Imports ----

void TVS2DFrm::KGLCompileClick()
{
    const bool empty = model_.plot.Count() == 0;
    std::string compiled;
    // Appending is proposed only when there is something to append to; the dialog may change the
    // choice.
    bool append = !empty;
    if (!show_kgl_compile_dialog(compiled, append)) return;
    if (empty) {
        // The compiled plot becomes the file of this window, so a flag left from an earlier
        // temporary plot must not delete it on closing.
        model_.delete_file_on_close = false;
        LoadPlot(compiled, true);
        model_.view_from_extents();
        BestFit1Click();
        return;
    }
    if (!append) {
        // Here the compiled file is the result itself and is kept.
        show_result_plot(compiled, 0.7, 0.7);
        return;
    }
    // The append takes the plot as last saved, not the edits in memory.
    const std::string temp = make_temp_file_name("apnd");
    status_message("Copying " + model_.file_name + " to " + temp + " ...");
    if (io_error failure = copy_file(model_.file_name, temp)) {
        show_io_error(failure);
        remove_tool_temporary(temp);
        return;
    }
    status_message("Done copying,");
    if (io_error failure = append_plot_file(temp, compiled)) show_io_error(failure);
    // The compiled plot is an intermediate in this branch, since the shown result is the joined
    // copy.
    remove_tool_temporary(compiled);
    show_result_plot(temp, 0.7, 0.7);
    remove_tool_temporary(temp);
}

void TVS2DFrm::ImportDlgClick()
{
    if (!show_options("DLG_IMPORT")) return;
    dlg_import_options o;
    o.dlg_file = read_setting_string("DLG_IMPORT", "INPUT_FILE");
    o.attribute_table = read_setting_string("TABLES", "DLG_TABLE");
    o.plot_undefined = read_setting_boolean("DLG_IMPORT", "PLOT_UNDEFINED_ENTITIED");
    read_setting_line_type("DLG_IMPORT", "UNDEFINED_LINE_TYPE", o.undefined_line_type);
    // Checked on the input beforehand, because the converter is told through its options whether
    // the file has line breaks.
    o.no_line_breaks = dlg_file_has_no_line_breaks(o.dlg_file);
    o.warn_undefined = false;
    o.clip = false;
    o.output_file = make_temp_file_name("~DLG");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Stays false when the converter throws, so control still reaches the cursor restore and the
    // removal of the output file.
    bool converted = false;
    try {
        Tdlg_to_quenmark_object dlg;
        converted = dlg.Convert(o);
    } catch (const std::exception& e) {
        show_io_error({io_error_code::cannot_read, e.what()});
    }
    QApplication::restoreOverrideCursor();
    // Loads only when the converter reports success and its file really exists. The file is a
    // temporary in either case and is deleted once it has been loaded or shown.
    if (converted && tool_file_present(o.output_file)) {
        if (model_.plot.Count() == 0) LoadPlot(o.output_file, true);
        else show_result_plot(o.output_file, 0.8, 0.8);
    }
    remove_tool_temporary(o.output_file);
}

void TVS2DFrm::ImportDxfClick()
{
    if (!show_options("DXFIMPORT")) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The result carries either the name of the written plot or an error. The wait cursor is
    // restored before the result is tested, so the early return cannot leave it on.
    const io_result<std::string> plot = import_dxf_file(read_dxf_import_options(), program_run_context());
    status_done();
    QApplication::restoreOverrideCursor();
    // A failed import writes no plot; a file of that name from before is
    // the user's and stays.
    if (!plot) return;
    if (model_.plot.Count() != 0) show_result_plot(plot.value, 0.8, 0.8);
    else {
        // The imported plot is not a temporary, so it must outlive the window that now has it
        // open.
        model_.delete_file_on_close = false;
        LoadPlot(plot.value, true);
    }
}

void TVS2DFrm::E00ArcInfo1Click()
{
    option_file_chooser c;
    c.kind = option_file_chooser::mode::open_file;
    c.title = "Open";
    c.filter = "E00 Arc/Info (*.e00)|*.e00|All files (*.*)|*.*";
    c.default_extension = "e00";
    c.start_folder = tools_project_folder();
    c.must_exist = true;
    std::string chosen;
    if (!run_file_chooser(c, chosen) || chosen.empty()) return;
    // Starting values for the dialog, which returns the user's choice through the same variables.
    int32_t colour = 0, width = 1;
    uint8_t style = 0;
    if (!show_e00_import_dialog(colour, style, width)) return;
    const std::string temp = make_temp_file_name("~E00");
    io_error failure;
    {
        // The inner block destroys the importer before the plot is read, so it no longer holds the
        // output file when LoadPlot opens it.
        TOVArcImport import(chosen, temp, colour, style, width);
        failure = import.Import();
    }
    if (!failure) {
        if (model_.plot.Count() == 0) LoadPlot(temp, true);
        else show_result_plot(temp, 0.7, 0.7);
    } else {
        show_error_screen(0, "EOO Conversion.");
    }
    remove_tool_temporary(temp);
}

void TVS2DFrm::ESRIShapeFile1Click()
{
    if (!show_options("SHAPE2VSK")) return;
    io_result<std::unique_ptr<TShape2Vsk>> made = TShape2Vsk::Create();
    // Creation can fail by itself, and made.value may be used only after this test.
    if (made.error) {
        show_io_error(made.error);
        return;
    }
    // There are three outcomes: an error is shown, true loads the output, and false without an
    // error ends the command quietly.
    io_result<bool> done = made.value->Convert();
    if (done.error) show_io_error(done.error);
    else if (done.value) {
        model_.delete_file_on_close = false;
        LoadPlot(made.value->output_file(), true);
    }
}

void TVS2DFrm::RasterVsk1Click()
{
    if (!show_options("RASTER_TO_VS2D")) return;
    const std::string image = read_setting_string("RASTER2VSK", "INPUT_FILE");
    // Tested before a diagram is started, so a wrong name produces a message and no plot file.
    if (!tool_file_present(image)) {
        message_box(dialog_kind::error, "The raster file can't be found.");
        return;
    }
    const double x_min = read_setting_real("RECTANGLE_DIMENSIONS", "X_MIN");
    const double y_min = read_setting_real("RECTANGLE_DIMENSIONS", "Y_MIN");
    const double x_max = read_setting_real("RECTANGLE_DIMENSIONS", "X_MAX");
    const double y_max = read_setting_real("RECTANGLE_DIMENSIONS", "Y_MAX");
    const bool new_window = read_setting_boolean("RASTER2VSK", "NEW_VISTRAL");
    std::string plot_file;
    try {
        diagram_object d(1, "TRAS");
        if (!d.has_plot()) return;
        raster_fields raster;
        raster.FileName = image;
        raster.Border = true;
        raster.BorderLineType = default_line_type;
        raster.ClippingRect = plot_clip_rect{0, 0, 100, 100};
        d.write_raster_file(0, x_min, y_min, x_max, y_max, raster, true);
        // The diagram settles its own file name from the prefix, so the name is copied out while
        // the diagram still exists.
        plot_file = d.file_name;
        d.finish(true, new_window, 1.0);
    } catch (const std::exception& e) {
        show_io_error({io_error_code::cannot_read, e.what()});
        return;
    }
    // With a new window requested, the flag has gone to finish above and this window's plot stays
    // untouched.
    if (new_window) return;
    // Taken before the load changes the plot, so that Undo leads back to the state without the
    // raster.
    editor_->push_undo();
    if (io_error failure = model_.plot.LoadFromFile(plot_file, true)) show_io_error(failure);
    // Only this run's temporary is deleted, never a named output file.
    if (is_handed_over_plot(plot_file)) remove_tool_temporary(plot_file);
    model_.view_from_extents();
    BestFit1Click();
    model_.modified = true;
}

void TVS2DFrm::PrintSetupOptionClick()
{
    // The dialog works on the printer object shared by the whole program, so accepted choices
    // remain in force for later printing.
    QPrintDialog dialog(&program_printer(), this);
    run_modal_form(dialog);
}

// ---- Find the nearest row or borehole ----

void TVS2DFrm::FindPointOptionClick()
{
    // The point is copied into locals before the window is minimised, so the search uses the
    // position as it was when the command was chosen.
    const double x = last_up_world_x_, y = last_up_world_y_;
    showMinimized();
    find_nearest_datasheet_row(x, y);
}

void TVS2DFrm::FindBoreholeOptionClick()
{
    const double x = last_up_world_x_, y = last_up_world_y_;
    showMinimized();
    find_nearest_borehole(x, y);
}

// Brings up the datasheet if a hook for that is set, asks which columns hold X and Y, and then
// moves the sheet's selection to the row nearest the given point.
void find_nearest_datasheet_row(double x, double y)
{
    if (const plot_data_services& data = plot_data_hooks(); data.show_utilities) data.show_utilities();
    TPointOpsForm form(QApplication::activeWindow());
    if (run_modal_form(form) != QDialog::Accepted) return;
    datasheet_grid& sheet = utilities_datasheet();
    // Cells are fetched through a callback that takes the column first and the row second, so the
    // search itself needs no knowledge of the grid.
    const int row = nearest_datasheet_row(
        sheet.RowCount() - 1, form.x_column, form.y_column,
        [&sheet](int column, int r) { return sheet.Cell(column, r); }, x, y);
    // Data rows count from 1, which leaves 0 free to mean that no row was found.
    if (row > 0) {
        // The row becomes current and is selected across every data column.
        sheet.Row = row;
        sheet.Col = 1;
        // The order is left, top, right, bottom: row 5 of a sheet with 8 columns gives 1, 5, 7, 5.
        // The lower bound of 1 keeps the right edge from falling left of the first data column in
        // a sheet with a single column.
        sheet.Selection = {1, row, std::max(1, sheet.ColCount() - 1), row};
        repaint_utilities_datasheet();
    } else {
        message_box(dialog_kind::information, "No row holds both an X and a Y value.");
    }
    status_done();
}

void find_nearest_borehole(double x, double y)
{
    const auto* nearest = find_routine(routine::Tdm::FindNearestBorehole);
    const auto* locate = find_routine(routine::qLocation::Locate);
    // Both routines are required before any window is switched, since finding a borehole is of no
    // use without being able to move to it.
    if (!nearest || !locate) {
        report_not_available("Find Closest Borehole");
        return;
    }
    // The hook is preferred and the registered routine is the fallback. With neither present the
    // search goes on without switching windows.
    if (const plot_data_services& data = plot_data_hooks(); data.show_borehole_manager) data.show_borehole_manager();
    else if (const auto* to_manager = find_routine(routine::TOV::switch_to_borehole_manager)) (*to_manager)();
    std::string name;
    const int borehole = (*nearest)(true, name, x, y);
    // An identifier of 0 means no borehole was found, and the current record is then left where it
    // is.
    if (borehole != 0) (*locate)("BhId", borehole);
}
