/*
 * Carries a whole plot file image between a stream and the system clipboard as plain bytes,
 * looking the clipboard up anew on each call and answering a missing one like an empty or refusing
 * one.
 */
#include "plotfile/plot_clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "plotfile/record_file.h"

namespace {
// Null when the application object is missing or is not a QGuiApplication, as in a console
// program, because the clipboard needs a GUI application.
QClipboard* clipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
} // namespace

bool clipboard_has_plot_objects()
{
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    return data && data->hasFormat(plot_objects_clipboard_format);
}

bool put_plot_objects_on_clipboard(const file_object* stream)
{
    QClipboard* board = clipboard();
    if (!stream || !board) return false;
    const std::string_view image = stream->image();
    auto* data = new QMimeData;
    // This QByteArray constructor copies the bytes, so the stream may change or go away
    // afterwards.
    data->setData(plot_objects_clipboard_format, QByteArray(image.data(), static_cast<qsizetype>(image.size())));
    // The clipboard owns the data from here on.
    board->setMimeData(data);
    return true;
}

std::optional<std::string> get_plot_objects_from_clipboard()
{
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data || !data->hasFormat(plot_objects_clipboard_format)) return std::nullopt;
    const QByteArray bytes = data->data(plot_objects_clipboard_format);
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}
