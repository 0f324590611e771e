/*
 * Runs the import of a gINT project: it waits for the automation server, asks for two files, has
 * the server write an exchange text file and passes that file to TdmLoad::ImportExchange. The
 * server, the clock and the pause come from gint_hooks(), with real time used where the clock or
 * the pause is not set. Messages go through run_context, and the outcome comes back as an
 * io_error.
 */
#include "exchange/gint_import.h"

#include <chrono>
#include <cmath>
#include <filesystem>

#include "commands/program_routines.h"
#include "core/file_routines.h"
#include "core/global_obj.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/run_context.h"
#include "boreholedb/routine_ids.h"
#include "exchange/load_data_module.h"
#include "exchange/ov99_well_writer.h"

namespace {

const char* const gint_not_available_text = "It appears gINT is not available on this computer.";

double gint_seconds_now()
{
    if (const auto& now = gint_hooks().seconds_now) return now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void gint_pause(int milliseconds)
{
    if (const auto& pause = gint_hooks().pause) pause(milliseconds);
    else wait_ms(milliseconds);
}

// Waits for the server to finish starting; false (after the message) when
// it is missing or not ready in time.
bool wait_for_gint(gint_server& server, run_context& context)
{
    const double start = gint_seconds_now();
    for (;;) {
        // Elapsed time is taken before the pause, so the first pass shows 30 seconds, and a pass
        // that begins at 30 seconds or later pauses once more and gives up without asking the
        // server.
        const int elapsed = static_cast<int>(std::floor(gint_seconds_now() - start));
        context.status("Loading gINT - trying for " + std::to_string(gint_wait_seconds - elapsed) + " seconds...");
        gint_pause(1000);
        if (elapsed >= gint_wait_seconds) break;
        try {
            // A plain false counts the same as gint_starting: the loop goes round again.
            if (server.ready()) return true;
        } catch (const gint_starting&) {
            // Still starting: ask again after the next pause.
        } catch (const gint_missing&) {
            break;
        }
    }
    context.error(gint_not_available_text);
    return false;
}

} // namespace

gint_services& gint_hooks() { return layer_services<gint_services>(); }

io_error import_gint_project(TdmLoad& module, const exchange_import_options& options, run_context& context)
{
    std::unique_ptr<gint_server> server;
    if (const auto& make = gint_hooks().make_server) server = make();
    if (!server) {
        // No automation server on this platform: nothing is touched.
        context.error(gint_not_available_text);
        return told_failure();
    }
    // The separator is added only where it is missing; an empty folder gives the bare name
    // "temp.$$$", relative to the current directory.
    std::string folder = project_folder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string exchange_file = folder + "temp.$$$";

    if (!wait_for_gint(*server, context)) return told_failure();
    const std::string project = exchange_choose_open_file(
        "Select gINT project file", "gINT Project file (*.gpj)|*.gpj|All files (*.*)|*.*", server->folder(1), "");
    if (project.empty()) return {};
    const std::string correspondence =
        exchange_choose_open_file("Select gINT correspondence file",
                                  "gINT Correspondence file (*.gcx)|*.gcx|All files (*.*)|*.*", server->folder(2), "");
    if (correspondence.empty()) return {};
    int result = 0;
    server->export_project(6, project, 0, exchange_file, correspondence, 0, 0, result);
    server.reset();

    // The exported file always has its column titles, and the setting is
    // left saying so.
    if (settings_store) settings_store->write_bool("BM_EXCHANGE", "INCLUDE_COLUMN_TITLES", true);
    // The options are const and belong to the caller, so the flag is set on a copy.
    exchange_import_options with_titles = options;
    with_titles.column_titles = true;
    const io_error imported = module.ImportExchange(0, exchange_file, with_titles, context);
    // The error_code form of remove does not throw, so a file that cannot be deleted does not turn
    // the import into a failure.
    std::error_code ec;
    std::filesystem::remove(exchange_file, ec);
    module.UpdateTypeRanges();
    module.close_connection();
    const io_error computed = recalculate_flagged_xyz();
    // The steps above run even after a failed import, whose error is returned in preference to one
    // from the recalculation.
    return imported.failed() ? imported : computed;
}

io_error TdmLoad::ImportGint(const exchange_import_options& options, run_context& context)
{
    return import_gint_project(*this, options, context);
}
