// Copies plot objects to the clipboard or pastes them, one process each,
// for the test that passes them between two processes.
//   plot_clipboard_tool copy <system folder> <image file>
//       writes the copied image to <image file>, puts it on the clipboard,
//       prints "ready" and serves the clipboard until another program
//       takes it over (or 60 s pass).
//   plot_clipboard_tool copy-corrupt
//       the same with a block that is no plot file.
//   plot_clipboard_tool paste <system folder> <file>
//       writes the pasted block to <file> and loads it into an object
//       list as the plot window does, which checks it like any plot file.
//   plot_clipboard_tool window-copy <system folder> <plot file>
//       writes a plot of two objects to <plot file>, opens it in a plot
//       window, selects everything and copies it with the window's Copy,
//       prints "ready" and serves the clipboard as copy does.
//   plot_clipboard_tool window-paste <system folder> <plot file>
//       opens a plot window on a new plot of one line, pastes twice with
//       the window's Paste and saves the window's plot to <plot file>.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "plotfile/plot_clipboard.h"
#include "core/globals.h"
#include "core/ini_store.h"
#include "core/settings_store.h"
#include "plotwindow/plot_editing.h"
#include "plotwindow/ui/plot_window.h"
#include "core/message_box.h"
#include "plotfile/plot_format.h"
#include "plotfile/plot_object_list.h"
#include "plotfile/plot_writer.h"

namespace {
// The settings a plot window reads: the libraries of the System folder.
// The window's temporaries (undo files, the clipboard file and the list
// of this run's temporaries) go to a user folder under HOME, never to the
// current folder.
void plot_window_settings(const std::string& system)
{
    program_folder = system + "/../";
    const char* home = std::getenv("HOME");
    user_folder = std::string(home && *home ? home : "/tmp") + "/Documents/Orvane2006/System/";
    std::filesystem::create_directories(user_folder);
    settings_store = std::make_unique<ini_store>();
    settings_store->write_string("TABLES", "PATTERN_TABLE", system + "/ov_pat.pat");
    settings_store->write_string("TABLES", "SYMBOL_TABLE", system + "/ov_sym.sym");
    settings_store->write_string("VS2D_OPTIONS", "UNDO_LEVELS", "5");
    settings_store->write_string("VS2D_OPTIONS", "SIZE_DRAG_HANDLE", "255");
    settings_store->write_string("VS2D_OPTIONS", "VERTEX_HANDLE", "65280");
    settings_store->write_bool("GENERAL", "REMINDERS", false);
}

int serve(QGuiApplication& app)
{
    std::cout << "ready" << std::endl;
    QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &app, [&app] {
        if (!clipboard_has_plot_objects()) app.quit();
    });
    QTimer::singleShot(60000, &app, &QGuiApplication::quit);
    return app.exec();
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const std::string mode = argc > 1 ? argv[1] : "";
    if ((mode == "window-copy" || mode == "window-paste") && argc == 4) {
        const std::string system = argv[2], file = argv[3];
        plot_window_settings(system);
        message_scope collected;
        std::unique_ptr<TVS2DFrm> window;
        if (mode == "window-copy") {
            g_primal_object writer(system + "/ov_pat.pat", system + "/ov_sym.sym");
            writer.begin_plot(file);
            writer.write_line(0, TLineTypeRec{1, 2, 255}, 10, 20, 30, 40, true);
            writer.write_circle(0, {5, 5}, circle_fields{.Radius = 2, .Filled = true, .Border = true,
                                .BorderStyle = TLineTypeRec{}}, 255, true);
            writer.finish();
            window = std::make_unique<TVS2DFrm>();
            window->LoadPlot(file, true);
            window->editor().select_all();
            window->Copy1Click();
            if (!clipboard_has_plot_objects()) return 1;
            return serve(app);
        }
        if (!clipboard_has_plot_objects()) {
            std::cout << "no plot objects on the clipboard" << std::endl;
            return 2;
        }
        g_primal_object writer(system + "/ov_pat.pat", system + "/ov_sym.sym");
        writer.begin_plot(file);
        writer.write_line(0, TLineTypeRec{0, 1, 0}, 0, 0, 200, 100, true);
        writer.finish();
        window = std::make_unique<TVS2DFrm>();
        window->LoadPlot(file, true);
        window->Paste1Click();
        window->Paste1Click();
        if (io_error failure = window->model().save_to(file)) collected.messages.emplace_back(dialog_kind::error, failure.text);
        const std::vector<std::string> messages = collected.texts();
        if (messages.empty()) std::cout << "pasted into a window of " << window->model().plot.Count() << " objects" << std::endl;
        else
            for (const std::string& m : messages) std::cout << "refused: " << m << std::endl;
        QGuiApplication::clipboard()->setText("pasted");
        QTimer::singleShot(200, &app, &QGuiApplication::quit);
        app.exec();
        window.reset();
        return messages.empty() ? 0 : 3;
    }
    if (mode == "copy" && argc == 4) {
        const std::string system = argv[2];
        g_primal_object writer(system + "/ov_pat.pat", system + "/ov_sym.sym");
        writer.begin_plot(std::string(argv[3]) + ".tmp");
        writer.write_line(0, TLineTypeRec{1, 2, 255}, 10, 20, 30, 40, true);
        writer.write_circle(0, {5, 5}, circle_fields{.Radius = 2, .Filled = true, .Border = true,
                            .BorderStyle = TLineTypeRec{}}, 255, true);
        std::ofstream(argv[3], std::ios::binary) << writer.image();
        if (!put_plot_objects_on_clipboard(&writer)) return 1;
        writer.seek(0);
        return serve(app);
    }
    if (mode == "copy-corrupt") {
        file_object block;
        block.begin_write();
        block.write_stream("this is not a plot file");
        if (!put_plot_objects_on_clipboard(&block)) return 1;
        return serve(app);
    }
    if (mode == "paste" && argc == 4) {
        if (!clipboard_has_plot_objects()) {
            std::cout << "no plot objects on the clipboard" << std::endl;
            return 2;
        }
        const std::optional<std::string> image = get_plot_objects_from_clipboard();
        if (!image) return 2;
        const std::string system = argv[2], file = argv[3];
        // The installed tables beside the System folder: the error texts.
        program_folder = system + "/../";
        std::ofstream(file, std::ios::binary) << *image;
        message_scope collected;
        plot_layer_tree layers;
        TVskList pasted(true);
        pasted.LayerTree = &layers;
        pasted.pattern_file = system + "/ov_pat.pat";
        pasted.symbol_file = system + "/ov_sym.sym";
        if (const io_error refused = pasted.LoadFromFile(file, false))
            collected.messages.emplace_back(dialog_kind::error, refused.text);
        const std::vector<std::string> messages = collected.texts();
        const bool plot = messages.empty();
        if (plot) std::cout << "pasted " << image->size() << " bytes, " << pasted.Count() << " objects" << std::endl;
        else std::cout << "refused: " << messages.front() << std::endl;
        // Take the clipboard over, so that the copying process ends.
        QGuiApplication::clipboard()->setText("pasted");
        QTimer::singleShot(200, &app, &QGuiApplication::quit);
        app.exec();
        return plot ? 0 : 3;
    }
    std::cerr << "usage: plot_clipboard_tool copy <system folder> <image file> | copy-corrupt | paste <system folder> <file>"
                 " | window-copy <system folder> <plot file> | window-paste <system folder> <plot file>\n";
    return 64;
}
