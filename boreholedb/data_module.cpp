/*
 * Keeps one SQLite project database open behind a fixed set of record sets and commands, and
 * brings everything that depends on it up to date after a change. Opening, switching, refreshing
 * and running user SQL all end in the same path: open the connection if it is closed, check the
 * structure, read the borehole list again, rebuild the dimensions, then tell the observers. The
 * stored file name outlives a closed connection, which is what lets a later refresh open the same
 * file again. A change counter read from the file shows whether a refresh is still due. Backups
 * are written from the open connection.
 */
#include "boreholedb/data_module.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "boreholedb/data_dictionary.h"
#include "boreholedb/project_dimensions.h"
#include "boreholedb/well_picks.h"
#include "core/error_object.h"
#include "core/general_routines.h"
#include "core/global_obj.h"
#include "core/globals.h"
#include "core/message_box.h"
#include "core/run_context.h"
#include "core/number_text.h"
#include "core/services.h"
#include "core/settings_store.h"
#include "core/status.h"
#include "platform/safe_file_write.h"

std::unique_ptr<Tdm> dm;

namespace fs = std::filesystem;

namespace {
// Does not own the module. It is set before construction is complete, so code reached through it
// during the constructor can meet a module whose project is not open yet.
Tdm* current_module = nullptr;

// The base address of the maker's online help pages.
constexpr const char* online_help_address = "https://help.quenmark.example/orvane2006/";

// More reclaimable bytes than this make the refresh offer a backup.
constexpr int64_t compaction_offer_bytes = 10'000'000;

// The oldest library that writes compacted copies (VACUUM INTO).
constexpr int oldest_sqlite_version = 3027000;

// Columns that every query keeps as booleans or date-times whatever
// their stored form; the interval and point types start with their range
// checking off.
void define_persistent_fields(db_record_set& set)
{
    // The names are declared on every record set, including those whose SQL selects no such column
    // (qWellPick reads BhId alone), so one list serves them all.
    for (const char* name : {"DataOk", "ShowInLegend", "Enabled", "NeedXYZCalc"})
        set.define_field(name, db_field_kind::boolean);
    set.define_field("Date", db_field_kind::date_time);
}
} // namespace

data_module_services& data_module_hooks() { return layer_services<data_module_services>(); }

Tdm* current_data_module() { return current_module; }

// ---- The two text routines ----

bool contains_text_ci(const std::string& text, const std::string& part)
{
    // An empty part counts as found in any text, because searching for an empty string gives
    // position 0.
    return upper_case(text).find(upper_case(part)) != std::string::npos;
}

std::string replace_all_text(const std::string& text, const std::string& old_text, const std::string& new_text)
{
    // An empty search text matches at every position without moving forward, so the loop below
    // would never end.
    if (old_text.empty()) return text;
    std::string out;
    size_t from = 0;
    // Each search resumes behind the last match in the source text, so inserted text is never
    // searched again. Replacing "X" by "YX" in "aXbX": the match at 1 gives "aYX" and from = 2,
    // the match at 3 gives "aYXbYX" and from = 4, and the next search finds nothing.
    for (size_t at = text.find(old_text); at != std::string::npos; at = text.find(old_text, from)) {
        out.append(text, from, at - from);
        out += new_text;
        from = at + old_text.size();
    }
    // Adds what follows the last match. With no match at all, from is still 0 and the whole text
    // is copied; with a match at the very end, from equals the length and nothing is added.
    return out.append(text, from, std::string::npos);
}

// ---- The start-up check ----

std::string data_access_problem(int version_number, const std::string& version_text)
{
    // SQLite numbers its versions as major * 1000000 + minor * 1000 + patch, so a plain comparison
    // orders them: 3.26.0 is 3026000 and is refused, 3.27.0 is 3027000 and passes.
    if (version_number >= oldest_sqlite_version) return {};
    return "ERROR: Your version of the SQLite database library (" + version_text +
           ") needs to be updated.\nOrvane requires SQLite 3.27 or higher to be installed.\n\n"
           "Solution: Install the latest SQLite 3 library of your system (the package libsqlite3-0).";
}

bool check_data_access_components(run_context& context)
{
    // Told before the check, so the status line names the version even when it turns out to be too
    // old.
    context.status("SQLite version " + sqlite_version_text());
    const std::string problem = data_access_problem(sqlite_version_number(), sqlite_version_text());
    if (!problem.empty()) context.error(problem);
    return problem.empty();
}

