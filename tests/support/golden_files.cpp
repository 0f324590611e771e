/*
 * Compares a test's text or picture with a stored golden and, on a mismatch, leaves the expected
 * and actual output for inspection. Both expect functions first ask updating(): when it is on, the
 * actual output becomes the new golden and nothing is compared. Otherwise the golden is read and a
 * match returns without touching the disk. A mismatch empties a report folder, fills it and adds a
 * non-fatal failure, so the calling test runs on.
 */
#include "tests/support/golden_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <vector>

#include <QColor>
#include <QImage>
#include <QString>

#include "platform/safe_file_write.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace golden {
namespace {

// Without a name the golden's file name, extension included, names the report folder. Goldens of
// the same file name in different folders therefore need a name, or the later report replaces the
// earlier one.
std::string report_name(const std::string& golden_file, const std::string& name)
{
    return name.empty() ? fs::path(golden_file).filename().string() : name;
}

// A fresh report folder for one golden.
std::string fresh_report(const std::string& name)
{
    const fs::path folder = fs::path(report_folder()) / name;
    std::error_code ec;
    // Emptied first because a picture report does not always write diff.png, and one from an
    // earlier run would otherwise stay beside the new pictures. The error code keeps a failure
    // here from throwing.
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    return folder.string() + "/";
}

// Lines come without their newline, so "a" and "a\n" both give one line; line_difference has to
// tell such texts apart by their size.
std::vector<std::string> golden_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// A short difference listing: each run of differing lines after the
// common start and before the common end, with three lines of context.
std::string line_difference(const std::string& expected, const std::string& actual)
{
    const std::vector<std::string> e = golden_lines(expected), a = golden_lines(actual);
    size_t first = 0;
    while (first < e.size() && first < a.size() && e[first] == a[first]) ++first;
    size_t tail = 0;
    // The tail stops where the common start ends, so no line counts for both. With A A expected
    // and A A A actual, first is 2 and tail stays 0, which lists the third A as added; an
    // unbounded tail of 2 would list nothing.
    while (tail < e.size() - first && tail < a.size() - first && e[e.size() - 1 - tail] == a[a.size() - 1 - tail])
        ++tail;
    std::ostringstream out;
    out << "@@ expected lines " << first + 1 << "-" << e.size() - tail << ", actual lines " << first + 1 << "-"
        << a.size() - tail << " @@\n";
    for (size_t i = first >= 3 ? first - 3 : 0; i < first; ++i) out << "  " << e[i] << "\n";
    // Everything between the common start and end is one block, so equal lines between two changes
    // appear under both signs.
    for (size_t i = first; i < e.size() - tail; ++i) out << "- " << e[i] << "\n";
    for (size_t i = first; i < a.size() - tail; ++i) out << "+ " << a[i] << "\n";
    if (expected.size() != actual.size() && e == a) out << "(the texts differ in their line ends)\n";
    return out.str();
}

void write_golden(const std::string& golden_file, const std::string& bytes)
{
    std::error_code ec;
    fs::create_directories(fs::path(golden_file).parent_path(), ec);
    const std::string failure = write_file_safely(golden_file, bytes);
    EXPECT_TRUE(failure.empty()) << "the golden " << golden_file << " could not be written: " << failure;
}

} // namespace

bool updating()
{
    const char* value = std::getenv("OV_UPDATE_GOLDEN");
    // Unset, empty and "0" mean off; any other value, even "false", turns rewriting on.
    return value != nullptr && *value != '\0' && std::string(value) != "0";
}

std::string report_folder()
{
    if (const char* folder = std::getenv("OV_GOLDEN_REPORTS"); folder != nullptr && *folder != '\0') return folder;
    return OV_GOLDEN_REPORT_DIR;
}

