#pragma once
// The common questions about the project's boreholes that the data module
// answers (the Tdm members declared in data_module.h are defined in
// borehole_queries.cpp), and the ProjectInfo key-value store they share
// with the project dimensions.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class db_connection;
class Tdm;
struct borehole_location;

// A statement that the database refused, with its reason.
class database_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that should hold an integer and does not.
class conversion_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ProjectInfo store over a connection: the Value of the first row of
// the category and item (empty when there is none), and setting it
// (updating that row, or inserting one). Raise database_error.
std::string read_project_info(db_connection& db, const std::string& category, const std::string& item);
void write_project_info(db_connection& db, const std::string& category, const std::string& item,
                        const std::string& value);

// A stored real: a decimal number with "." and nothing else around it but
// blanks (the long real form and shorter scientific forms alike); the
// default when the text is empty, not such a number, or not finite.
double project_info_real(const std::string& text, double default_value);
// A stored count: the default for empty text; otherwise decimal digits with
// an optional sign that fit 32 bits, or conversion_error naming the text.
int32_t project_info_integer(const std::string& text, int32_t default_value);

// The rows of the borehole list in its (name) order, for the dimensions
// scans: a closed list is re-opened first (Tdm::RefreshDatabase); its
// controls are disabled during the walk, which leaves it where it was.
std::vector<borehole_location> borehole_location_rows(Tdm& module);

// The interval (IntervalType) or point (PointType) data types of the
// project in the order of their identifiers: what the type pickers list.
struct data_type_name {
    int64_t id = 0;
    std::string name;
};
std::vector<data_type_name> data_type_names(Tdm& module, bool interval);

struct StratTypeRecord;
// Every stratigraphy type of the project ordered by G-Value, as the
// command framework's type cache holds them (command_hooks().strat_types).
std::vector<StratTypeRecord> strat_type_records(Tdm& module);
