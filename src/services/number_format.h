// The text print_number writes for a value: sign position, digits, one trailing space.
#pragma once

#include <string>

namespace brax {

// " 150 ", " 0 ", "-2 ", " .5 ": at most seven significant digits, no zero before the point.
std::string format_number(float value);

}  // namespace brax
