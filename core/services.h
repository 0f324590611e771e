#pragma once
// What the layers above hand the core at start-up, in one struct reached
// through core_hooks(). Every layer keeps its own such struct (commands,
// plot files, the forms libraries); the program fills them all in one
// place, and reset_services() puts every one of them back to its empty
// state. An empty member means the core's own fallback: messages go to
// the status line and log, nothing waits, nothing is shown.
#include <functional>
#include <string>

#include "core/global_obj.h"
#include "core/message_box.h"
#include "core/project_dimensions.h"
#include "core/system_copy.h"

// The calls go up because message boxes, cursors and the event pump are
// Qt Widgets' (widgets/) and the forms are the ui/ libraries', which the
// core may not include.
struct core_services {
    // Shows a message interactively (message_box falls back to the log).
    message_box_handler message_box;
    // Asks a question interactively (message_dialog falls back to the
    // default answer).
    message_dialog_handler message_dialog;
    // Makes the screen cursor the ordinary arrow again.
    void (*reset_screen_cursor)() = nullptr;
    // Shows and hides the busy cursor of busy_cursor_scope.
    void (*busy)(bool busy) = nullptr;
    // Processes pending window events during long runs.
    void (*event_pump)() = nullptr;
    // Puts the default cursor back when a status monitor ends.
    void (*default_cursor)() = nullptr;
    // Writes the default values of a new settings file.
    void (*create_default_settings)() = nullptr;
    // Saves the command files' global variables before the settings.
    void (*write_global_variables)() = nullptr;
    // The global variables record that module initialisation logs.
    std::string (*global_variables)() = nullptr;
    // Opens the error file of an import that left rows out.
    void (*view_import_errors)(const std::string& file) = nullptr;
    // Shows the application's hint line (the main window installs it).
    std::function<void(const std::string& text)> application_hint;
    // Runs the first-time copy of the system files in its own form.
    std::function<void(const std::function<void(const copy_line_sink&)>& copy)> first_time_copy;
    // Switching projects and scanning their dimensions.
    project_database_services project_database;
    project_dimensions_services project_dimensions;
};
core_services& core_hooks();

// Puts every layer's services back to their empty state.
void reset_services();

// A layer's services struct, one per type, enrolled with reset_services()
// the first time it is reached (a struct never reached is still empty).
// Each layer's accessor returns layer_services<its struct>().
void enrol_services_reset(void (*reset)());
template <class Services>
Services& layer_services()
{
    static Services services;
    static const bool enrolled = (enrol_services_reset([] { services = Services{}; }), true);
    (void)enrolled;
    return services;
}
