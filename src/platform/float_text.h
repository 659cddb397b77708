// Floats as text: the shortest digits that read back to the same float.
#pragma once

#include <string>

namespace brax {

// The fewest digits that read back to exactly `value`, laid out as printf's %f or %e would
// show them, whichever is shorter (%f on a tie): "150", "0.1", "1e-05", "1.5e+20", "-0".
// A whole number in the %f layout shows its exact value ("16777216", not "16777220").
// `value` must be finite.
std::string shortest_float_text(float value);

}  // namespace brax
