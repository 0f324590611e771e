#pragma once
// The project object: the current project folder and its switching. One
// instance, global_obj, made by the data module after the settings store.
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What switching a project needs of the project database and the Borehole
// Manager; the program fills these in at start-up.
struct project_database_services {
    // Closes the current database and opens the file; false on failure
    // (the opener reports the cause).
    std::function<bool(const std::string& file)> open_database;
    // Creates a new database file from the data dictionary; the created
    // file's name, empty when nothing was created.
    std::function<std::string(const std::string& file)> create_database;
    // Compares the database behind its own connection with the data
    // dictionary and repairs what it can; the report lines.
    std::function<std::vector<std::string>(const std::string& file)> check_database_structure;
    // Saves the current project dimensions into the open database.
    std::function<void()> save_project_dimensions;
    // Offers to import the borehole files of a new project folder.
    std::function<void()> import_bh_files;
};
// The services in use are core_hooks().project_database (core/services.h).

class TGlobalObj {
public:
    TGlobalObj();

    // Switches the current project to folder (one trailing "/" removed):
    // creates the project database when it is missing, opens it (repairing
    // its structure once when opening fails) and records the folder under
    // GENERAL/PROJECT_FOLDER. A folder whose database cannot be created or
    // opened is reported and the previous project stays current. Opening
    // it removes the replacement temporaries that dead processes left in
    // the folder (remove_dead_replacement_temporaries).
    void SetProjectFolder(const std::string& folder);
    const std::string& ProjectFolder() const { return project_folder_; }
    // folder + "/" + its last component + ".sqlite".
    std::string GetDatabaseFile() const;
    // folder + "/Backup", made when missing; throws std::runtime_error
    // "Cannot create Backup folder." when it cannot be made.
    std::string GetBackupFolder() const;
    bool OpenProjectDatabase();
    bool FullScreen() const { return full_screen_; }

    std::string help_folder_text = "UNDEFINED";
    std::string online_help_base = "UNDEFINED";

private:
    std::string project_folder_;
    bool full_screen_ = true;
};

extern std::unique_ptr<TGlobalObj> global_obj;

// The connection of the project database, null while none is open. The
// data module hands in its connection when it opens a database; the plot
// and scene writers read the project's type tables through it.
class db_connection;
db_connection* project_connection();
void set_project_connection(db_connection* connection);
// Clears it when it is this connection (a data module at its end).
void forget_project_connection(const db_connection* connection);

// The project database file of a project folder.
std::string database_file_of(const std::string& project_folder);
// The current project folder, empty when there is no project object.
std::string project_folder();
