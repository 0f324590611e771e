#pragma once
// The store of the plot objects' style defaults: per object class (the
// section), the style a new object of that class starts with. The plot
// objects read and write their style through this interface; the plot
// window supplies the store (plotwindow/style_defaults.h, over the file
// VskDefaults.ini), so the objects never depend on the window.
#include <string>

class TCustomDefaults {
public:
    virtual ~TCustomDefaults() = default;
    // A read of a missing key gives the default; nothing is reported.
    virtual std::string ReadString(const std::string& section, const std::string& key,
                                   const std::string& default_text) = 0;
    virtual double ReadFloat(const std::string& section, const std::string& key, double default_value) = 0;
    virtual int ReadInteger(const std::string& section, const std::string& key, int default_value) = 0;
    virtual bool ReadBool(const std::string& section, const std::string& key, bool default_value) = 0;
    virtual void WriteString(const std::string& section, const std::string& key, const std::string& text) = 0;
    virtual void WriteFloat(const std::string& section, const std::string& key, double value) = 0;
    virtual void WriteInteger(const std::string& section, const std::string& key, int value) = 0;
    virtual void WriteBool(const std::string& section, const std::string& key, bool value) = 0;
};
