#pragma once
// The 3D scenes a command writes, read back as the viewer gets them: a
// project folder for the scene writer set up as the writer's own tests do
// (tests/striplogs/scene_test_support.h), and a stand-in viewer that keeps
// every scene it is started on, as text and as the element listing of
// Python's XML parser (scene_dump.py).
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/global_obj.h"
#include "core/ini_store.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "plotfile/plot_services.h"
#include "scene/scene_writer.h"
#include "tests/striplogs/scene_test_support.h"
#include "tests/support/test_env.h"

namespace scene_capture_test {

class scene_capture {
public:
    // Fills in the settings the scene writer reads that the store lacks
    // (the test's own settings are kept), makes the project folder with an
    // empty database the current project and starts the viewer stand-in.
    scene_capture()
    {
        ini_store defaults;
        scene_test::write_scene_settings(defaults);
        for (const std::string& section : defaults.section_names())
            for (const std::string& key : defaults.key_names(section))
                if (!settings_store->value_exists(section, key))
                    settings_store->write_string(section, key, defaults.read_string(section, key, ""));
        project = test_env::make_folder("Project");
        project.pop_back();
        test_env::write_file(database_file_of(project), "");
        core_hooks().project_database.open_database = [](const std::string&) { return true; };
        global_obj = std::make_unique<TGlobalObj>();
        global_obj->SetProjectFolder(project);
        // The size the skirt's tubes are measured against, when the test
        // has not chosen one.
        if (!plot_hooks().project.diagram_size) plot_hooks().project.diagram_size = [] { return 1000.0; };
        scene_hooks().start_viewer = [this](const std::string& file) {
            files.push_back(file);
            texts.push_back(test_env::read_file(file));
            elements.push_back(scene_test::dump(file));
            if (on_view) on_view(file);
        };
    }
    ~scene_capture() { global_obj.reset(); }
    scene_capture(const scene_capture&) = delete;
    scene_capture& operator=(const scene_capture&) = delete;

    size_t count() const { return files.size(); }
    // The scene shown last, as listed by scene_dump.py.
    const std::vector<std::string>& last() const { return elements.back(); }

    std::string project;
    std::vector<std::string> files, texts;
    std::vector<std::vector<std::string>> elements;
    // Called after each scene is kept, with its file.
    std::function<void(const std::string& file)> on_view;
};

// The listing's line after its indentation.
inline std::string unindented(const std::string& line)
{
    const size_t at = line.find_first_not_of(' ');
    return at == std::string::npos ? std::string() : line.substr(at);
}

// The element whose line is `head` (after the indentation) and what it
// holds: the listing's lines from the first such line up to the next one
// indented no deeper; empty when there is none.
inline std::vector<std::string> element_of(const std::vector<std::string>& listing, const std::string& head)
{
    const auto first = std::find_if(listing.begin(), listing.end(),
                                    [&head](const std::string& line) { return unindented(line) == head; });
    if (first == listing.end()) return {};
    const size_t depth = first->find_first_not_of(' ');
    auto end = first + 1;
    while (end != listing.end() && end->find_first_not_of(' ') > depth) ++end;
    return {first, end};
}

// The text of the first element `tag` of the listing that holds text
// ("TAG = text"); "<none>" when there is none.
inline std::string text_of(const std::vector<std::string>& listing, const std::string& tag)
{
    for (const std::string& line : listing) {
        const std::string element = unindented(line);
        if (element.compare(0, tag.size() + 3, tag + " = ") == 0) return element.substr(tag.size() + 3);
    }
    return "<none>";
}

// How many of the listing's lines are `line` after their indentation.
inline size_t count_of(const std::vector<std::string>& listing, const std::string& line)
{
    return size_t(std::count_if(listing.begin(), listing.end(),
                                [&line](const std::string& l) { return unindented(l) == line; }));
}

} // namespace scene_capture_test
