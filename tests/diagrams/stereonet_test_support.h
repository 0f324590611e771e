#pragma once
// What the stereonet tests share.

namespace stereonet_test {

// One degree in radians, to the digits the stereonet code works with.
inline constexpr double deg = 0.017453293;

} // namespace stereonet_test
