#pragma once
// The window that lists the system files as the first-run copy copies them.
#include <QDialog>

class QPlainTextEdit;

class TSysCopyForm : public QDialog {
    Q_OBJECT
public:
    TSysCopyForm();
    void add_line(const QString& line);

private:
    QPlainTextEdit* memo_ = nullptr;
};

// Makes run_first_time_copy show its lines in a TSysCopyForm.
void install_first_time_copy_form();
