// Real coordinates of the drawing calls taken to whole pixels.
#pragma once

#include <cmath>

namespace brax {

// Far enough off the screen that nothing drawn there shows, small enough that the line and
// circle arithmetic cannot overflow.
inline constexpr float kFarAway = 16777216.0f;  // 2^24

// The nearest whole number, an exact half going to the even neighbour (the default
// rounding mode); values beyond kFarAway, and NaN, are held at its edge.
inline int to_pixel(float v) {
    if (!(v > -kFarAway)) return -static_cast<int>(kFarAway);
    if (v > kFarAway) return static_cast<int>(kFarAway);
    return static_cast<int>(std::nearbyint(v));
}

}  // namespace brax