// ---- The module ----

Tdm::Tdm()
    : qLocation("qLocation", "Select * from Location Order by [Name] COLLATE NOCASE"),
      qIntervalNames("qIntervalNames", "Select * from [IntervalType] Order By IntervalTypeId"),
      qGetIntervalDepths("qGetIntervalDepths", "SELECT DISTINCT Depth1, Depth2, X1, Y1, Z1, X2, Y2, Z2 FROM [Interval] "
                                               "WHERE BhId = :BhId ORDER BY Depth1, Depth2, Z1 desc"),
      qGetIValues("qGetIValues", "Select Depth1, Depth2, Value, IntervalId, IntervalTypeId From [Interval] Where BhId "
                                 "= :BhId Order by Depth1, Depth2, IntervalTypeId"),
      qPointNames("qPointNames", "Select * from [PointType] Order by PointTypeId"),
      qGetPointDepths("qGetPointDepths",
                      "SELECT DISTINCT Depth, X, Y, Z FROM [Point] WHERE BhId = :BhId ORDER BY Depth, Z desc"),
      qGetPValues("qGetPValues", "Select Depth, Value, PointId, PointTypeId From [Point] Where BhId = :BhId Order by "
                                 "Depth, PointTypeId"),
      qProjectInfoVal("qProjectInfoVal",
                      "SELECT ProjectInfoId, Value FROM [ProjectInfo] WHERE Item = :Item and Category = :Category"),
      qAquiferValues("qAquiferValues", "Select Depth1, Depth2, Date, X1, Y1, Z1, X2, Y2, Z2 From [Aquifer] Where BhId "
                                       "= :BhId Order by Depth1, Depth2"),
      qBitmapValues("qBitmapValues", "Select Depth1, Depth2, Header, Footer, Filename, Depth1Adj, Depth2Adj, "
                                     "BitmapWidth, BitmapHeight, DataOk, X1, Y1, Z1, X2, Y2, Z2 From [Bitmap] Where "
                                     "BhId = :BhId Order by Depth1, Depth2"),
      qFractureValues("qFractureValues", "Select Depth, Azimuth, Inclination, Radius, Aperture, Color, X, Y, Z From "
                                         "[Fracture] Where BhId = :BhId Order by Depth"),
      qLithValues("qLithValues", "Select Depth1, Depth2, L.LithTypeId, Name, X1, Y1, Z1, X2, Y2, Z2,Comment From "
                                 "[Lithology] L INNER JOIN [LithType] LT ON L.LithTypeId=LT.LithTypeId Where BhId = "
                                 ":BhId Order by Depth1, Depth2"),
      qStratValues("qStratValues", "Select StratId, BhId, Depth1, Depth2, s.StratTypeId, Name, X1, Y1, Z1, X2, Y2, Z2, "
                                   "Comment From [Stratigraphy] s INNER JOIN [StratType] st ON "
                                   "s.StratTypeId=st.StratTypeId Where BhId = :BhId Order by [G-Value], Depth1"),
      qPatternValues("qPatternValues", "Select Depth1, Depth2, Background, Foreground, PatternTypeId, PatternSize, "
                                       "PatternThick, Comment, X1, Y1, Z1, X2, Y2, Z2 From [Pattern] Where BhId = "
                                       ":BhId Order by Depth1, Depth2"),
      qSymbolValues("qSymbolValues", "Select Depth, Comment, SymbolTypeId, Color, X, Y, Z From [Symbol] Where BhId = "
                                     ":BhId Order by Depth"),
      qVectorValues("qVectorValues", "Select Depth, Azimuth, Inclination, Color, [Value], X, Y, Z From [Vector] Where "
                                     "BhId = :BhId Order by Depth"),
      qStratTypeValues("qStratTypeValues", "Select * From [StratType] Where StratTypeId = :Id"),
      qLithTypeValues("qLithTypeValues", "Select * From [LithType] Where LithTypeId = :Id"),
      qWellPick("qWellPick", "SELECT BhId FROM WellPick ORDER BY BhId"),
      qLocOne("qLocOne",
              "Select Name, Easting, Northing, Elevation, TotalDepth, NeedXYZCalc from Location Where BhId=:BhId"),
      qHydroStratValues("qHydroStratValues",
                        "Select HydroStratId, BhId, Depth1, Depth2, s.HydroStratTypeId, Name, X1, Y1, Z1, X2, Y2, Z2, "
                        "Comment From [HydroStratigraphy] s INNER JOIN [HydroStratType] st ON "
                        "s.HydroStratTypeId=st.HydroStratTypeId Where BhId = :BhId Order by [G-Value], Depth1"),
      qHydroStratTypeValues("qHydroStratTypeValues",
                            "Select * From [HydroStratType] Where HydroStratTypeId = :Id"),
      qWellConstTypeValues("qWellConstTypeValues",
                           "Select * From [WellConstructionType] Where WellConstTypeId = :Id"),
      qFence("qFence", "Select * from [Fence]"),
      qSection("qSection", "Select * from [Section]"),
      qWellConstValues("qWellConstValues",
                       "Select WellConstructionId, BhId, Name, w.WellConstTypeId, Depth1, Depth2, Offset, Diameter1, "
                       "Diameter2, Comment, X1,Y1,Z1,X2,Y2,Z2 From [WellConstruction] w INNER JOIN "
                       "[WellConstructionType] wt ON w.WellConstTypeId=wt.WellConstTypeId Where BhId = :BhId Order by "
                       "Depth1, Depth2"),
      qUpdateIDepths("qUpdateIDepths", "Update [Interval] Set Depth1 = :nDepth1, Depth2 = :nDepth2 Where BhId = :BhId "
                                       "and Depth1 = :oDepth1 and Depth2 = :oDepth2"),
      qUpdateIValue("qUpdateIValue", "Update [Interval] Set [Value] = :Value Where IntervalId = :IntervalId"),
      qDeleteIValue("qDeleteIValue", "Delete from [Interval] Where IntervalId = :IntervalId"),
      qInsertIValue("qInsertIValue", "Insert into [Interval] ([BhId], [IntervalTypeId], [Depth1], [Depth2], [Value]) "
                                     "Values (:BhId, :IntervalTypeId, :Depth1, :Depth2, :Value)"),
      qDeleteAllIValues("qDeleteAllIValues",
                        "Delete from [Interval] Where BhId = :BhId and Depth1 = :oDepth1 and Depth2 = :oDepth2"),
      qDeleteIName("qDeleteIName", "Delete from [Interval] Where IntervalTypeId = :IntervalTypeId"),
      qUpdatePDepths("qUpdatePDepths", "Update [Point] Set Depth = :nDepth Where BhId = :BhId and Depth = :oDepth"),
      qUpdatePValue("qUpdatePValue", "Update [Point] Set [Value] = :Value Where PointId = :PointId"),
      qDeletePValue("qDeletePValue", "Delete from [Point] Where PointId = :PointId"),
      qInsertPValue("qInsertPValue", "Insert into [Point] ([BhId], [PointTypeId], [Depth], [Value]) Values (:BhId, "
                                     ":PointTypeId, :Depth, :Value)"),
      qDeleteAllPValues("qDeleteAllPValues", "Delete from [Point] Where BhId = :BhId and Depth = :oDepth"),
      qDeletePName("qDeletePName", "Delete from [Point] Where PointTypeId = :PointTypeId"),
      qInsertProjectInfoVal("qInsertProjectInfoVal",
                            "Insert into ProjectInfo ( Item, Category, [Value] ) VALUES( :Item, :Category, :Value )"),
      qDeleteWellPick("qDeleteWellPick", "Delete from WellPick"),
      qDeleteFence("qDeleteFence", "Delete from Fence"),
      qDeleteSection("qDeleteSection", "Delete from [Section]"),
      qDeletePColumn("qDeletePColumn", "Delete from [Point] Where PointTypeId = :PointTypeId and BhId=:BhId"),
      qDeleteIColumn("qDeleteIColumn", "Delete from [Interval] Where IntervalTypeId = :IntervalTypeId and BhId=:BhId")
{
    // The services reach the module through current_data_module() from
    // here on: the project switch below already opens the database. A
    // construction that fails leaves no module behind.
    current_module = this;
    // A constructor that throws never gets its destructor run, so ~Tdm cannot clear the pointer in
    // that case. This local guard does it while the stack unwinds, unless done was set.
    struct forget_on_failure {
        Tdm* module;
        bool done = false;
        ~forget_on_failure()
        {
            // The comparison leaves the pointer alone when it has come to name a different module.
            if (!done && current_module == module) current_module = nullptr;
        }
    } unmade{this};
    // A record set takes part in the module only through this list: it gives the set its
    // connection and field types, closes it with the database, posts its edits and finds it by
    // name. A new member must be added here as well. The order is the one in which PostAllEdits
    // works.
    data_sets_ = {&qLocation,      &qIntervalNames,   &qGetIntervalDepths, &qGetIValues,          &qPointNames,
                  &qGetPointDepths, &qGetPValues,     &qProjectInfoVal,    &qAquiferValues,       &qBitmapValues,
                  &qFractureValues, &qLithValues,     &qStratValues,       &qPatternValues,       &qSymbolValues,
                  &qVectorValues,  &qStratTypeValues, &qLithTypeValues,    &qWellPick,            &qLocOne,
                  &qHydroStratValues, &qHydroStratTypeValues, &qWellConstTypeValues, &qFence,       &qSection,
                  &qWellConstValues};
    // Commands need the same entry as record sets: without it they get no connection and
    // find_command does not see them.
    commands_ = {&qUpdateIDepths, &qUpdateIValue,  &qDeleteIValue,   &qInsertIValue,  &qDeleteAllIValues,
                 &qDeleteIName,   &qUpdatePDepths, &qUpdatePValue,   &qDeletePValue,  &qInsertPValue,
                 &qDeleteAllPValues, &qDeletePName, &qInsertProjectInfoVal, &qDeleteWellPick, &qDeleteFence,
                 &qDeleteSection, &qDeletePColumn, &qDeleteIColumn};
    for (db_record_set* set : data_sets_) {
        set->set_connection(&ADOConnection1);
        define_persistent_fields(*set);
    }
    // Every set and command must have its connection before SetProjectFolder below, since that
    // call already opens the database and reads through them.
    for (db_command* command : commands_) command->set_connection(&ADOConnection1);
    // The tables that edits of the record sets go to, by their keys; the
    // other record sets only read.
    qLocation.set_update_table("Location", "BhId");
    qIntervalNames.set_update_table("IntervalType", "IntervalTypeId");
    qPointNames.set_update_table("PointType", "PointTypeId");
    // The query joins StratType to show its Name, but edits go to Stratigraphy alone. The row is
    // found by StratId, so that column has to stay in the SELECT list. The hydrostratigraphy and
    // well construction queries follow the same pattern with their own keys.
    qStratValues.set_update_table("Stratigraphy", "StratId");
    qHydroStratValues.set_update_table("HydroStratigraphy", "HydroStratId");
    qWellConstValues.set_update_table("WellConstruction", "WellConstructionId");
    qStratTypeValues.set_update_table("StratType", "StratTypeId");
    qLithTypeValues.set_update_table("LithType", "LithTypeId");
    qHydroStratTypeValues.set_update_table("HydroStratType", "HydroStratTypeId");
    qWellConstTypeValues.set_update_table("WellConstructionType", "WellConstTypeId");
    qFence.set_update_table("Fence", "FenceId");
    qSection.set_update_table("Section", "SectionId");
    qIntervalNames.define_field("RangeChecking", db_field_kind::boolean, 0, "False");
    qPointNames.define_field("RangeChecking", db_field_kind::boolean, 0, "False");

    ADOConnection1.close();
    // Must come before the PROJECT_FOLDER setting is read. A failure is shown and construction
    // carries on.
    show_io_error(open_settings());

    // The object has to exist and hold its help addresses before the project switch, which is a
    // call on it.
    global_obj = std::make_unique<TGlobalObj>();
    global_obj->help_folder_text = help_folder();
    global_obj->online_help_base = online_help_address;
    global_obj->SetProjectFolder(read_setting_string("GENERAL", "PROJECT_FOLDER"));
    if (batch_mode) error_obj().SetMode(TErrorMode::log_file);
    // Reached only when nothing above threw; from here on the destructor is what clears the
    // pointer.
    unmade.done = true;
}

