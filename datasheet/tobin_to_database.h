#pragma once
// TOBIN2DB: the well records of a Tobin WCS file as boreholes of the
// project database, one Location row a record. The attributes it is told
// to keep become user columns of Location (added through the data
// dictionary); a kept attribute without a column goes into the
// borehole's comments.
#include <map>
#include <string>
#include <vector>

#include "platform/record_set.h"

class tobin_wcs_object;

class TTobin2Db {
public:
    // Reads the TOBIN2DB settings, adds the kept attributes' columns to
    // Location and re-opens the database so the borehole list has them.
    TTobin2Db();
    // Imports every well record of the file; 1.
    int Run(const std::string& file_name);

    void AddOptionalField(const std::string& display_name, const std::string& field_name,
                          const std::string& type_name, int size);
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
    bool name_with_lease_ = true, name_with_well_number_ = false, name_with_operator_ = false;
    std::vector<std::string> comments_;
};

void register_tobin_to_database();
