/*
 * Decides which optional Location fields get an editor and at which pixel position, words the
 * count caption, recognises coordinate columns by name, and defines the global id of the current
 * borehole, which starts at 0. place_optional_fields uses required_box_field to leave out fields
 * that already have an editor.
 */
#include "boreholemanager/frame_rules.h"

#include <QString>

int32_t g_current_bh_id = 0;

bool required_box_field(const std::string& field_name)
{
    const QString name = QString::fromStdString(field_name);
    for (const char* field : {"Name", "Easting", "Northing", "Elevation", "TotalDepth"})
        if (name.compare(QLatin1String(field), Qt::CaseInsensitive) == 0) return true;
    return false;
}

std::vector<optional_field_place> place_optional_fields(const std::vector<location_field_definition>& fields,
                                                        const std::vector<std::string>& location_columns,
                                                        int& group_height)
{
    std::vector<optional_field_place> places;
    int count = 0, left = 136, top = -24;
    for (const location_field_definition& f : fields) {
        if ((f.IsRequired && f.IsOV) || required_box_field(f.FieldName)) continue;
        if (!f.IsDisplayed || !f.IsEditable) continue;
        bool in_list = false;
        for (const std::string& column : location_columns)
            if (QString::fromStdString(column).compare(QString::fromStdString(f.FieldName), Qt::CaseInsensitive) == 0)
                in_list = true;
        if (!in_list) continue;
        // Counts placed fields only, so a skipped field leaves no gap. The starting values are one
        // step off the grid: the first field lands at (8, 16), the second at (136, 16), the third
        // at (8, 56), and three fields add 80 to group_height.
        if (count % 2 == 0) {
            group_height += 40;
            top += 40;
            left -= 128;
        } else {
            left += 128;
        }
        places.push_back({f.FieldName, f.ShortDesc, left, top});
        ++count;
    }
    return places;
}

std::string borehole_count_caption(int count)
{
    return "Borehole Data Manager (" + std::to_string(count) + " borehole" + (count == 1 ? "" : "s") + ")";
}

bool is_xyz_column(const std::string& field_name)
{
    if (field_name.empty() || field_name.size() >= 3) return false;
    const char c = field_name[0];
    return c == 'X' || c == 'Y' || c == 'Z' || c == 'x' || c == 'y' || c == 'z';
}
