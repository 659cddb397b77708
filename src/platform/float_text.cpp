// The shortest float text. {fmt} finds the shortest digits, the same on every target; the
// layout is chosen here, so the text does not depend on the standard library's own rules.
#include "platform/float_text.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace brax {
namespace {

// Significant digits without leading or trailing zeros, and the power of ten of the first.
struct Decimal {
    std::string digits;
    int exponent = 0;
};

// Reads {fmt}'s shortest text of a non-negative value: "150", "0.001", "1e+16", "1.5e-05".
Decimal decimal_of(const std::string& text) {
    std::size_t e = text.find('e');
    std::string mantissa = text.substr(0, e);
    int power = e == std::string::npos ? 0 : std::atoi(text.c_str() + e + 1);
    std::size_t point = mantissa.find('.');
    std::string whole = mantissa.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : mantissa.substr(point + 1);
    Decimal d{whole + fraction, static_cast<int>(whole.size()) - 1 + power};
    std::size_t first = d.digits.find_first_not_of('0');
    if (first == std::string::npos) return {"0", 0};
    d.digits.erase(0, first);
    d.exponent -= static_cast<int>(first);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    return d;
}

std::string exponent_form(const Decimal& d) {
    std::string text(1, d.digits[0]);
    if (d.digits.size() > 1) text += '.' + d.digits.substr(1);
    return text + fmt::format("e{}{:02}", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
}

std::string fixed_form(const Decimal& d, float magnitude) {
    int n = static_cast<int>(d.digits.size());
    // A whole number: the exact one, which reads back as well and is as long as any other.
    if (d.exponent >= n - 1) return fmt::format("{:.0f}", static_cast<double>(magnitude));
    if (d.exponent >= 0) {
        auto whole = static_cast<std::size_t>(d.exponent + 1);
        return d.digits.substr(0, whole) + '.' + d.digits.substr(whole);
    }
    return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
}

}  // namespace

std::string shortest_float_text(float value) {
    float magnitude = std::fabs(value);
    Decimal d = decimal_of(fmt::format("{}", magnitude));
    std::string fixed = fixed_form(d, magnitude);
    std::string exponent = exponent_form(d);
    return (std::signbit(value) ? "-" : "") + (fixed.size() <= exponent.size() ? fixed : exponent);
}

}  // namespace brax