Tdm::~Tdm()
{
    // What follows runs with no module in use, as the services find it.
    if (current_module == this) current_module = nullptr;
    close_well_picks();
    global_obj.reset();
    free_project_dimensions();
    // Closes the record sets and the connection explicitly while all members are still alive.
    // Afterwards the members are destroyed in reverse order of declaration, so the record sets go
    // before the connection they point to.
    CloseDatabase();
    // open_and_refresh registered the address of this member as the project connection; it has to
    // be withdrawn before the member is gone.
    forget_project_connection(&ADOConnection1);
}

io_error Tdm::OpenDatabase(const std::string& file)
{
    // A copy, because the member is overwritten before it is known whether the new file opens.
    const std::string kept = connection_string_;
    CloseDatabase();
    connection_string_ = file;
    // Works on connection_string_, so the new name has to be stored and the old connection closed
    // first; with a connection still open, it would only refresh the old database.
    io_error failure = open_and_refresh();
    if (!failure) return {};
    failure.text = "Could not open database : " + file + "\r" + failure.text;
    // The previous database stays the project's.
    CloseDatabase();
    // The name goes back even if the old file cannot be opened again. RefreshDatabase reports that
    // second failure itself, while the caller still receives the first one. With no earlier
    // database the module returns to having none.
    connection_string_ = kept;
    if (!kept.empty()) RefreshDatabase();
    return failure;
}

