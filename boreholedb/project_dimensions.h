#pragma once
// The global project dimensions object, stored in the project database as
// twelve ProjectInfo items of the category "Dimensions".
#include <memory>

#include "core/project_dimensions.h"

class db_connection;

class TProjectDataDB : public project_dimension_values {
public:
    // Sets the defaults and loads the stored items from the database.
    explicit TProjectDataDB(db_connection& connection);
    // Reads every stored item; a missing or unreadable item keeps its
    // current value.
    void Load();
    // Writes the twelve items, updating each existing one or adding it;
    // false when the database refused.
    bool Save();

private:
    db_connection& connection_;
};

// The object of the open project; null before the first database refresh.
extern std::unique_ptr<TProjectDataDB> project_data;

// Replaces the global object with one loaded from the database.
void rebuild_project_dimensions(db_connection& connection);
// Saves the global object when there is one.
void save_project_dimensions();
// Frees the global object.
void free_project_dimensions();
