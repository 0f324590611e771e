#pragma once
// The toolbox calculator frames: thin views over the calculators' state
// (toolbox/calculator_model.h). Every input and output is a line edit
// named after its control; a change of an input's text hands it to the
// calculator and shows what it computed.
#include <QWidget>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "toolbox/calculator_model.h"

class QLineEdit;

// How a frame lays its fields out: group boxes of rows, each row a label
// and its fields under optional column titles.
struct calculator_row {
    std::string label;
    std::vector<std::string> fields;
    std::string note;  // text after the fields
};
struct calculator_group {
    std::string caption;  // empty: no box of its own
    std::vector<std::string> column_titles;
    std::vector<calculator_row> rows;
};
struct calculator_layout {
    calculator_layout(std::string caption_text, std::vector<calculator_group> group_list,
                      std::vector<std::string> output_names = {}, std::map<std::string, int> button_fields = {},
                      std::map<std::string, std::string> field_hints = {}, bool on_exit = false)
        : caption(std::move(caption_text)), groups(std::move(group_list)), outputs(std::move(output_names)),
          buttons(std::move(button_fields)), hints(std::move(field_hints)), compute_on_exit(on_exit)
    {
    }
    std::string caption;  // the frame's group box
    std::vector<calculator_group> groups;
    std::vector<std::string> outputs;  // shown read-only
    // Buttons beside fields: field name -> button number.
    std::map<std::string, int> buttons;
    std::map<std::string, std::string> hints;
    // The calculator computes when the user leaves a field (its leave)
    // instead of on every change.
    bool compute_on_exit = false;
};

class calculator_frame : public QWidget {
public:
    calculator_frame(std::unique_ptr<calculator_model> model, const calculator_layout& layout, QWidget* parent);
    calculator_model& model() { return *model_; }
    QLineEdit* field(const std::string& name) const;

protected:
    // Shows every text of the calculator in its edit.
    void refresh();

private:
    std::unique_ptr<calculator_model> model_;
    std::map<std::string, QLineEdit*> edits_;
    bool refreshing_ = false;
};

class TAppDipFrame : public calculator_frame {
public:
    explicit TAppDipFrame(QWidget* parent = nullptr);
};
class TVertExagFrame : public calculator_frame {
public:
    explicit TVertExagFrame(QWidget* parent = nullptr);
};
class TTrueDipFrame : public calculator_frame {
public:
    explicit TTrueDipFrame(QWidget* parent = nullptr);
};
class TMapThk1Frame : public calculator_frame {
public:
    explicit TMapThk1Frame(QWidget* parent = nullptr);
};
class TMapThk2Frame : public calculator_frame {
public:
    explicit TMapThk2Frame(QWidget* parent = nullptr);
};
// Its "=" buttons are DthickDipButton, DthickTopButton, DthickBaseButton
// and DthickThicknessButton.
class TDThickFrame : public calculator_frame {
public:
    explicit TDThickFrame(QWidget* parent = nullptr);
};
class TTwoPtsFrame : public calculator_frame {
public:
    explicit TTwoPtsFrame(QWidget* parent = nullptr);
};
class TThreePtsFrame : public calculator_frame {
public:
    explicit TThreePtsFrame(QWidget* parent = nullptr);
};
class TPolar2XyzFrame : public calculator_frame {
public:
    explicit TPolar2XyzFrame(QWidget* parent = nullptr);
};
class THeightEstimatorFrame : public calculator_frame {
public:
    explicit THeightEstimatorFrame(QWidget* parent = nullptr);
};
