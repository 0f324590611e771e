/*
 * Shows two modal forms, one to choose a layer from a list and one to edit the extents of a
 * diagram. Each entry function builds its form on the stack, fills it from the arguments, and
 * writes the caller's references only after OK, so Cancel changes nothing. In the extents form,
 * the margins are read from the spin boxes into a diagram_bounds, which calculates new extents or
 * margins that go back into the widgets. OK parses the four edits, lets diagram_bounds check them,
 * and stores the result before closing.
 */
#include "plotwindow/ui/layer_dialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/message_box.h"
#include "core/number_text.h"
#include "widgets/editor_platform.h"

namespace {

// Each combo entry shows a name and carries its layer id as item data, so the id is read from the
// entry and not worked out from its position.
class TChangeLayerFrm : public QDialog {
public:
    explicit TChangeLayerFrm(QWidget* parent) : QDialog(parent)
    {
        setObjectName("TChangeLayerFrm");
        setWindowTitle("Change Layer");
        auto* layout = new QVBoxLayout(this);
        Layer = new QComboBox(this);
        Layer->setObjectName("Layer");
        layout->addWidget(Layer);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    QComboBox* Layer;
};

// A float edit with at most 6 decimals, in the locale's form.
QString float_text(double v)
{
    // Fixed notation gives "12.500000" for 12.5, trimmed to "12.5", and "100.000000" for 100,
    // trimmed to "100". The test for a point ends the loop there, before it eats the zeros of the
    // whole number. Digits beyond the sixth decimal are lost, so 1.23456789 shows as 1.234568.
    QString t = QString::number(v, 'f', 6);
    while (t.contains('.') && (t.endsWith('0') || t.endsWith('.'))) t.chop(1);
    // QString::number writes a point in every locale, and the loop above looks for that point, so
    // the locale's separator goes in last.
    t.replace('.', QString::fromStdString(current_locale_separators().decimal));
    return t;
}

// undefined_value doubles as the failure mark, so a text that parses to exactly that number is
// refused too. NaN would pass the comparison, hence the test for a finite value. v is overwritten
// even when the result is false.
bool float_value(const QLineEdit* edit, double& v)
{
    v = str_to_real_def(edit->text().trimmed().toStdString(), undefined_value);
    return v != undefined_value && std::isfinite(v);
}

class TVSBoundsFrm : public QDialog {
public:
    TVSBoundsFrm(QWidget* parent, TVskList& plot) : QDialog(parent), plot_(plot)
    {
        setObjectName("TVSBoundsFrm");
        setWindowTitle("Diagram Boundaries");
        auto* layout = new QVBoxLayout(this);
        auto* extents = new QFormLayout;
        auto edit = [&](const char* name, const char* hint, const char* label) {
            auto* e = new QLineEdit(this);
            e->setObjectName(name);
            e->setToolTip(hint);
            extents->addRow(label, e);
            return e;
        };
        XMinEd = edit("XMinEd", "X minimum", "West");
        YMaxEd = edit("YMaxEd", "Y Maximum", "North");
        XMaxEd = edit("XMaxEd", "X maximum", "East");
        YMinEd = edit("YMinEd", "Y minimum", "South");
        layout->addLayout(extents);
        auto* group = new QGroupBox("Additional Margins (%)", this);
        auto* margins = new QFormLayout(group);
        auto spin = [&](const char* name, const char* label) {
            auto* s = new QSpinBox(group);
            s->setObjectName(name);
            s->setRange(0, 100);
            // Margins start at 5 percent each time the dialog opens; they are neither passed in
            // nor handed back.
            s->setValue(5);
            margins->addRow(label, s);
            return s;
        };
        TopMarginEd = spin("TopMarginEd", "Top");
        LeftMarginEd = spin("LeftMarginEd", "Left");
        BottomMarginEd = spin("BottomMarginEd", "Bottom");
        RightMarginEd = spin("RightMarginEd", "Right");
        auto* updown = new QWidget(group);
        updown->setObjectName("UpDown");
        auto* ud = new QHBoxLayout(updown);
        ud->setContentsMargins(0, 0, 0, 0);
        UpButton = new QToolButton(updown);
        UpButton->setObjectName("UpDownUp");
        UpButton->setArrowType(Qt::UpArrow);
        DownButton = new QToolButton(updown);
        DownButton->setObjectName("UpDownDown");
        DownButton->setArrowType(Qt::DownArrow);
        ud->addWidget(UpButton);
        ud->addWidget(DownButton);
        margins->addRow(updown);
        layout->addWidget(group);
        auto* row = new QHBoxLayout;
        RescanBtn = new QPushButton("&Scan Extents", this);
        RescanBtn->setObjectName("RescanBtn");
        RescanBtn->setToolTip("Scan the current graphics");
        ProjectBtn = new QPushButton("&Project Dimensions", this);
        ProjectBtn->setObjectName("ProjectBtn");
        ProjectBtn->setToolTip("Use project dimensions");
        row->addWidget(RescanBtn);
        row->addWidget(ProjectBtn);
        layout->addLayout(row);
        auto* buttons = new QDialogButtonBox(this);
        BitBtn1 = buttons->addButton(QDialogButtonBox::Ok);
        BitBtn1->setObjectName("BitBtn1");
        buttons->addButton(QDialogButtonBox::Cancel)->setObjectName("CancelBtn");
        layout->addWidget(buttons);
        // OK goes to BitBtn1Click and not straight to accept, so that bad input can keep the
        // dialog open.
        connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(RescanBtn, &QPushButton::clicked, this, [this] { apply([this](diagram_bounds& b) { b.scan_extents(plot_); }); });
        connect(ProjectBtn, &QPushButton::clicked, this,
                [this] { apply([](diagram_bounds& b) { b.project_dimensions(); }); });
        connect(UpButton, &QToolButton::clicked, this, [this] { UpDownClick(1); });
        connect(DownButton, &QToolButton::clicked, this, [this] { UpDownClick(-1); });
    }

