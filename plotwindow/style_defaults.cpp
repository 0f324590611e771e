#include "plotwindow/style_defaults.h"

#include "core/globals.h"
#include "core/message_box.h"

std::unique_ptr<TCustomDefaults> plot_defaults_store;

TIniDefaults::TIniDefaults() : TIniDefaults(user_folder + "VskDefaults.ini") {}

TIniDefaults::TIniDefaults(const std::string& file_name) : store_(file_name) {}

// Every read and write starts from the file as it is on disk, so that
// nothing is cached: another store on the same file, or an edit by hand,
// is seen at once and never overwritten with older values.
std::string TIniDefaults::ReadString(const std::string& s, const std::string& k, const std::string& d)
{
    store_.load();
    return store_.read_string(s, k, d);
}
double TIniDefaults::ReadFloat(const std::string& s, const std::string& k, double d)
{
    store_.load();
    return store_.read_float(s, k, d);
}
int TIniDefaults::ReadInteger(const std::string& s, const std::string& k, int d)
{
    store_.load();
    return store_.read_integer(s, k, d);
}
bool TIniDefaults::ReadBool(const std::string& s, const std::string& k, bool d)
{
    store_.load();
    return store_.read_bool(s, k, d);
}
void TIniDefaults::WriteString(const std::string& s, const std::string& k, const std::string& v)
{
    store_.load();
    store_.write_string(s, k, v);
    flush();
}
void TIniDefaults::WriteFloat(const std::string& s, const std::string& k, double v)
{
    store_.load();
    store_.write_float(s, k, v);
    flush();
}
void TIniDefaults::WriteInteger(const std::string& s, const std::string& k, int v)
{
    store_.load();
    store_.write_integer(s, k, v);
    flush();
}
void TIniDefaults::WriteBool(const std::string& s, const std::string& k, bool v)
{
    store_.load();
    store_.write_bool(s, k, v);
    flush();
}

void TIniDefaults::flush()
{
    std::string error;
    if (!store_.save(&error)) message_box(dialog_kind::error, error);
}
