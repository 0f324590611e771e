#pragma once
// The project data module: one for the run, created before the main
// window. Its creation opens the settings store and the project object and
// switches to the stored project folder. It owns the connection to the
// project database and the fixed queries and commands over it; the
// current row of the borehole list qLocation is the current borehole of
// the whole program. It announces every re-opened project to its
// observers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "core/observer.h"
#include "platform/database.h"
#include "platform/record_set.h"

struct xyz_point;

// The open-file dialog of Tdm::ChooseDatabaseFile. Filters are
// "description|patterns" pairs separated by "|".
struct database_file_dialog {
    std::string title;
    std::string filter;
    std::string default_extension;
    std::string start_folder;
    bool must_exist = true;
};

// What the layers above hand the data module.
struct data_module_services {
    // Runs the file dialog; true with the chosen file on OK. Without one
    // the dialog counts as cancelled.
    std::function<bool(const database_file_dialog& dialog, std::string& chosen)> choose_file;
};
data_module_services& data_module_hooks();

// The start-up check of the database library: logs its version and shows
// an error (the program goes on) when it is older than 3.27, which first
// wrote compacted copies. The text of that error, empty when the version
// is recent enough.
std::string data_access_problem(int version_number, const std::string& version_text);
class run_context;
// Tells the library's version as a status line and the problem as an
// error; false when there is a problem.
bool check_data_access_components(run_context& context);

// True when part occurs in text, both upper-cased by the locale's rules.
bool contains_text_ci(const std::string& text, const std::string& part);
// Every occurrence of old_text replaced by new_text (case-sensitive).
std::string replace_all_text(const std::string& text, const std::string& old_text, const std::string& new_text);

class run_context;

class Tdm : public ISubject {
public:
    Tdm();
    ~Tdm() override;
    Tdm(const Tdm&) = delete;
    Tdm& operator=(const Tdm&) = delete;

    void Attach(IObserver* observer) override { subject_.Attach(observer); }
    void Detach(IObserver* observer) override { subject_.Detach(observer); }
    void Notify() override { subject_.Notify(); }

    // Closes the current database and opens the file in its place. When
    // it cannot be opened the previous database is opened again (and its
    // observers told) and the failure, naming the file, is given back.
    io_error OpenDatabase(const std::string& file);
    // Closes the connection; every record set on it closes.
    void CloseDatabase();
    // Opens the database again when it was closed, re-opens the borehole
    // list, rebuilds the project dimensions, offers a compacting backup
    // when more than 10,000,000 bytes could be reclaimed, and tells the
    // observers. 1; 0 when the database could not be opened (reported).
    int RefreshDatabase();
    // The change counter of the database file (database_change_counter):
    // it moves with every write, also one made on another connection.
    int64_t ChangeCounter() const;
    // After a command: refreshes as RefreshDatabase does when the file was
    // written since the counter read before the command and the module has
    // not refreshed since, so that the borehole list, its observers and
    // the dimensions show what the command wrote. 1 when it refreshed.
    int RefreshAfterWrites(int64_t counter_before);

    // A compacted copy of the open database: with an empty target the
    // next numbered backup in the project's Backup folder, otherwise the
    // target file (its folder made when missing). The copy is renamed
    // over the target only once it is complete: a failed backup leaves an
    // older target as it was and nothing new behind. The project's own
    // file is never moved; after a numbered backup it is compacted in
    // place when it has free pages. Says where the copy went; gives back
    // the reason when no copy could be made (the caller reports it). A
    // failed compaction is told on the context's status line; without a
    // context, the program's.
    io_error BackupDatabase(const std::string& target, run_context& context);
    io_error BackupDatabase(const std::string& target);
    // Backup folder + the database file's name with a three-digit number
    // before its extension: the first such name that does not exist (999
    // when all do).
    static std::string GetBackupFileName(const std::string& database_file);

    // The one change callback (a second replaces the first).
    void SetChangeCallback(std::function<void()> callback) { change_callback_ = std::move(callback); }
    // Calls it when set and the borehole list's controls are enabled.
    void NotifyBoreholeChanged();
    // Posts every record set of the module that is in edit or insert
    // state, in the module's order; a refused post raises
    // std::runtime_error with the database's reason.
    void PostAllEdits();
    // Posts a pending edit of the query, closes it, sets its parameter
    // BhId (-1: the current borehole) and opens it; false when the edit
    // could not be posted (the query stays as it was) or the query could
    // not be opened (the reason is in the query's last_error()).
    bool OpenForBorehole(db_record_set& query, int64_t borehole);
    // The module's record set of that name: a pending edit posted, closed
    // and opened again. False when there is none, its edit is refused or
    // it does not open.
    bool ReopenDataSetByName(const std::string& name);
    // Runs SQL text that a user wrote (a command file's SQL: block) with
    // the refusals of db_connection::execute_user_sql, then closes and
    // re-opens the database. The message is "N Record(s) Affected", or
    // the error.
    bool ExecuteSql(const std::string& sql, std::string& message);
    // The file dialog for a database file, starting in the project
    // folder; the file is unchanged when it is cancelled.
    bool ChooseDatabaseFile(std::string& file);

