/*
 * Runs the reader program as a child process under resource limits, gathers its output and error
 * text while watching the clock and the byte count, and turns the way it ended into an io_error.
 * When the child exits with status 0, read_xls_wire decodes the gathered output into the caller's
 * sheets. The checks after the loop depend on their order: stops made here come first, then death
 * by a signal, then the exit status, because a child killed here would otherwise be reported as
 * out of processor time.
 */
#include "exchange/xls_reader_process.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QProcess>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "core/globals.h"

namespace {

// The first line of what the program wrote on its standard error, cut
// short and kept to printable text, for a message.
std::string reader_reason(const QByteArray& bytes)
{
    std::string text;
    for (const char c : bytes) {
        if (c == '\n' || c == '\r' || text.size() >= 200) break;
        // The cast keeps bytes from 0x80 up, such as those of UTF-8 text: where char is signed
        // they would compare below 0x20 and be dropped.
        if (static_cast<unsigned char>(c) >= 0x20) text += c;
    }
    return text;
}

// Rounds down to whole megabytes: 268435456 bytes gives "256 MB", and less than one megabyte gives
// "0 MB".
std::string megabytes_text(size_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

} // namespace

// No separator is added, so program_folder has to end in one.
std::string xls_reader_program() { return program_folder + "ov_xls_reader"; }

io_error read_xls_through_reader(const std::string& file, const xls_reader_limits& limits,
                                 std::vector<xls_wire_sheet>& sheets)
{
    sheets.clear();
    const std::string program = xls_reader_program();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(program, ec) || ::access(program.c_str(), X_OK) != 0)
        return {io_error_code::not_supported, "The .xls reader " + program +
                                                  " is missing, so the workbook " + file + " cannot be read."};
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setArguments({QString::fromStdString(file)});
    process.setStandardInputFile(QProcess::nullDevice());
    // Converted before the fork, so the modifier captures two plain numbers and allocates nothing
    // in the child.
    const rlim_t memory = static_cast<rlim_t>(limits.memory_bytes);
    const rlim_t cpu = static_cast<rlim_t>(limits.cpu_seconds);
    // In the child between fork and exec: only calls that are safe there.
    process.setChildProcessModifier([memory, cpu] {
        const rlimit as{memory, memory};
        ::setrlimit(RLIMIT_AS, &as);
        const rlimit time{cpu, cpu};
        ::setrlimit(RLIMIT_CPU, &time);
        const rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::setrlimit(RLIMIT_FSIZE, &none);
    });
    process.start();
    if (!process.waitForStarted(10000))
        return {io_error_code::cannot_open, "The .xls reader " + program + " cannot be started for the workbook " +
                                                file + "."};
    QByteArray output, errors;
    const auto started = std::chrono::steady_clock::now();
    bool too_long = false, too_much = false;
    while (process.state() != QProcess::NotRunning) {
        // Waits at most 50 ms, so the limits are checked even while the child is silent. Reading
        // both channels on every turn keeps the child from blocking on a full pipe.
        process.waitForReadyRead(50);
        output += process.readAllStandardOutput();
        const QByteArray more = process.readAllStandardError();
        // Once 4096 bytes are held, later chunks are taken from the process but dropped, so a
        // flood of messages cannot grow the buffer.
        if (errors.size() < 4096) errors += more;
        if (static_cast<size_t>(output.size()) > limits.output_bytes) too_much = true;
        else if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(limits.wall_ms))
            too_long = true;
        if (too_much || too_long) {
            process.kill();
            // kill() only sends the signal; this wait collects the ended child before the QProcess
            // is destroyed.
            process.waitForFinished(-1);
            break;
        }
    }
    if (!too_much && !too_long) {
        process.waitForFinished(-1);
        // The child may have written its last bytes just before the loop saw it end, so both
        // channels are read once more and the size is checked again.
        output += process.readAllStandardOutput();
        if (errors.size() < 4096) errors += process.readAllStandardError();
        if (static_cast<size_t>(output.size()) > limits.output_bytes) too_much = true;
    }
    if (too_much)
        return {io_error_code::too_large, "The workbook " + file + " holds more cells than the .xls reader may hand over (" +
                                              megabytes_text(limits.output_bytes) + ")."};
    if (too_long)
        return {io_error_code::cannot_read, "The .xls reader took longer than " + std::to_string(limits.wall_ms) +
                                                " ms over the workbook " + file + " and was stopped."};
    if (process.exitStatus() == QProcess::CrashExit) {
        const int signal = process.exitCode();
        // The soft and hard processor limits are equal, so the system may end the child with
        // either signal. A kill from the loop above has already returned.
        if (signal == SIGXCPU || signal == SIGKILL)
            return {io_error_code::cannot_read, "The .xls reader used up its processor time over the workbook " + file +
                                                    " and was stopped."};
        // Gives the name without its prefix, "SEGV" for SIGSEGV, or null for a number it does not
        // know, which is then printed as digits.
        const char* name = signal > 0 ? sigabbrev_np(signal) : nullptr;
        return {io_error_code::bad_format, "The .xls reader broke down over the workbook " + file + " (signal " +
                                               (name ? std::string("SIG") + name : std::to_string(signal)) +
                                               "): the file is damaged."};
    }
    switch (process.exitCode()) {
    case 0: break;
    case 2: {
        // The child's first error line continues the sentence "The workbook NAME ", so it has to
        // read as a predicate without a full stop.
        const std::string reason = reader_reason(errors);
        return {io_error_code::bad_format,
                "The workbook " + file + " " + (reason.empty() ? "cannot be read as an .xls file" : reason) + "."};
    }
    case 3:
        return {io_error_code::out_of_memory, "The workbook " + file + " needs more memory than the .xls reader may use (" +
                                                  megabytes_text(limits.memory_bytes) + ")."};
    default:
        return {io_error_code::cannot_read, "The .xls reader ended with status " + std::to_string(process.exitCode()) +
                                                " over the workbook " + file + "."};
    }
    std::string error;
    if (!read_xls_wire(output.toStdString(), sheets, error))
        return {io_error_code::bad_format, "The .xls reader's output for the workbook " + file + " is damaged: " + error + "."};
    return {};
}