io_error Tdm::open_and_refresh()
{
    // A connection that is already open skips the structure check and is only read again. Closing
    // it first, as ExecuteSql does, forces the check.
    if (!ADOConnection1.is_open()) {
        if (connection_string_.empty()) return {io_error_code::cannot_open, "no database is named"};
        if (!ADOConnection1.open(connection_string_, db_connection::open_mode::existing))
            return {io_error_code::cannot_open, ADOConnection1.last_error()};
        set_project_connection(&ADOConnection1);
        // The module's queries need every table, column, index and key of
        // the dictionary: opening fails with the first one lacking (and the
        // project switch repairs the file).
        const std::vector<std::string> faults = TdmDict::StructureFaults(ADOConnection1);
        // Only the first fault goes into the message. The connection is closed again, so the next
        // attempt repeats the check instead of taking the open connection as good.
        if (!faults.empty()) {
            ADOConnection1.close();
            return {io_error_code::cannot_open, faults.front()};
        }
    }
    return refresh();
}

io_error Tdm::refresh()
{
    // A database made before the borehole tables has no borehole list;
    // the structure check adds the table.
    if (!qLocation.open() && ADOConnection1.has_table("Location")) {
        // The reason is copied before the connection is closed. Closing also makes the next
        // refresh start from a fresh open.
        const std::string why = qLocation.last_error();
        ADOConnection1.close();
        return {io_error_code::cannot_open, why};
    }
    // Comes before Notify, so that observers asking for the dimensions get those of the database
    // just read.
    rebuild_project_dimensions(ADOConnection1);
    offer_compacting_backup();
    Notify();
    // Read last on purpose: anything written to the file during the steps above, such as the
    // VACUUM after an accepted backup offer or a write by an observer, counts as already seen and
    // does not cause another refresh.
    refreshed_change_counter_ = ChangeCounter();
    return {};
}

