// STUB: replaced by the real conversion.
#include "services/picture.h"
namespace brax {
void to_argb(const Screen&, std::uint32_t*) {}
std::vector<std::uint32_t> monitor_picture(const Screen&) { return std::vector<std::uint32_t>(640 * 480); }
}  // namespace brax
