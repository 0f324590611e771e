#pragma once
// What the tests of the borehole queries and the picked-borehole list
// share: a data module over a project made from the shipped dictionary,
// and an observer that counts what it hears.
#include <string>
#include <vector>

#include "core/observer.h"

class db_connection;

namespace project_test {

// A new, empty project folder under HOME (without its final "/").
std::string new_project_folder(const std::string& name);
// A fresh user folder holding the dictionary files.
void prepare_user_folder();
// Ends the running data module, if any, and starts one whose stored
// project is the folder (its database made when missing).
void start_data_module(const std::string& folder);
// Ends the data module and puts every service back.
void end_data_module();

// Every row of the query with its columns as reals (a failed query is a
// test failure and no rows).
std::vector<std::vector<double>> real_rows(db_connection& connection, const std::string& query);

// Counts the updates it hears (of the data module, say).
struct recording_observer : IObserver {
    void Update(IInterface*) override { ++heard; }
    int heard = 0;
};

} // namespace project_test
