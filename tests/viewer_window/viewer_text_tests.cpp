// The viewer's text and number routines.
#include <gtest/gtest.h>

#include "core/number_text.h"
#include "tests/support/test_env.h"
#include "viewer/window/viewer_text.h"
#include "viewer/window/viewer_window_services.h"

namespace {

// Channels are ints, so a failed comparison prints numbers and not characters.
struct rgb {
    int red, green, blue;
};
// Colours are packed with red in the low byte: 0x0000FF unpacks to {255, 0, 0}. Masking after the
// shift drops any sign bits of a negative value.
rgb unpack(int32_t c) { return {c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF}; }

class ViewerText : public ::testing::Test {
protected:
    // The separators belong to the whole process, and several tests switch them. Gtest calls this
    // even after a failed ASSERT, so the next test starts with the point as decimal mark.
    void TearDown() override
    {
        set_locale_separators({".", ","});
        test_env::reset_services();
    }
};

// The range is widened by 1% before it is cut into five bands, so the maximum stays inside the
// last one: 10 / 2.02 = 4.950. The band is round(f - 0.5), h is the fraction within it times 255,
// and l is 255 - h. For 5 that is 0.475 * 255 = 121.1.
TEST_F(ViewerText, RainbowRampBands)
{
    // Hand-worked: w = 10 * 1.01 / 5 = 2.02.
    struct row {
        double value;
        bool ascending;
        rgb expected;
    } rows[] = {
        {5, true, {0, 255, 134}},     // f 2.475, band 2, h 121.1, l 133.9
        {5, false, {0, 255, 134}},    // the same position from the other end
        {-1, true, {255, 0, 255}},    // below: magenta
        {11, true, {255, 0, 0}},      // above: red
        {0, true, {255, 0, 255}},     // f 0, band 0, h 0
        {10, true, {255, 13, 0}},     // f 4.950, band 4, h 242.4, l 12.6
        {1, true, {129, 0, 255}},     // f 0.495, band round(-0.005) = 0, h 126.2, l 128.8
        {0, false, {255, 13, 0}},     // the minimum is the top of the reversed ramp
    };
    for (const row& r : rows) {
        const rgb c = unpack(rainbow_color(r.value, 0, 10, r.ascending));
        EXPECT_EQ(c.red, r.expected.red) << r.value << " " << r.ascending;
        EXPECT_EQ(c.green, r.expected.green) << r.value << " " << r.ascending;
        EXPECT_EQ(c.blue, r.expected.blue) << r.value << " " << r.ascending;
    }
    // An empty range gives an end colour, never a crash.
    const rgb flat = unpack(rainbow_color(3, 3, 3, true));
    // Blue alone tells the ends apart: it is 255 at the low end and 0 at the high end, so this
    // pins the low one.
    EXPECT_EQ(flat.blue, 255);
}

TEST_F(ViewerText, DecimalsAndFormats)
{
    // The expected counts fit 3 minus the rounded log10: 0.004 has log10 -2.4, which rounds to -2
    // and gives 5. For 1000 that would be 0, yet 2 is the least given.
    EXPECT_EQ(decimals_for_magnitude(1000), 2);
    EXPECT_EQ(decimals_for_magnitude(0.5), 3);
    EXPECT_EQ(decimals_for_magnitude(0.004), 5);
    EXPECT_EQ(decimals_for_magnitude(3), 3);   // log10 3 = 0.48 rounds to 0
    EXPECT_EQ(decimal_format_text(5), "0.#####");
    EXPECT_EQ(decimal_format_text(1), "0.##");
    // Larger magnitudes get fewer decimals, and the sign plays no part in the choice.
    EXPECT_EQ(float_to_text_magnitude(12345.67L), "12346");
    EXPECT_EQ(float_to_text_magnitude(0.1234L), "0.12");
    EXPECT_EQ(float_to_text_magnitude(-3.14159L), "-3.1");
    set_locale_separators({",", "."});
    EXPECT_EQ(float_to_text_magnitude(0.1234L), "0,12");
}

TEST_F(ViewerText, NumberSwitchRestoresTheRecordAndNests)
{
    set_locale_separators({",", "."});
    use_english_number_format();
    EXPECT_EQ(current_locale_separators().decimal, ".");
    // The second switch must not save the English separators over the user's own. The first
    // restore therefore leaves the point in force, and only the outer one brings the comma back.
    use_english_number_format();   // a reader inside a reader
    restore_number_format();
    EXPECT_EQ(current_locale_separators().decimal, ".");
    restore_number_format();
    EXPECT_EQ(current_locale_separators().decimal, ",");
    EXPECT_EQ(current_locale_separators().thousand, ".");
    restore_number_format();       // one restore too many changes nothing
    EXPECT_EQ(current_locale_separators().decimal, ",");
    {
        // The scope object switches when made and restores when the block ends, which the comma
        // number after it confirms.
        english_number_format_scope english;
        EXPECT_DOUBLE_EQ(text_to_real("1.5"), 1.5);
    }
    EXPECT_DOUBLE_EQ(text_to_real("1,5"), 1.5);
}

TEST_F(ViewerText, Tokens)
{
    std::string text = "  12.5\t7";
    std::string token;
    // The token is cut from the front of text together with the blanks around it, so repeated
    // calls walk through the line.
    next_token(text, token);
    EXPECT_EQ(token, "12.5");
    EXPECT_EQ(text, "7");
    next_token(text, token);
    EXPECT_EQ(token, "7");
    EXPECT_EQ(text, "");
    // At the end of the text the token is emptied rather than left at "7", so a caller can stop on
    // an empty token.
    next_token(text, token);
    EXPECT_EQ(token, "");

    EXPECT_EQ(quoted_or_token(" \"Top layer\" 3"), "Top layer");
    EXPECT_EQ(quoted_or_token("Top layer"), "Top");
    EXPECT_EQ(quoted_or_token("\"open ended"), "open ended");
    EXPECT_EQ(first_token("\t a b"), "a");
    EXPECT_EQ(quoted("x y"), "\"x y\"");

    std::string numbers = "42 x -7 2.5 junk";
    EXPECT_EQ(next_token_int(numbers), 42);
    // A token that is no number gives 0 but is still consumed. Otherwise the next call would meet
    // "x" again and never reach -7.
    EXPECT_EQ(next_token_int(numbers), 0);
    EXPECT_EQ(next_token_int(numbers), -7);
    EXPECT_DOUBLE_EQ(next_token_real(numbers), 2.5);
    EXPECT_DOUBLE_EQ(next_token_real(numbers), 0.0);
    std::string big = "99999999999";
    // The value is beyond the int32 maximum of 2147483647 and gives 0, neither wrapped nor
    // clamped.
    EXPECT_EQ(next_token_int(big), 0);
}

TEST_F(ViewerText, RealsInTheCurrentFormat)
{
    // English format: the comma is no decimal mark.
    EXPECT_DOUBLE_EQ(text_to_real("1,5"), 0.0);
    // A blank ends the number and the rest is ignored, while the wrong decimal mark in "1,5" makes
    // the whole text 0, not 1.
    EXPECT_DOUBLE_EQ(text_to_real("1.5 metres"), 1.5);
    EXPECT_DOUBLE_EQ(text_to_real("-2e3"), -2000.0);
    EXPECT_DOUBLE_EQ(text_to_unit_float("1.7"), 1.0);
    EXPECT_DOUBLE_EQ(text_to_unit_float("-0.2"), 0.0);
    EXPECT_DOUBLE_EQ(text_to_real_clamped("5", 0, 4), 4.0);
    set_locale_separators({",", "."});
    EXPECT_DOUBLE_EQ(text_to_real("1,5"), 1.5);
    EXPECT_DOUBLE_EQ(text_to_real("1.5"), 0.0);
    EXPECT_EQ(strip_thousand_separators("1.234.567,5"), "1234567,5");
}

TEST_F(ViewerText, FlagsAndZero)
{
    for (const char* yes : {"T", "true", " y", "Yes"}) EXPECT_TRUE(text_is_true(yes)) << yes;
    for (const char* no : {"", "  ", "n", "false", "1"}) EXPECT_FALSE(text_is_true(no)) << no;
    EXPECT_EQ(bool_to_yn(true), "Y");
    EXPECT_EQ(bool_to_yn(false), "N");
    // The limit of 1e-12 itself already counts as nonzero, and the size is judged without the
    // sign.
    EXPECT_TRUE(is_zero(9e-13));
    EXPECT_FALSE(is_zero(1e-12));
    EXPECT_TRUE(is_nonzero(-1e-11));
}

TEST_F(ViewerText, StatusTextAndDesktop)
{
    std::vector<std::string> shown;
    show_status_text("no window yet");   // nothing to show it on
    viewer_window_hooks().status_text = [&](const std::string& t) { shown.push_back(t); };
    show_status_text("Loading");
    clear_status_text();
    // An ASSERT, because the lines below index the vector. Clearing arrives through the same hook
    // as an empty text, hence two entries.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Loading");
    EXPECT_EQ(shown[1], "");

    const screen_rect desktop{0, 0, 1920, 1040};
    struct row {
        screen_rect form, expected;
    } rows[] = {
        {{1800, 100, 400, 300}, {1520, 100, 400, 300}},   // past the right edge
        {{-50, -20, 400, 300}, {0, 0, 400, 300}},         // before the left and top
        {{100, 900, 400, 300}, {100, 740, 400, 300}},     // past the bottom
        {{-10, 0, 2500, 300}, {-580, 0, 2500, 300}},      // wider than the desktop: right-aligned
    };
    // The form is moved in place, so r cannot be const. The right edge has the last word over the
    // left: 1920 - 2500 = -580, not 0.
    for (row& r : rows) {
        keep_form_on_desktop(r.form, desktop);
        EXPECT_EQ(r.form.left, r.expected.left);
        EXPECT_EQ(r.form.top, r.expected.top);
    }
}

} // namespace
