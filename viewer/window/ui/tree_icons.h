#pragma once
// The scene tree's image list: one 16 x 16 icon per image index. The
// fixed nodes use 0 (Orientation), 1 (Axes), 2 (World Outline), 3 (the
// walls), 4 (Labels) and 36 (the tables); scene objects use their kind's
// index, slices 21 to 23 by orientation. Indices without an image (-1,
// -2 and any other value outside 0..36) give a null icon.
#include <QIcon>

inline constexpr int tree_icon_count = 37;

QIcon tree_icon(int image_index);
