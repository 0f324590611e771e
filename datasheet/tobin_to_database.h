#pragma once
// TOBIN2DB: the well records of a Tobin WCS file as boreholes of the
// project database, one Location row a record. The attributes it is told
// to keep become user columns of Location (added through the data
// dictionary); a kept attribute without a column goes into the
// borehole's comments.
#include <map>
#include <string>
#include <vector>

#include "core/io_error.h"
#include "exchange/exchange_options.h"
#include "platform/record_set.h"

class run_context;
class tobin_wcs_object;

class TTobin2Db {
public:
    // Adds the kept attributes' columns to Location and re-opens the
    // database so the borehole list has them. What the import has to say
    // goes to the context.
    TTobin2Db(const tobin_options& options, run_context& context);
    // Imports every well record of the file, then computes the new
    // boreholes' coordinates. A file that cannot be read, a line that
    // cannot be read (the records before it stay) or a row the database
    // refuses fails it, told through the context.
    io_error Run(const std::string& file_name);

    void AddOptionalField(const tobin_value_option& option, const std::string& display_name,
                          const std::string& field_name, const std::string& type_name, int size);
    void BindField(const std::string& display_name, const std::string& field_name);
    // The value into its column of the new row, or a comment line when
    // the attribute is kept but has no column; nothing when it is not kept.
    // text is how the value reads in a comment.
    void SetValue(const std::string& display_name, const db_value& value, const std::string& text);

    // The composed name of a record: the API number, then the lease, the
    // well number and the operator as the settings ask, each after a blank.
    std::string ComposedName(const tobin_wcs_object& record) const;

    // Display names kept, with their column index in the borehole list
    // (-1: no such column).
    const auto& field_map() const { return field_map_; }
    const std::vector<std::string>& comment_lines() const { return comments_; }

private:
    struct ci_less {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    std::map<std::string, int, ci_less> field_map_;
    tobin_options options_;
    run_context& context_;
    std::vector<std::string> comments_;
};

void register_tobin_to_database();
