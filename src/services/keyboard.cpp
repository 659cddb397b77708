// The keyboard's type-ahead buffer and the game's look at it.
#include "services/keyboard.h"

#include <stdexcept>

namespace brax {

std::string keys::function_key(int n) {
    // F1 to F10 have scan codes 59 to 68; F11 and F12 have 133 and 134.
    if (n < 1 || n > 12) throw std::out_of_range("function keys run from F1 to F12");
    char code = static_cast<char>(n <= 10 ? 58 + n : 122 + n);
    return std::string{'\0', code};
}

bool Keyboard::key_down(std::string_view key) {
    ++key_downs_;
    if (key.empty()) return true;
    if (buffer_.size() >= kCapacity) {
        ++dropped_;
        return false;
    }
    buffer_.emplace_back(key);
    return true;
}

std::string Keyboard::poll_key() {
    if (host_) host_->pump();
    std::string key = take();
    if (!key.empty()) observer_->on_key(key);
    return key;
}

bool Keyboard::key_repeat(std::string_view key) {
    ++key_downs_;
    if (key.empty() || !buffer_.empty()) return false;
    buffer_.emplace_back(key);
    return true;
}

std::string Keyboard::take() {
    if (buffer_.empty()) return {};
    std::string key = std::move(buffer_.front());
    buffer_.pop_front();
    return key;
}

}  // namespace brax
