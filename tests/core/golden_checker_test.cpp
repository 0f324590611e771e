// The tests' golden-file checker: a match passes and writes nothing, a
// difference fails and leaves expected, actual and diff in its report
// folder, the one switch rewrites the golden, and pictures pass within
// their tolerance only.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <QColor>
#include <QImage>

#include "tests/support/golden_files.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the scope, putting back what it held.
class golden_env_scope {
public:
    // Only the pointer is kept, so name must outlive the scope; the tests pass literals.
    golden_env_scope(const char* name, const char* value) : name_(name)
    {
        // The old text is copied before setenv runs, as the pointer from getenv may be stale once
        // the environment changes. had_ tells an unset variable from one set to an empty text.
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value) ::setenv(name, value, 1);
        else ::unsetenv(name);
    }
    ~golden_env_scope()
    {
        if (had_) ::setenv(name_, old_.c_str(), 1);
        else ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

class GoldenChecker : public ::testing::Test {
protected:
    void SetUp() override { folder_ = test_env::make_folder("golden"); }
    void TearDown() override { test_env::reset_services(); }

    std::string folder_;
    // Both variables start unset in each test, so a value from the caller's shell can't turn a
    // check into a rewrite. A scope in a test body ends before these members do and hands back the
    // unset state.
    golden_env_scope update_{"OV_UPDATE_GOLDEN", nullptr};
    golden_env_scope reports_{"OV_GOLDEN_REPORTS", nullptr};
};

QImage golden_picture(QColor colour)
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST_F(GoldenChecker, TextDifferenceLeavesExpectedActualAndDiff)
{
    const std::string golden = folder_ + "listing.txt";
    test_env::write_file(golden, "a\nb\nc\n");
    const golden_env_scope reports("OV_GOLDEN_REPORTS", (folder_ + "reports").c_str());
    golden::expect_text(golden, "a\nb\nc\n", "listing");
    EXPECT_FALSE(fs::exists(folder_ + "reports")) << "a match leaves no report";

    EXPECT_NONFATAL_FAILURE(golden::expect_text(golden, "a\nB\nc\n", "listing"), "reports/listing/");
    const std::string report = folder_ + "reports/listing/";
    EXPECT_EQ(test_env::read_file(report + "expected"), "a\nb\nc\n");
    EXPECT_EQ(test_env::read_file(report + "actual"), "a\nB\nc\n");
    EXPECT_EQ(test_env::read_file(report + "diff"), "@@ expected lines 2-2, actual lines 2-2 @@\n  a\n- b\n+ B\n");
    EXPECT_NONFATAL_FAILURE(golden::expect_text(folder_ + "none.txt", "x"), "OV_UPDATE_GOLDEN=1");
    EXPECT_EQ(test_env::read_file(golden), "a\nb\nc\n") << "a failed check leaves the golden";
}

TEST_F(GoldenChecker, TheOneSwitchRewritesTextsAndPictures)
{
    const golden_env_scope update("OV_UPDATE_GOLDEN", "1");
    ASSERT_TRUE(golden::updating());
    // Nothing here has made the folder new/, so the rewrite has to create it as well as the file.
    golden::expect_text(folder_ + "new/listing.txt", "fresh\n");
    EXPECT_EQ(test_env::read_file(folder_ + "new/listing.txt"), "fresh\n");
    golden::expect_image(folder_ + "new/picture.png", golden_picture(Qt::blue), 0, 0);
    EXPECT_EQ(QImage(QString::fromStdString(folder_ + "new/picture.png")).pixelColor(3, 3), QColor(Qt::blue));
    // Being set isn't enough: 0 counts as off. The scopes end in reverse order, so this one puts
    // back 1 before update unsets it.
    const golden_env_scope off("OV_UPDATE_GOLDEN", "0");
    EXPECT_FALSE(golden::updating());
}

TEST_F(GoldenChecker, PicturesPassWithinTheirTolerance)
{
    const std::string golden = folder_ + "grey.png";
    ASSERT_TRUE(golden_picture(QColor(100, 100, 100)).save(QString::fromStdString(golden), "PNG"));
    const golden_env_scope reports("OV_GOLDEN_REPORTS", (folder_ + "reports").c_str());
    // Red is 4 above and blue 4 below the golden's 100, so the tolerance of 4 is tried at its edge
    // both ways, with no pixel allowed beyond it.
    golden::expect_image(golden, golden_picture(QColor(104, 100, 96)), 4, 0, "grey");
    QImage spotted = golden_picture(QColor(100, 100, 100));
    // Three pixels are off by 100 in red, beyond the tolerance of 4: a limit of 3 passes, a limit
    // of 2 fails.
    for (int x = 0; x < 3; ++x) spotted.setPixelColor(x, 0, QColor(200, 100, 100));
    golden::expect_image(golden, spotted, 4, 3, "grey");
    EXPECT_FALSE(fs::exists(folder_ + "reports"));

    EXPECT_NONFATAL_FAILURE(golden::expect_image(golden, spotted, 4, 2, "grey"), "3 pixels differ");
    EXPECT_TRUE(fs::exists(folder_ + "reports/grey/expected.png"));
    EXPECT_TRUE(fs::exists(folder_ + "reports/grey/actual.png"));
    const QImage diff(QString::fromStdString(folder_ + "reports/grey/diff.png"));
    ASSERT_FALSE(diff.isNull());
    EXPECT_EQ(diff.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_NE(diff.pixelColor(5, 5), QColor(255, 0, 0));
    // Size is compared whatever the limits: 255 and 1000 would admit any picture of 200 pixels,
    // yet a width of 21 against 20 fails.
    EXPECT_NONFATAL_FAILURE(golden::expect_image(golden, QImage(21, 10, QImage::Format_RGB32), 255, 1000, "grey"),
                            "differ in size");
}

} // namespace
