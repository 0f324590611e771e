/*
 * Turns query results into strings, so that a test can compare them with literals: a real 30 reads
 * "30.0", and null stays distinct from empty text.
 */
#include "tests/boreholedb/sql_rows_support.h"

#include "platform/database.h"

namespace sql_rows_test {

std::vector<std::string> rows(db_connection& connection, const std::string& query)
{
    std::vector<std::string> out;
    db_statement q = connection.prepare(query);
    while (q.next_row()) {
        std::string line;
        for (int c = 0; c < q.column_count(); ++c)
            line += (c ? "," : "") + (q.is_null(c) ? std::string("-") : q.text(c));
        out.push_back(line);
    }
    return out;
}

} // namespace sql_rows_test
