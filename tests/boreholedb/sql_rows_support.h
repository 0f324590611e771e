#pragma once
// What the tests of the borehole tables' rules read back from a database.
#include <string>
#include <vector>

class db_connection;

namespace sql_rows_test {

// Every row of the query as its columns joined by ",", null as "-".
std::vector<std::string> rows(db_connection& connection, const std::string& query);

} // namespace sql_rows_test
