#pragma once
// The project object: the current project folder and the preferences
// that go with it. One instance, global_obj, created by the data module.
#include <memory>
#include <string>

class TGlobalObj {
public:
    TGlobalObj();

    // Switches the current project to folder (one trailing "/" removed)
    // and records it under GENERAL/PROJECT_FOLDER.
    void SetProjectFolder(const std::string& folder);
    const std::string& ProjectFolder() const { return project_folder_; }
    bool FullScreen() const { return full_screen_; }

    std::string help_folder_text = "UNDEFINED";
    std::string online_help_base = "UNDEFINED";

private:
    std::string project_folder_;
    bool full_screen_ = true;
};

extern std::unique_ptr<TGlobalObj> global_obj;

// The current project folder, empty when there is no project object.
std::string project_folder();