int64_t Tdm::ChangeCounter() const
{
    // -1 stands for no database. It is also the starting value of refreshed_change_counter_, so a
    // module without a file has nothing to refresh.
    return connection_string_.empty() ? -1 : database_change_counter(connection_string_);
}

int Tdm::RefreshAfterWrites(int64_t counter_before)
{
    const int64_t now = ChangeCounter();
    // Say the counter was 7 before a command and is 8 now. If the command refreshed the module
    // itself, the stored counter is 8 too and nothing is left to do; if the stored counter is
    // still 7, the module shows old data and is refreshed. An unchanged 7 means that nothing was
    // written.
    if (now == counter_before || now == refreshed_change_counter_) return 0;
    return RefreshDatabase();
}

int Tdm::RefreshDatabase()
{
    // Having no database is a normal state, so it gives 0 without a message, whereas
    // open_and_refresh would return an error for it.
    if (connection_string_.empty()) return 0;
    const io_error failure = open_and_refresh();
    if (!failure) return 1;
    // The failure is reported here because callers get only 0 or 1. OpenDatabase calls
    // open_and_refresh directly instead, to hand the reason back.
    report_io_error({failure.code, "Could not open database : " + connection_string_ + "\r" + failure.text},
                    TErrorSeverity::error);
    return 0;
}

