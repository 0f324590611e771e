#pragma once
// The tests' one check of output against committed golden files.
//
// OV_UPDATE_GOLDEN=1 is the one switch that rewrites the goldens from what
// the tests make (the check then passes). On a difference the check fails
// and leaves a report folder named after the golden, under
// report_folder(), holding "expected", "actual" and "diff" files (for
// pictures expected.png, actual.png and diff.png with the differing pixels
// in red), and names the folder in the failure.
#include <string>

class QImage;

namespace golden {

// Whether OV_UPDATE_GOLDEN is set (to anything but "" or "0").
bool updating();

// The folder the reports go to: OV_GOLDEN_REPORTS when set, otherwise
// golden_reports in the build tree's test folder.
std::string report_folder();

// Text (or any bytes) against the golden file. name labels the report
// (by default the golden's file name).
void expect_text(const std::string& golden_file, const std::string& actual, const std::string& name = {});

// The pixels of two pictures of one size that differ by more than
// channel_tolerance in any of red, green and blue.
int differing_pixels(const QImage& a, const QImage& b, int channel_tolerance);

// A picture against the golden PNG: at most pixel_limit pixels may differ
// by more than channel_tolerance (0 to 255) in a channel; a picture of
// another size always fails.
void expect_image(const std::string& golden_file, const QImage& actual, int channel_tolerance, int pixel_limit,
                  const std::string& name = {});

} // namespace golden
