/*
 * Lists copied files line by line in a read-only memo. The installed hook keeps the form on its
 * stack and runs the copy inside that scope, so the window vanishes when the copy returns.
 */
#include "core/ui/system_copy_form.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "core/services.h"
#include "core/system_copy.h"
#include "widgets/ui_platform.h"

TSysCopyForm::TSysCopyForm()
{
    setWindowTitle("Copying files ...");
    auto* layout = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("Memo");
    memo_->setReadOnly(true);
    layout->addWidget(memo_);
    resize(640, 360);
}

void TSysCopyForm::add_line(const QString& line)
{
    memo_->appendPlainText(line);
    repaint();
}

void install_first_time_copy_form()
{
    core_hooks().first_time_copy = [](const std::function<void(const copy_line_sink&)>& copy) {
        TSysCopyForm form;
        if (display_is_visible()) form.show();
        // The sink refers to the local form, so it is valid only during this call.
        copy([&form](const std::string& line) {
            form.add_line(QString::fromStdString(line));
            // The copy holds the thread, so events are handled after each line to keep the window
            // responsive.
            QCoreApplication::processEvents();
        });
    };
}