void Tdm::offer_compacting_backup()
{
    const int64_t reclaimable = ADOConnection1.reclaimable_bytes();
    if (reclaimable <= compaction_offer_bytes) return;
    // Counts 1000 bytes to the KB and rounds to the nearest whole number: 12,345,678 bytes become
    // 12345.678 and are offered as 12346 KB.
    const auto kilobytes = static_cast<int64_t>(std::nearbyint(static_cast<double>(reclaimable) / 1000.0));
    const std::string question = "Backing up your database could reduce it by " + int_to_text_grouped(kilobytes) +
                                 " KB.  Would you like to create a backup of your database?";
    // The question comes back at each refresh while the reclaimable space stays above the limit. A
    // yes passes an empty target, which chooses the numbered backup and with it the compaction in
    // place.
    if (error_obj().Ask(TErrorSeverity::warning, question, dialog_button::yes | dialog_button::no,
                        dialog_result::yes) == dialog_result::yes)
        report_io_error(BackupDatabase(""), TErrorSeverity::error);
}

void Tdm::CloseDatabase()
{
    // The record sets are closed before the connection they read from. connection_string_ is left
    // as it is, so RefreshDatabase can open the same file again.
    for (db_record_set* set : data_sets_) set->close();
    ADOConnection1.close();
}

std::string Tdm::GetBackupFileName(const std::string& database_file)
{
    const fs::path file(database_file);
    // Without a project object the backups go to a Backup folder beside the database file.
    const std::string folder = global_obj ? global_obj->GetBackupFolder() : file.parent_path().string() + "/Backup";
    const std::string extension = file.extension().string();
    const std::string stem = file.stem().string();
    std::string name;
    // Takes the lowest free number: for Wells.sqlite with Wells000.sqlite and Wells001.sqlite
    // present, the loop stops at n = 2 with Wells002.sqlite. A gap left by a deleted backup is
    // filled first, so the highest number need not be the newest. When all thousand names exist,
    // the loop ends with 999, and a backup then replaces that file.
    for (int n = 0; n <= 999; ++n) {
        char number[8];
        std::snprintf(number, sizeof number, "%3.3d", n);
        name = folder + "/" + stem + number + extension;
        // The overload with an error code keeps a path that cannot be examined from throwing out
        // of the loop.
        std::error_code ec;
        if (!fs::exists(name, ec)) break;
    }
    return name;
}

io_error Tdm::BackupDatabase(const std::string& target) { return BackupDatabase(target, program_run_context()); }

io_error Tdm::BackupDatabase(const std::string& target, run_context& context)
{
    const std::string& database = connection_string_;
    std::string destination = target;
    try {
        // Both ways of settling the destination sit in the try block, so a file system exception
        // becomes an ordinary io_error. A bare file name has no parent path and needs no folder
        // made.
        if (destination.empty()) destination = GetBackupFileName(database);
        else if (const auto folder = fs::path(destination).parent_path(); !folder.empty())
            fs::create_directories(folder);
    } catch (const std::exception& e) {
        return {io_error_code::cannot_write, std::string("Unable to create the backup file. ") + e.what()};
    }
    // The copy is made under a temporary name beside the destination and
    // renamed over it only once it is complete, so a failed backup leaves
    // an older file of that name as it was and no partial copy or used-up
    // backup number behind. VACUUM INTO takes the empty temporary.
    file_replacement replacement(destination);
    if (!replacement.ready())
        return {io_error_code::cannot_write,
                "Unable to create the backup file " + destination + ". " + replacement.failure()};
    std::string failure;
    {
        // The inner block ends the statement before the rename and before the later VACUUM, which
        // SQLite refuses while another statement is in progress. Binding the file name as a
        // parameter lets a path with quotes through without escaping.
        db_statement copy = ADOConnection1.prepare("VACUUM INTO ?1");
        if (!copy.valid() || !copy.bind(1, replacement.temporary()).run())
            failure = "Unable to create the backup file. Make sure the database is not open by some other "
                      "application\r" + ADOConnection1.last_error();
    }
    // An empty text from commit means success. When the copy failed, commit is skipped and the
    // destination is not touched.
    if (failure.empty())
        if (const std::string why = replacement.commit(); !why.empty())
            failure = "Unable to create the backup file " + destination + ". " + why;
    if (!failure.empty()) return {io_error_code::cannot_write, failure};
    // A numbered backup leaves the project with a compacted database, as
    // the compaction offer promises: VACUUM rewrites the file in place
    // under its journal, so a failure leaves it as it was. A database
    // without free pages is left untouched.
    if (target.empty() && ADOConnection1.reclaimable_bytes() > 0 && !ADOConnection1.execute("VACUUM"))
        context.status("The database could not be compacted: " + ADOConnection1.last_error());
    // Reached even when the compaction failed: by then the copy is complete, so the call still
    // counts as a success.
    message_box(dialog_kind::custom,
                (target.empty() ? "A backup was saved as : \n" : "A database was saved as : \n") + destination);
    return {};
}

