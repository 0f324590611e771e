#include "striplogs/scaling_table.h"

#include <fstream>

#include "core/number_text.h"

bool bargraph_scaling_table::load(const std::string& path)
{
    entries_.clear();
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    using traits = std::istream::traits_type;
    bool end_of_file = traits::eq_int_type(file.peek(), traits::eof());
    while (!end_of_file) {
        std::string field[3];
        bool end_of_line = false;
        for (std::string& f : field) read_tab_field(file, f, end_of_line, end_of_file);
        if (!end_of_line) skip_text_line(file, end_of_file);
        end_of_file = end_of_file || traits::eq_int_type(file.peek(), traits::eof());
        entries_.push_back({str_to_real_def(field[0], undefined_value), str_to_real_def(field[1], undefined_value),
                            str_to_real_def(field[2], undefined_value)});
    }
    return true;
}

bool bargraph_scaling_table::percent_for(double value, double& percent) const
{
    for (auto e = entries_.rbegin(); e != entries_.rend(); ++e) {
        if (e->from <= value && value <= e->to) {
            percent = e->percent;
            return true;
        }
    }
    return false;
}
