#include "plotwindow/style_defaults.h"

#include <QLockFile>
#include <QString>

#include "core/globals.h"
#include "core/message_box.h"
#include "core/status.h"

namespace {

// Other programs on the same user folder keep their style defaults in the
// same file: a write reads the file, changes its key and saves it under
// the file's lock, merging with what is on disk, so no program's write
// loses another's.
constexpr int style_defaults_lock_stale_ms = 10000;
constexpr int style_defaults_lock_wait_ms = 15000;

} // namespace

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
    write_locked([&] { store_.write_string(s, k, v); });
}
void TIniDefaults::WriteFloat(const std::string& s, const std::string& k, double v)
{
    write_locked([&] { store_.write_float(s, k, v); });
}
void TIniDefaults::WriteInteger(const std::string& s, const std::string& k, int v)
{
    write_locked([&] { store_.write_integer(s, k, v); });
}
void TIniDefaults::WriteBool(const std::string& s, const std::string& k, bool v)
{
    write_locked([&] { store_.write_bool(s, k, v); });
}

void TIniDefaults::write_locked(const std::function<void()>& change)
{
    QLockFile lock(QString::fromStdString(store_.file_name() + ".lock"));
    lock.setStaleLockTime(style_defaults_lock_stale_ms);
    if (!lock.tryLock(style_defaults_lock_wait_ms))
        status_message("The style defaults file could not be locked; it is saved without the lock.");
    store_.load();
    change();
    std::string error;
    if (!store_.save_merged(&error)) message_box(dialog_kind::error, error);
}
