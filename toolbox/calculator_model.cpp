/*
 * Keeps a calculator's fields as texts in a map, with a separate list for the order in which they
 * were added. Derived calculators register their fields first, because set_text ignores a name
 * that was never added.
 */
#include "toolbox/calculator_model.h"

#include <cmath>

#include "core/number_text.h"

bool all_finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

std::string calculator_model::text(const std::string& name) const
{
    const auto it = fields_.find(name);
    return it == fields_.end() ? std::string() : it->second;
}

void calculator_model::set_text(const std::string& name, const std::string& value)
{
    const auto it = fields_.find(name);
    if (it != fields_.end()) it->second = value;
}

void calculator_model::edit(const std::string& name, const std::string& value)
{
    set_text(name, value);
    update();
}

void calculator_model::add_inputs(const std::vector<std::string>& names, const std::string& start)
{
    for (const std::string& n : names) {
        fields_[n] = start;
        // Adding a name twice would reset its text and list it twice in order_.
        order_.push_back(n);
    }
}

void calculator_model::add_outputs(const std::vector<std::string>& names, const std::string& start)
{
    add_inputs(names, start);
}

double calculator_model::real(const std::string& name) const { return str_to_real_def(text(name), undefined_value); }
