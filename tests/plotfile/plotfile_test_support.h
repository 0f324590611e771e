#pragma once
// What the pattern and symbol library tests share: the installed library
// files of the source tree, small file fixtures and pixel inspection.
#include <QColor>
#include <QImage>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

namespace plotfile_test {

// The source tree's System folder, found from this file's own path so
// that the test program runs from any folder.
inline std::string system_folder()
{
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "System").string() + "/";
}

using pixel = std::pair<int, int>;  // x, y

// A canvas that starts grey, so that every drawn pixel shows.
inline const QColor canvas_grey(128, 128, 128);

inline QImage grey_image(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(canvas_grey);
    return image;
}

// The pixels of the image that have the colour.
inline std::set<pixel> pixels_of(const QImage& image, const QColor& colour)
{
    std::set<pixel> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) found.insert({x, y});
    return found;
}

// All pixels of [left, right) x [top, bottom) inside the image.
inline std::set<pixel> rectangle_pixels(const QImage& image, int left, int top, int right, int bottom)
{
    std::set<pixel> found;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y)
        for (int x = std::max(left, 0); x < std::min(right, image.width()); ++x) found.insert({x, y});
    return found;
}

} // namespace plotfile_test