void Tdm::NotifyBoreholeChanged()
{
    // A change made while the controls are disabled is dropped, not saved up. Code that disables
    // them has to call this again after enabling them if the callback should hear of the final
    // row.
    if (change_callback_ && !qLocation.controls_disabled()) change_callback_();
}

void Tdm::PostAllEdits()
{
    for (db_record_set* set : data_sets_) {
        // Sets without a pending edit are skipped, and so are those whose post succeeds; only a
        // refusal reaches the throw. It stops the loop there: sets earlier in the order are
        // already saved, later ones keep their edits open.
        if (!set->editing() || set->post()) continue;
        // Falls back to the name of the record set when the database gave no reason, so the
        // exception text is never empty.
        throw std::runtime_error(set->last_error().empty() ? set->name() + ": the edit was not saved"
                                                            : set->last_error());
    }
}

bool Tdm::OpenForBorehole(db_record_set& query, int64_t borehole)
{
    // A refused post keeps the edit (and the query) for the user to mend.
    if (query.editing() && !query.post()) return false;
    query.close();
    // -1 asks for the row the borehole list stands on: with the list on BhId 12, the query is
    // opened for 12. If the list is not open, the parameter stays -1.
    if (borehole == -1) borehole = qLocation.active() ? qLocation.field("BhId").as_integer() : -1;
    query.set_param("BhId", borehole);
    return query.open();
}

db_record_set* Tdm::find_data_set(const std::string& name)
{
    // Names are compared without regard to case, and the first match in the module's order wins.
    for (db_record_set* set : data_sets_)
        if (same_text_ci(set->name(), name)) return set;
    return nullptr;
}

db_command* Tdm::find_command(const std::string& name)
{
    for (db_command* command : commands_)
        if (same_text_ci(command->name(), name)) return command;
    return nullptr;
}

bool Tdm::ReopenDataSetByName(const std::string& name)
{
    db_record_set* set = find_data_set(name);
    if (!set) return false;
    if (set->editing() && !set->post()) return false;
    // Reached only with no edit pending or with the edit saved, so closing loses nothing the user
    // typed.
    set->close();
    return set->open();
}

bool Tdm::ExecuteSql(const std::string& sql, std::string& message)
{
    // The connection can be closed while a project is still named, for example after
    // CloseDatabase. This tries to open it again before giving up.
    if (!ADOConnection1.is_open() && !connection_string_.empty()) RefreshDatabase();
    if (!ADOConnection1.is_open()) {
        message = "no project database is open";
        return false;
    }
    int64_t changes = 0;
    const bool ok = ADOConnection1.execute_user_sql(sql, changes);
    // The message is put together before the database is closed, while the error still belongs to
    // this SQL.
    message = ok ? int_to_text(changes) + " Record(s) Affected" : ADOConnection1.last_error();
    // The text may have changed anything: every record set is read again.
    CloseDatabase();
    // Because the connection was closed, this repeats the structure check, so SQL that removed a
    // needed table or column shows up here as a reported failure to open. The return value still
    // speaks only for the SQL itself.
    RefreshDatabase();
    return ok;
}

bool Tdm::ChooseDatabaseFile(std::string& file)
{
    const auto& choose = data_module_hooks().choose_file;
    if (!choose) return false;
    database_file_dialog dialog;
    dialog.title = "Choose Database to Open";
    // Two pairs of description and pattern: the first offers *.sqlite files, the second every
    // file.
    dialog.filter = "SQLite database (*.sqlite)|*.sqlite|All files (*.*)|*.*";
    dialog.default_extension = "sqlite";
    dialog.start_folder = project_folder();
    // The dialog fills a local string, so whatever it leaves there on cancel does not reach the
    // caller's file.
    std::string chosen;
    if (!choose(dialog, chosen)) return false;
    file = chosen;
    return true;
}
