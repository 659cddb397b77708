// The number format of print_number.
#include "services/number_format.h"

#include <cmath>
#include <cstdio>

namespace brax {

std::string format_number(float value) {
    // -0 prints as 0, with the space of a positive sign.
    const bool negative = value < 0.0f;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.7G", static_cast<double>(std::fabs(value)));
    std::string text(negative ? "-" : " ");
    // Fractions drop the zero in front of the point: 0.5 is ".5".
    const char* start = (digits[0] == '0' && digits[1] == '.') ? digits + 1 : digits;
    text += start;
    text += ' ';
    return text;
}

}  // namespace brax
