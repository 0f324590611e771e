// A new user's first lithology section: on a copy of the sample project
// Millbrook with the settings a first start writes, the Borehole Manager's
// Lithology > Section item runs through its options dialog (confirmed as
// its OK button does where nobody sees it), builds a new lithology model
// and shows the section in a plot window. With OV_SCREENSHOT_FOLDER set,
// the main window and the plot window are saved there as pictures.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/ov2006/program_wiring.h"
#include "boreholedb/data_module.h"
#include "commands/program_routines.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/ui/main_window.h"
#include "core/variable_table.h"
#include "plotfile/line_objects.h"
#include "plotfile/text_object.h"
#include "plotwindow/ui/plot_window.h"
#include "tests/boreholedb/project_test_support.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

std::vector<TVS2DFrm*> plot_windows()
{
    std::vector<TVS2DFrm*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<TVS2DFrm*>(w); f && f->isVisible()) out.push_back(f);
    return out;
}

// What a plot list holds: the colours of its fills and its texts.
struct plot_contents {
    int fills = 0;
    std::set<int32_t> fill_colours;
    std::set<std::string> texts;
};

plot_contents contents_of(TVS2DFrm& plot)
{
    plot_contents out;
    const TVskList& list = plot.model().plot;
    for (int i = 0; i < list.Count(); ++i) {
        TVSBase* object = list.GetItem(i);
        if (auto* fill = dynamic_cast<TVSPolyfill*>(object)) {
            ++out.fills;
            out.fill_colours.insert(fill->BackgroundColour);
        } else if (auto* text = dynamic_cast<TVsText*>(object)) {
            out.texts.insert(text->Text);
        }
    }
    return out;
}

} // namespace

TEST(FirstSection, TheLithologySectionOfTheMenusBuildsItsModelAndShowsTheSection)
{
    project_test::prepare_user_folder();
    const std::string project = test_env::home() + "/Documents/Orvane2006/Samples/Millbrook";
    fs::create_directories(project);
    for (const auto& entry : fs::directory_iterator(OV_SAMPLE_PROJECT))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), project + "/" + entry.path().filename().string());
    project_test::start_data_module(project);
    program_folder = std::string(OV_SOURCE_DIR) + "/";
    // The system files a first start copies into the user folder.
    fs::copy(program_folder + "System", user_folder, fs::copy_options::recursive | fs::copy_options::skip_existing);
    product_code = "OV2006";
    // The settings of a first start.
    ASSERT_FALSE(create_default_settings().failed());
    ASSERT_FALSE(build_variable_lookup_table().failed());
    settings_store->write_string("GENERAL", "PROJECT_FOLDER", project);
    settings_store->write_bool("GENERAL", "MAIN_MENU_FULLSCREEN", false);
    register_program_commands();
    register_program_ui();
    {
        TOV window(dm.get());
        window.resize(1024, 720);
        window.show();
        window.switch_to_borehole_manager();
        QCoreApplication::processEvents();
        QAction* section = nullptr;
        for (QAction* a : window.findChildren<QAction*>())
            if (a->objectName() == "lith_section_") section = a;
        ASSERT_NE(section, nullptr);
        // The logs are ticked in the options, so that the boreholes are named on the section.
        settings_store->write_bool("PLOT_LOGS", "ADD_2D_LOGS", true);
        {
            message_scope messages;
            section->trigger();
            QCoreApplication::processEvents();
            for (const std::string& t : messages.texts()) {
                EXPECT_EQ(t.find("does not exist"), std::string::npos) << t;
                EXPECT_EQ(t.find("rror"), std::string::npos) << t;
                EXPECT_EQ(t.find("No section line"), std::string::npos) << t;
            }
        }
        EXPECT_TRUE(fs::is_regular_file(settings_store->read_string("LITHOMOD", "NEW_MODEL_NAME", "")))
            << "the new model was built";
        // The section (and the windows of whatever else its options add).
        const std::vector<TVS2DFrm*> plots = plot_windows();
        ASSERT_GE(plots.size(), 1u);
        // One of the windows is the section through the site: the model's
        // cells in the colours of several lithologies, and the logs' names.
        bool section_found = false;
        for (TVS2DFrm* plot : plots) {
            const plot_contents c = contents_of(*plot);
            if (c.fills < 100) continue;
            section_found = true;
            EXPECT_GE(c.fill_colours.size(), 3u) << "the cells show several lithologies";
            int names = 0;
            for (const std::string& t : c.texts)
                if (t.rfind("BH-", 0) == 0 || t.rfind("MW-", 0) == 0) ++names;
            EXPECT_GE(names, 2) << "the boreholes near the line are named";
        }
        EXPECT_TRUE(section_found) << "no window holds the cells of a section";
        for (size_t i = 0; i < plots.size(); ++i) {
            TVS2DFrm* plot = plots[i];
            plot->resize(1000, 620);
            QCoreApplication::processEvents();
            // Fitted to the window, as the tool bar's Fit shows it.
            for (QAction* a : plot->findChildren<QAction*>())
                if (a->text().remove('&') == "Fit") {
                    a->trigger();
                    break;
                }
            QCoreApplication::processEvents();
            const QImage picture = plot->grab().toImage();
            // A section holds many colours: the lithology fill and the logs.
            std::set<QRgb> colours;
            for (int y = 0; y < picture.height(); y += 3)
                for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y) & 0xFFFFFF);
            if (i == 0) EXPECT_GT(colours.size(), 6u);
            if (const char* folder = std::getenv("OV_SCREENSHOT_FOLDER"))
                picture.save(QString::fromStdString(std::string(folder) + "/lithology_section_from_the_menus_" +
                                                    std::to_string(i + 1) + ".png"));
        }
        if (const char* folder = std::getenv("OV_SCREENSHOT_FOLDER"))
            window.grab().save(QString::fromStdString(std::string(folder) + "/main_window_after_the_section.png"));
        for (TVS2DFrm* plot : plots) {
            plot->model().modified = false;
            plot->close();
        }
        window.close();
        QCoreApplication::processEvents();
    }
    clear_registered_routines();
    project_test::end_data_module();
}
