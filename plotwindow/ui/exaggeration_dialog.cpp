/*
 * Asks for one number in a small modal form and turns the text back into the exaggeration when the
 * form closes. The form blocks the usual ways of dismissing a dialog, so the caller needs no
 * cancel case.
 */
#include "plotwindow/ui/exaggeration_dialog.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "plotwindow/plot_view.h"
#include "widgets/editor_platform.h"

namespace {

// Closed only by its button: no border icons, and Escape does nothing.
class TVerticalExaggerationForm : public QDialog {
public:
    // Naming the window hints explicitly leaves a title bar without a close button.
    explicit TVerticalExaggerationForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    {
        setWindowTitle("Vertical Exaggeration");
        setObjectName("TVerticalExaggerationForm");
        auto* layout = new QVBoxLayout(this);
        Exaggeration = new QLineEdit(this);
        Exaggeration->setObjectName("Exaggeration");
        layout->addWidget(Exaggeration);
        auto* ok = new QPushButton("O&k", this);
        ok->setObjectName("OkButton");
        ok->setDefault(true);
        layout->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    }
    QLineEdit* Exaggeration;

protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Escape) return;
        QDialog::keyPressEvent(e);
    }
    // QDialog sends a close request from the window system through reject as well; doing nothing
    // here keeps the form open.
    void reject() override {}
};

} // namespace

void show_exaggeration_dialog(double& exaggeration, QWidget* parent)
{
    TVerticalExaggerationForm form(parent);
    form.Exaggeration->setText(QString::fromStdString(exaggeration_text(exaggeration)));
    // With the text selected, typing replaces the old value at once.
    form.Exaggeration->selectAll();
    if (run_modal_form(form) == form_not_shown) return;  // nobody to ask: unchanged
    exaggeration = exaggeration_from_text(form.Exaggeration->text().toStdString());
}