void expect_text(const std::string& golden_file, const std::string& actual, const std::string& name)
{
    if (updating()) {
        write_golden(golden_file, actual);
        return;
    }
    std::string expected;
    if (!read_whole_file(golden_file, expected)) {
        ADD_FAILURE() << "no golden file " << golden_file << "; run with OV_UPDATE_GOLDEN=1 to write it";
        return;
    }
    if (expected == actual) return;
    const std::string folder = fresh_report(report_name(golden_file, name));
    const std::string difference = line_difference(expected, actual);
    test_env::write_file(folder + "expected", expected);
    test_env::write_file(folder + "actual", actual);
    test_env::write_file(folder + "diff", difference);
    // The message holds at most the first 2000 bytes of the listing; the diff file has all of it.
    ADD_FAILURE() << "the output differs from the golden " << golden_file << "; expected, actual and diff are in "
                  << folder << " (OV_UPDATE_GOLDEN=1 rewrites the goldens after checking the change):\n"
                  << difference.substr(0, 2000);
}

int differing_pixels(const QImage& a, const QImage& b, int channel_tolerance)
{
    // Pictures of different size count all pixels of both: 10 × 10 against 10 × 20 gives 300.
    if (a.size() != b.size()) return a.width() * a.height() + b.width() * b.height();
    // This format stores one QRgb per pixel, which the scan line casts below rely on.
    const QImage p = a.convertToFormat(QImage::Format_RGB32), q = b.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < p.height(); ++y) {
        const QRgb* r = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        const QRgb* s = reinterpret_cast<const QRgb*>(q.constScanLine(y));
        for (int x = 0; x < p.width(); ++x)
            if (std::abs(qRed(r[x]) - qRed(s[x])) > channel_tolerance ||
                std::abs(qGreen(r[x]) - qGreen(s[x])) > channel_tolerance ||
                std::abs(qBlue(r[x]) - qBlue(s[x])) > channel_tolerance)
                ++n;
    }
    return n;
}

void expect_image(const std::string& golden_file, const QImage& actual, int channel_tolerance, int pixel_limit,
                  const std::string& name)
{
    if (updating()) {
        std::error_code ec;
        fs::create_directories(fs::path(golden_file).parent_path(), ec);
        EXPECT_TRUE(actual.save(QString::fromStdString(golden_file), "PNG")) << golden_file;
        return;
    }
    const QImage expected(QString::fromStdString(golden_file));
    if (expected.isNull()) {
        ADD_FAILURE() << "no golden picture " << golden_file << "; run with OV_UPDATE_GOLDEN=1 to write it";
        return;
    }
    const int changed = differing_pixels(expected, actual, channel_tolerance);
    // The size is tested as well, since a generous pixel limit could exceed the count returned for
    // unequal sizes.
    if (changed <= pixel_limit && expected.size() == actual.size()) return;
    const std::string folder = fresh_report(report_name(golden_file, name));
    expected.save(QString::fromStdString(folder + "expected.png"), "PNG");
    actual.save(QString::fromStdString(folder + "actual.png"), "PNG");
    if (expected.size() == actual.size()) {
        QImage diff = actual.convertToFormat(QImage::Format_RGB32);
        const QImage e = expected.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < diff.height(); ++y)
            for (int x = 0; x < diff.width(); ++x) {
                const QRgb a = diff.pixel(x, y), b = e.pixel(x, y);
                const bool differs = std::abs(qRed(a) - qRed(b)) > channel_tolerance ||
                                     std::abs(qGreen(a) - qGreen(b)) > channel_tolerance ||
                                     std::abs(qBlue(a) - qBlue(b)) > channel_tolerance;
                // Matching pixels fade to greys from 127 to 254, so the red ones stand out.
                const int grey = qGray(b) / 2 + 127;
                diff.setPixel(x, y, differs ? qRgb(255, 0, 0) : qRgb(grey, grey, grey));
            }
        diff.save(QString::fromStdString(folder + "diff.png"), "PNG");
    }
    ADD_FAILURE() << changed << " pixels differ by more than " << channel_tolerance << " from the golden "
                  << golden_file << " (at most " << pixel_limit << " may)"
                  << (expected.size() != actual.size() ? "; the pictures differ in size" : "")
                  << "; expected.png, actual.png and diff.png are in " << folder
                  << " (OV_UPDATE_GOLDEN=1 rewrites the goldens after checking the change)";
}

} // namespace golden
