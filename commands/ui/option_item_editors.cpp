/*
 * Opens the editor that suits an option's kind and puts the result back into the model's record.
 * edit_option_item is the way in: it switches on the kind and hands the value to a popup editor, a
 * file chooser or an installed picker. A file chooser is first described as a plain
 * option_file_chooser, which needs no display, and then run by run_file_chooser, through the hook
 * or else as a Qt dialog. Text results pass through store_text on their way into the record, so
 * the cut is made in one place.
 */
#include "commands/ui/option_item_editors.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <filesystem>

#include "commands/options_model.h"
#include "commands/program_routines.h"
#include "commands/strat_type_cache.h"
#include "widgets/folder_picker.h"
#include "widgets/font_dialogs.h"
#include "commands/ui/popup_editors.h"
#include "commands/ui/strat_picker.h"
#include "commands/ui/ui_services.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "core/number_text.h"
#include "widgets/colour_picker.h"
#include "core/ui/project_dimensions_frame.h"
#include "core/ui/tables_frame.h"
#include "widgets/ui_platform.h"

namespace {

const option_item_services& item_pickers() { return commands_ui_hooks().pickers; }

void store_text(std::string& field, const std::string& value) { field = cut_option_text(value); }

std::string file_name_part(const std::string& path)
{
    // Both separators count, so "C:\data\top.grd" and "C:/data/top.grd" both give "top.grd". A
    // path that ends in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool folder_exists(const std::string& folder)
{
    // The error_code overload makes a path that cannot be examined answer false instead of
    // throwing.
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(folder, ec);
}

bool default_runner(const option_file_chooser& c, std::string& chosen)
{
    // With nobody to answer, the chooser counts as cancelled: chosen stays untouched and the item
    // keeps its text.
    if (batch_mode || !display_is_visible()) return false;
    const bool save = c.kind == option_file_chooser::mode::save_file || c.kind == option_file_chooser::mode::save_picture;
    std::string start = c.start_folder;
    // The / operator drops its left side when file_name is an absolute path, so a full path passed
    // on by output_picture_chooser_for opens in its own folder and not in start_folder.
    if (!c.file_name.empty()) start = (std::filesystem::path(start) / c.file_name).string();
    QFileDialog dialog(QApplication::activeWindow(), QString::fromStdString(c.title), QString::fromStdString(start),
                       QString::fromStdString(qt_file_filter(c.filter)));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : (c.must_exist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    dialog.setDefaultSuffix(QString::fromStdString(c.default_extension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    chosen = dialog.selectedFiles().front().toStdString();
    return true;
}
} // namespace


std::string file_extension_of(const std::string& file_name)
{
    // The folders are stripped first, so that the dot in "v1.2/readme" is not taken for the start
    // of an extension: the result is "" and not "2/readme".
    const std::string name = file_name_part(file_name);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : lower_case(name.substr(dot + 1));
}

std::string file_kind_name(const std::string& extension)
{
    static const std::pair<const char*, const char*> kinds[] = {
        {"atd", "ATD (Ascii Tab Delimited)"}, {"txt", "Text"},           {"bmp", "BMP (Bitmap)"},
        {"grd", "Quenmark Grid"},             {"jpg", "JPEG (Bitmap)"},  {"mod", "Quenmark Solid"},
        {"tab", "Quenmark Table"},            {"xls", "XLS (Excel)"},    {"kcl", "KCL (Quenmark Command Language)"},
    };
    const std::string ext = lower_case(extension);
    for (const auto& [e, name] : kinds)
        if (ext == e) return name;
    return "Data";
}

option_file_chooser input_file_chooser_for(const std::string& value)
{
    option_file_chooser c;
    // For "Wells.ATD" ext is "atd", the title "Open ATD (Ascii Tab Delimited) File ..." and the
    // filter "*.atd|*.atd|All Files (*.*)|*.*"; kind then stays at its default, open_file.
    std::string ext = file_extension_of(value);
    c.title = "Open " + file_kind_name(ext) + " File ...";
    c.help_context = help_context_for_extension(ext);
    if (ext == "bmp" || ext == "jpg") {
        c.kind = option_file_chooser::mode::open_picture;
        c.filter = "JPEG(*.jpg) & BMP(*.bmp)|*.jpg;*.bmp|All Files (*.*)|*.*";
    } else {
        c.filter = "*." + ext + "|*." + ext + "|All Files (*.*)|*.*";
    }
    c.default_extension = ext;
    c.must_exist = true;
    // The dialog starts in the project folder whatever folder value names; value supplies just its
    // extension, and no file name is proposed.
    c.start_folder = project_folder();
    return c;
}

option_file_chooser output_file_chooser_for(const std::string& value)
{
    option_file_chooser c;
    c.kind = option_file_chooser::mode::save_file;
    c.file_name = file_name_part(value);
    std::string ext = file_extension_of(c.file_name);
    c.title = "Save " + file_kind_name(ext) + " File";
    c.help_context = help_context_for_extension(ext);
    // A value such as "*.*" has the extension "*". It gets no default extension, and its filter
    // "|*.*" has an empty description, which qt_file_filter turns into "(*)".
    if (ext != "*") {
        c.default_extension = ext;
        c.filter = "*." + ext + "|*." + ext;
    } else {
        c.filter = "|*." + ext;
    }
    // A project folder that does not exist on disk is replaced by user_folder, so that the save
    // dialog has a place to start.
    c.start_folder = folder_exists(project_folder()) ? project_folder() : user_folder;
    return c;
}

option_file_chooser input_picture_chooser()
{
    option_file_chooser c;
    c.kind = option_file_chooser::mode::open_picture;
    c.title = "Open Picture...";
    // The extension serves only to look up the help context; the filter offers both picture types.
    std::string ext = "jpg";
    c.help_context = help_context_for_extension(ext);
    c.filter = "JPEG(*.jpg) & BMP(*.bmp)|*.jpg;*.bmp|All Files (*.*)|*.*";
    c.must_exist = true;
    c.start_folder = project_folder();
    return c;
}

option_file_chooser output_picture_chooser_for(const std::string& value)
{
    // Filter, help context and start folder carry over from the input chooser, so a change made
    // there shows here too.
    option_file_chooser c = input_picture_chooser();
    c.kind = option_file_chooser::mode::save_picture;
    c.title = "Save Picture...";
    c.must_exist = false;
    c.file_name = value;
    return c;
}

std::string qt_file_filter(const std::string& filter)
{
    const QStringList parts = QString::fromStdString(filter).split('|');
    QStringList entries;
    // The parts are read in pairs, description then patterns, and a last part without a partner is
    // dropped. "Pictures|*.jpg;*.bmp|All|*.*" becomes "Pictures (*.jpg *.bmp);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(';', ' ');
        // "*.*" means every file on this platform too.
        patterns.replace("*.*", "*");
        entries << (parts[i].isEmpty() ? "(" + patterns + ")" : parts[i] + " (" + patterns + ")");
    }
    return entries.join(";;").toStdString();
}


bool run_file_chooser(const option_file_chooser& chooser, std::string& chosen)
{
    const auto& runner = commands_ui_hooks().file_chooser;
    return runner ? runner(chooser, chosen) : default_runner(chooser, chosen);
}

void edit_option_item(options_model& model, int i, const std::vector<std::string>& title_row)
{
    if (i < 0 || i >= static_cast<int>(model.items().size())) return;
    // A reference into the model: editors that are given a field of item change the record
    // directly. Editors of strings work on the copy in text, which reaches the record through
    // store_text.
    MenuItemRecord& item = model.items()[static_cast<size_t>(i)];
    std::string text = item.text_value;
    switch (item.kind) {
    case MenuItemKind::ANGLE: edit_angle_value(item.caption, item.real_value); break;
    case MenuItemKind::CM: edit_central_meridian(item.integer_value); break;
    case MenuItemKind::COLUMN: pick_data_column(item.caption + " Column", item.integer_value, title_row); break;
    case MenuItemKind::COLOR: pick_colour(item.colour); break;
    case MenuItemKind::FOLDER:
        browse_for_folder(item.caption, text);
        store_text(item.text_value, text);
        if (QWidget* w = QApplication::activeWindow()) {
            w->raise();
            w->update();
        }
        break;
    case MenuItemKind::FONTNAME:
        pick_font_name(text);
        store_text(item.text_value, text);
        break;
    case MenuItemKind::FPICK:
        // The parts are joined without a separator, so program_folder has to end in one.
        pick_file_uniform(program_folder + "Tables/" + item.list_file, item.caption, text);
        store_text(item.text_value, text);
        break;
    case MenuItemKind::FONT2D:
        edit_font_2d(text);
        store_text(item.text_value, text);
        break;
    case MenuItemKind::FONT3D:
        edit_font_3d(text);
        store_text(item.text_value, text);
        break;
    case MenuItemKind::INPUT: {
        std::string chosen;
        if (run_file_chooser(input_file_chooser_for(item.text_value), chosen)) store_text(item.text_value, chosen);
        break;
    }
    case MenuItemKind::OUTPUT: {
        // Cancel keeps the full path the item had.
        std::string chosen;
        if (run_file_chooser(output_file_chooser_for(item.text_value), chosen)) store_text(item.text_value, chosen);
        break;
    }
    case MenuItemKind::INPICT: {
        std::string chosen;
        if (run_file_chooser(input_picture_chooser(), chosen)) store_text(item.text_value, chosen);
        break;
    }
    case MenuItemKind::OUTPICT: {
        std::string chosen;
        if (run_file_chooser(output_picture_chooser_for(item.text_value), chosen)) store_text(item.text_value, chosen);
        break;
    }
    case MenuItemKind::INTEGER:
        edit_integer_value(item.caption, true, item.integer_minimum, item.integer_maximum, item.integer_value);
        break;
    // The two zeros have no effect, because the form reads its limits only when it shows the track
    // bar.
    case MenuItemKind::UINT: edit_integer_value(item.caption, false, 0, 0, item.integer_value); break;
    // The 1 here and the 2 for PTRACK are passed down to data_types_of_kind and decide which
    // records the list offers.
    case MenuItemKind::ITRACK: pick_data_track(item.caption, 1, item.integer_value); break;
    case MenuItemKind::PTRACK: pick_data_track(item.caption, 2, item.integer_value); break;
    case MenuItemKind::LTYPE: {
        // Tested first because calling an empty std::function throws std::bad_function_call. The
        // item then stays as it was; PATTERN and SYMBOL follow the same pattern.
        if (!item_pickers().line_type) {
            report_not_available("The line type picker");
            break;
        }
        TLineTypeRec line_type;
        parse_line_type(item.text_value, line_type);
        item_pickers().line_type(line_type);
        // The picker's bool is not consulted: whatever it leaves in line_type is formatted and
        // stored.
        store_text(item.text_value, line_type_to_text(line_type));
        break;
    }
    case MenuItemKind::PATTERN: {
        if (!item_pickers().pattern) {
            report_not_available("The pattern picker");
            break;
        }
        // The library path makes a round trip: read from the settings, handed to the picker, which
        // may switch files, and written back whatever the picker returns.
        std::string library = read_setting_string("TABLES", "PATTERN_TABLE");
        TPatternFillRec fill = item_pattern(item);
        item_pickers().pattern(library, fill);
        settings_store->write_string("TABLES", "PATTERN_TABLE", library);
        set_item_pattern(item, fill);
        break;
    }
    case MenuItemKind::SYMBOL: {
        if (!item_pickers().symbol) {
            report_not_available("The symbol picker");
            break;
        }
        std::string library = read_setting_string("TABLES", "SYMBOL_TABLE");
        // The symbol number and colour go in as references to the record's own fields, so there is
        // nothing to copy back afterwards.
        item_pickers().symbol(library, item.choice_number, item.current_value, true);
        settings_store->write_string("TABLES", "SYMBOL_TABLE", library);
        break;
    }
    case MenuItemKind::REAL:
        // The two limits are the ends of the track bar; a number typed beyond them is still
        // accepted.
        edit_real_value(item.caption, true, 6, item.real_minimum, item.real_maximum, item.real_value);
        break;
    case MenuItemKind::UREAL: edit_real_value(item.caption, false, 6, 0, 0, item.real_value); break;
    case MenuItemKind::SPECIAL:
        // The section name, not the key, decides what a SPECIAL item opens. A section that is not
        // named here does nothing.
        if (item.section == "2D_LOG_OPTIONS") {
            if (item_pickers().striplog_2d_designer) item_pickers().striplog_2d_designer();
            else report_not_available("The 2D striplog designer");
        } else if (item.section == "3D_LOG_OPTIONS") {
            if (item_pickers().striplog_3d_designer) item_pickers().striplog_3d_designer();
            else report_not_available("The 3D striplog designer");
        } else if (item.section == "PROJECT_DIMENSIONS") {
            show_project_dimensions();
        }
        break;
    case MenuItemKind::STRAT: {
        std::string name = strat_type_name_of_id(item.integer_value);
        // The record holds an id while the picker works with names, so the value is converted both
        // ways. A false return leaves the id alone.
        if (pick_strat_unit(name)) item.integer_value = strat_type_id_of_name(name);
        status_done();
        break;
    }
    case MenuItemKind::STRING:
        edit_string_value(item.caption, text);
        store_text(item.text_value, text);
        break;
    case MenuItemKind::TABLE:
        open_reference_table(item.key, 1);
        // Read only after open_reference_table has returned, so the item takes over what the
        // settings hold by then.
        store_text(item.text_value, read_setting_string("TABLES", item.key));
        break;
    // Kinds without an editor here. As there is no default label, a compiler that checks enum
    // switches can point out a kind added later.
    case MenuItemKind::BCHOICE:
    case MenuItemKind::BOOLEAN:
    case MenuItemKind::CHOICE:
    case MenuItemKind::BLANK:
    case MenuItemKind::HELP: break;
    }
}

std::string option_key_message(const std::string& menu_header, const MenuItemRecord& item)
{
    // The labels are padded to 11 characters, so the values line up in a fixed-pitch font.
    return "Menu:      " + menu_header + "\nGroup:     " + item.section + "\nParameter: " + item.key;
}


std::string option_help_page(const std::string& help_topic)
{
    // The comparison ignores case, but any other topic is returned with its case unchanged.
    return lower_case(help_topic) == "undefined.htm" ? "welcome.htm" : help_topic;
}