    // Fills in the four extents only; the margins in b are not shown, and UpDownClick has its own
    // lines for them.
    void FormShow(const diagram_bounds& b)
    {
        XMinEd->setText(float_text(b.x_min));
        YMinEd->setText(float_text(b.y_min));
        XMaxEd->setText(float_text(b.x_max));
        YMaxEd->setText(float_text(b.y_max));
    }
    // Collects just the margins. The extents stay as a new diagram_bounds has them, whatever the
    // edits contain, so callers must fill them in.
    diagram_bounds values() const
    {
        diagram_bounds b;
        b.top = TopMarginEd->value();
        b.left = LeftMarginEd->value();
        b.bottom = BottomMarginEd->value();
        b.right = RightMarginEd->value();
        return b;
    }
    // Runs one way of finding the extents with the present margins and shows the outcome. Typed
    // extents are overwritten without being parsed, so even invalid text does not stop it.
    template <class F>
    void apply(F scan)
    {
        diagram_bounds b = values();
        scan(b);
        FormShow(b);
    }
    // Moves the margins by one step up or down. The spin boxes hold the values within 0 to 100,
    // and the extents on show stay the same until Scan or Project is pressed again.
    void UpDownClick(int step)
    {
        diagram_bounds b = values();
        b.up_down(step);
        TopMarginEd->setValue(b.top);
        LeftMarginEd->setValue(b.left);
        BottomMarginEd->setValue(b.bottom);
        RightMarginEd->setValue(b.right);
    }
    void BitBtn1Click()
    {
        diagram_bounds b = values();
        // All four texts are tested before any is stored. The first bad one, in the order west,
        // south, east, north, is selected for retyping and the form stays open.
        for (QLineEdit* e : {XMinEd, YMinEd, XMaxEd, YMaxEd}) {
            double v = 0;
            if (!float_value(e, v)) {
                message_box(dialog_kind::warning, "'" + e->text().toStdString() + "' is not a valid number.");
                e->selectAll();
                e->setFocus();
                return;
            }
        }
        // These results can be ignored, as the same texts have just passed the loop above.
        float_value(XMinEd, b.x_min);
        float_value(YMinEd, b.y_min);
        float_value(XMaxEd, b.x_max);
        float_value(YMaxEd, b.y_max);
        std::string field;
        const std::string warning = b.check(&field);
        if (!warning.empty()) {
            message_box(dialog_kind::warning, warning);
            // check names the field at fault; any name other than XMinEd puts the focus on the
            // south edit.
            QLineEdit* e = field == "XMinEd" ? XMinEd : YMinEd;
            e->selectAll();
            e->setFocus();
            return;
        }
        // Stored before accept, because the caller reads result_ as soon as the modal run ends.
        result_ = b;
        accept();
    }
    diagram_bounds result_;
    QLineEdit *XMinEd, *YMaxEd, *XMaxEd, *YMinEd;
    QSpinBox *TopMarginEd, *LeftMarginEd, *BottomMarginEd, *RightMarginEd;
    QToolButton *UpButton, *DownButton;
    QPushButton *RescanBtn, *ProjectBtn, *BitBtn1;

private:
    TVskList& plot_;
};

} // namespace

bool show_change_layer_dialog(int position, int32_t& layer_id, const std::vector<layer_entry>& layers,
                              QWidget* owner)
{
    TChangeLayerFrm form(owner);
    for (const layer_entry& e : layers) form.Layer->addItem(QString::fromStdString(e.first), e.second);
    // Adding the first entry to an empty combo selects it, so the wanted position is set after
    // filling. It is an index into layers, not a layer id.
    form.Layer->setCurrentIndex(position);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    const int chosen = form.Layer->currentIndex();
    // With nothing selected, as with an empty list, OK still returns true and layer_id becomes -1;
    // callers must expect that value.
    layer_id = chosen >= 0 ? form.Layer->itemData(chosen).toInt() : -1;
    return true;
}

bool show_diagram_extents_dialog(double& x_min, double& y_min, double& x_max, double& y_max, TVskList& plot,
                                 QWidget* owner)
{
    TVSBoundsFrm form(owner, plot);
    diagram_bounds b;
    b.x_min = x_min;
    b.y_min = y_min;
    b.x_max = x_max;
    b.y_max = y_max;
    form.FormShow(b);
    if (run_modal_form(form) != QDialog::Accepted) return false;
    // These are the parsed texts, so an extent that was not edited also comes back rounded to 6
    // decimals.
    x_min = form.result_.x_min;
    y_min = form.result_.y_min;
    x_max = form.result_.x_max;
    y_max = form.result_.y_max;
    return true;
}