    // Borehole queries (boreholedb/borehole_queries.cpp). Statements that
    // the database refuses raise database_error (borehole_queries.h); the
    // data sets handed out belong to the caller.
    std::unique_ptr<db_record_set> OpenLithTypes(uint8_t all_types, const std::string& order_column);
    std::unique_ptr<db_record_set> OpenStratTypes(uint8_t all_types, const std::string& order_column);
    std::unique_ptr<db_record_set> OpenHydroStratTypes(uint8_t all_types, const std::string& order_column);
    std::unique_ptr<db_record_set> OpenWellConstructionTypes(uint8_t all_types, const std::string& order_column);
    bool LocateLithType(int64_t lith_type_id);
    bool LocateStratType(int64_t strat_type_id);
    bool LocateHydroStratType(int64_t hydro_strat_type_id);
    bool LocateWellConstType(int64_t well_const_type_id);
    void GetIntervalTypeName(int64_t interval_type_id, std::string& name);
    void GetPointTypeName(int64_t point_type_id, std::string& name);
    std::unique_ptr<db_record_set> OpenIntervalValues(int64_t borehole, int64_t interval_type_id);
    std::unique_ptr<db_record_set> OpenPointValues(int64_t borehole, int64_t point_type_id);
    void GetIntervalTypeRange(int64_t interval_type_id, std::string& name, double& minimum, double& maximum);
    void GetPointTypeRange(int64_t point_type_id, std::string& name, double& minimum, double& maximum);
    std::unique_ptr<db_record_set> OpenPickedLocations();
    std::unique_ptr<db_record_set> OpenPickedStratigraphy();
    std::unique_ptr<db_record_set> OpenAllStratigraphy();
    std::unique_ptr<db_record_set> OpenAllHydroStratigraphy();
    std::unique_ptr<db_record_set> OpenLithologyIntervals(int64_t borehole);
    std::unique_ptr<db_record_set> OpenWellConstruction(int64_t borehole);
    std::unique_ptr<db_record_set> OpenLocationRow(int64_t borehole);
    int BoreholeCount() const;
    int EnabledBoreholeCount();
    int64_t FindNearestBorehole(bool enabled_only, std::string& name, double easting, double northing);
    void GetProjectExtents(xyz_point& maximum, xyz_point& minimum, uint8_t all_boreholes);
    void SetProjectLimits();
    void GetProjectInfo(const std::string& category, const std::string& item, std::string& value);
    void SetProjectInfo(const std::string& category, const std::string& item, const std::string& value);
    double GetProjectInfoReal(const std::string& category, const std::string& item, double default_value);
    void SetProjectInfoReal(const std::string& category, const std::string& item, double value);
    int32_t GetProjectInfoInteger(const std::string& category, const std::string& item, int32_t default_value);
    void SetProjectInfoInteger(const std::string& category, const std::string& item, int32_t value);
    void EnableAllBoreholes(bool enable);
    void ClearFences();
    void ClearSections();

    // The database file that the module opens (empty: none).
    const std::string& ConnectionString() const { return connection_string_; }
    db_connection& connection() { return ADOConnection1; }

    // The record set or command of that component name, or null.
    db_record_set* find_data_set(const std::string& name);
    db_command* find_command(const std::string& name);

    db_connection ADOConnection1;
    db_record_set qLocation, qIntervalNames, qGetIntervalDepths, qGetIValues, qPointNames, qGetPointDepths,
        qGetPValues, qProjectInfoVal, qAquiferValues, qBitmapValues, qFractureValues, qLithValues, qStratValues,
        qPatternValues, qSymbolValues, qVectorValues, qStratTypeValues, qLithTypeValues, qWellPick, qLocOne,
        qHydroStratValues, qHydroStratTypeValues, qWellConstTypeValues, qFence, qSection, qWellConstValues;
    db_command qUpdateIDepths, qUpdateIValue, qDeleteIValue, qInsertIValue, qDeleteAllIValues, qDeleteIName,
        qUpdatePDepths, qUpdatePValue, qDeletePValue, qInsertPValue, qDeleteAllPValues, qDeletePName,
        qInsertProjectInfoVal, qDeleteWellPick, qDeleteFence, qDeleteSection, qDeletePColumn, qDeleteIColumn;

private:
    io_error open_and_refresh();
    io_error refresh();
    void offer_compacting_backup();

    TSubject subject_{this};
    std::string connection_string_;
    // The file's change counter when the module last refreshed.
    int64_t refreshed_change_counter_ = -1;
    std::function<void()> change_callback_;
    // Every record set in the module's order, and every command.
    std::vector<db_record_set*> data_sets_;
    std::vector<db_command*> commands_;
};

extern std::unique_ptr<Tdm> dm;

// The data module being made or in use, null while there is none. A
// module sets itself here first thing in its constructor (its creation
// already opens the project through the services, before dm holds it)
// and takes itself out first thing in its destructor.
Tdm* current_data_module();
