#pragma once
// The project data module: one for the run, created before the main
// window. Its creation opens the settings store and the project object and
// switches to the stored project folder; it announces every re-opened
// project to its observers.
#include <memory>
#include <string>

#include "core/io_error.h"
#include "core/observer.h"
#include "platform/database.h"

class Tdm : public ISubject {
public:
    Tdm();
    ~Tdm() override;
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    void Attach(IObserver* observer) override { subject_.Attach(observer); }
    void Detach(IObserver* observer) override { subject_.Detach(observer); }
    void Notify() override { subject_.Notify(); }

    // Closes the current database and opens the file; the failure, with
    // the file and reason, when it cannot be opened (the caller reports it).
    io_error OpenDatabase(const std::string& file);
    void CloseDatabase();
    // Re-reads the project's data and tells the observers.
    int RefreshDatabase();

    // A compacted copy of the open database: with an empty target the
    // next numbered backup in the project's Backup folder, otherwise the
    // target file (its folder made when missing). The copy is renamed
    // over the target only once it is complete: a failed backup leaves an
    // older target as it was and nothing new behind. The project's own
    // file is never moved or rewritten. Says where the copy went; gives
    // back the reason when no copy could be made (the caller reports it).
    io_error BackupDatabase(const std::string& target);
    // Backup folder + the database file's name with a three-digit number
    // before its extension: the first such name that does not exist (999
    // when all do).
    static std::string GetBackupFileName(const std::string& database_file);

    db_connection& connection() { return connection_; }

private:
    TSubject subject_{this};
    db_connection connection_;
};

extern std::unique_ptr<Tdm> dm;
