#pragma once
// The state of a toolbox calculator: the texts of its input and output
// fields by control name. A calculator reads its inputs from the texts
// again on every computation and writes its outputs back as texts, so a
// form only copies texts in and out.
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// True when every value is a finite number.
bool all_finite(std::initializer_list<double> values);

class calculator_model {
public:
    virtual ~calculator_model() = default;
    // The text of a field; empty for a name the calculator does not have.
    std::string text(const std::string& name) const;
    // Sets one field's text without computing.
    void set_text(const std::string& name, const std::string& value);
    // Sets one input's text and computes, as typing into it does.
    virtual void edit(const std::string& name, const std::string& value);
    // Recomputes from the inputs (the change handler of the inputs).
    virtual void update() {}
    // The user left the named field: calculators that compute on leaving
    // a field rather than on every change do it here.
    virtual void leave(const std::string&) {}
    // A button of the calculator, by its number; most have none.
    virtual void button(int) {}
    // Names of the fields in the order they were added.
    const std::vector<std::string>& names() const { return order_; }

protected:
    void add_inputs(const std::vector<std::string>& names, const std::string& start = "0");
    void add_outputs(const std::vector<std::string>& names, const std::string& start = "?");
    // The field read with str_to_real_def and the default -1.7E308.
    double real(const std::string& name) const;

private:
    std::map<std::string, std::string> fields_;
    std::vector<std::string> order_;
};
