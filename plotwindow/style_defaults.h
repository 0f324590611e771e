#pragma once
// The style-defaults store of the plot objects over VskDefaults.ini;
// the interface TCustomDefaults lives with the objects (plotfile).
#include <functional>
#include <memory>
#include <string>

#include "core/ini_store.h"
#include "plotfile/custom_defaults.h"

// The store over "VskDefaults.ini" in the user folder. Every operation
// goes to the file: a read sees the file as it is now, a write is on disk
// when the call returns, saved under the file's lock and merged with what
// another program wrote meanwhile. A missing file, section or key, or a value that
// is not of the expected kind, gives the caller's default.
class TIniDefaults : public TCustomDefaults {
public:
    TIniDefaults();
    explicit TIniDefaults(const std::string& file_name);

    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& default_text) override;
    double ReadFloat(const std::string& section, const std::string& key, double default_value) override;
    int ReadInteger(const std::string& section, const std::string& key, int default_value) override;
    bool ReadBool(const std::string& section, const std::string& key, bool default_value) override;
    void WriteString(const std::string& section, const std::string& key, const std::string& text) override;
    void WriteFloat(const std::string& section, const std::string& key, double value) override;
    void WriteInteger(const std::string& section, const std::string& key, int value) override;
    void WriteBool(const std::string& section, const std::string& key, bool value) override;

private:
    // Loads the file, makes the change and saves it merged, under the
    // file's lock.
    void write_locked(const std::function<void()>& change);
    ini_store store_;
};

// The one store of the run, made by the program after the main window.
extern std::unique_ptr<TCustomDefaults> plot_defaults_store;
