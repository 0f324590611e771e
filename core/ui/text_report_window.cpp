/*
 * Reads a text file whole, decodes it and shows it in a read-only window that is returned while
 * still open. A file that cannot be opened is reported and gives null before any widget is
 * created.
 */
#include "core/ui/text_report_window.h"

#include <QApplication>
#include <QDialog>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <fstream>
#include <sstream>

#include "core/message_box.h"
#include "platform/text_encoding.h"

QDialog* show_text_report(const std::string& title, const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        message_box(dialog_kind::error, "Cannot open file \"" + file + "\".");
        return nullptr;
    }
    std::ostringstream bytes;
    // An empty file sets the failbit of bytes here, yet bytes.str() is still a valid empty string,
    // so it is not reported as an error.
    bytes << in.rdbuf();
    std::string text;
    for (const std::string& line : split_lines(decode_file_text(bytes.str()))) text += line + "\n";

    auto* window = new QDialog(QApplication::activeWindow());
    window->setObjectName("TextReportWindow");
    // Closing deletes the window, so the returned pointer is good only until then.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QString::fromStdString(title + " - " + file));
    auto* layout = new QVBoxLayout(window);
    auto* view = new QPlainTextEdit(window);
    view->setObjectName("ReportText");
    view->setReadOnly(true);
    view->setLineWrapMode(QPlainTextEdit::NoWrap);
    view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    view->setPlainText(QString::fromStdString(text));
    layout->addWidget(view, 1);
    auto* close = new QPushButton("&Close", window);
    QObject::connect(close, &QPushButton::clicked, window, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    window->resize(720, 520);
    window->show();
    return window;
}
