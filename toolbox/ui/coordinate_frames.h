#pragma once
// The coordinate, angle, temperature and colour converter frames of the
// toolbox, thin views over toolbox/coordinate_calculators.h.
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "toolbox/ui/calculator_frames.h"

class QColorDialog;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TIntegerEdit;

// A frame whose edits, drop-down lists and radio buttons are fields of a
// calculator; every change of one of them recomputes.
class option_calculator_frame : public QWidget {
public:
    option_calculator_frame(std::unique_ptr<calculator_model> model, QWidget* parent);
    calculator_model& model() { return *model_; }
    QLineEdit* field(const std::string& name) const;
    QComboBox* list(const std::string& name) const;
    QRadioButton* radio(const std::string& name) const;

protected:
    QLineEdit* add_edit(QWidget* parent, const std::string& name, bool output);
    QComboBox* add_list(QWidget* parent, const std::string& name, const std::vector<std::string>& lines);
    // Two radio buttons of one choice; the field of each is "1" when checked.
    void add_choice(QWidget* parent, const std::string& first, const char* first_caption,
                    const std::string& second, const char* second_caption);
    void changed();
    void refresh();

private:
    std::unique_ptr<calculator_model> model_;
    std::map<std::string, QLineEdit*> edits_;
    std::map<std::string, QComboBox*> lists_;
    std::map<std::string, QRadioButton*> radios_;
    bool refreshing_ = false;
};

class TUTM2LonLatFrame : public option_calculator_frame {
public:
    explicit TUTM2LonLatFrame(QWidget* parent = nullptr);
};

class TLonLat2UtmFrame : public option_calculator_frame {
public:
    explicit TLonLat2UtmFrame(QWidget* parent = nullptr);
};

class TLonLatCalcFrame : public calculator_frame {
public:
    explicit TLonLatCalcFrame(QWidget* parent = nullptr);
};

class TBearingCalcFrame : public calculator_frame {
public:
    explicit TBearingCalcFrame(QWidget* parent = nullptr);
};

class TTemperatureCalcFrame : public calculator_frame {
public:
    explicit TTemperatureCalcFrame(QWidget* parent = nullptr);
};

class TRGB2WindowsForm : public QWidget {
public:
    explicit TRGB2WindowsForm(QWidget* parent = nullptr);
    void compute_color();

    TIntegerEdit* Red = nullptr;
    TIntegerEdit* Green = nullptr;
    TIntegerEdit* Blue = nullptr;
    QGroupBox* ColorBox = nullptr;
    QLabel* ColorPanel = nullptr;
};

class TColorNumberForm : public QWidget {
public:
    explicit TColorNumberForm(QWidget* parent = nullptr);
    void ExecutePanelClick();

    QLabel* ExecutePanel = nullptr;
    // Runs the colour dialog; true when the user confirmed (tests answer it).
    std::function<bool(QColorDialog&)> run_dialog;
};
