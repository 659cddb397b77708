// The page's host. The program runs on the browser's own thread: each wait hands it back to
// the browser (the whole call stack is put aside and picked up again when the sleep ends),
// so the page stays responsive and nothing spins. Keys reach the keyboard while the program
// sleeps, and a wait that ends on a key is woken at once.
#include "web/web_host.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/time_of_day.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "web/page_calls.h"

namespace brax {
namespace {

// 0xAARRGGBB as the bytes R, G, B, A in memory.
std::uint32_t canvas_pixel(std::uint32_t argb) {
    return (argb & 0xff00ff00u) | ((argb >> 16) & 0xffu) | ((argb & 0xffu) << 16);
}

}  // namespace

WebHost::WebHost(Settings settings)
    : settings_(std::move(settings)), origin_ms_(emscripten_get_now()), audio_(settings_.mute) {}

void WebHost::attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) {
    screen_ = &screen;
    keyboard_ = &keyboard;
    audio_.attach(queue);
}

void WebHost::detach() {
    audio_.detach(now());
    if (screen_ && !picture_.shows(*screen_)) present(now());
    screen_ = nullptr;
    keyboard_ = nullptr;
}

double WebHost::now() {
    return (emscripten_get_now() - origin_ms_) / 1000.0;
}

TimeOfDay WebHost::time_of_day() {
    if (!settings_.start) return local_time_of_day();
    return time_of_day_after(*settings_.start, static_cast<std::int64_t>(now() * 1e6));
}

double WebHost::next_present(double t) {
    if (!screen_) return std::numeric_limits<double>::infinity();
    return picture_.next_present(*screen_, t);
}

void WebHost::present(double t) {
    const Image& image = picture_.present(*screen_, t);
    rgba_.resize(image.pixels.size());
    std::transform(image.pixels.begin(), image.pixels.end(), rgba_.begin(), canvas_pixel);
    brax_web_show(reinterpret_cast<const unsigned char*>(rgba_.data()), image.width, image.height);
    if (settings_.on_present) settings_.on_present(t);
}

void WebHost::pump() {
    const double t = now();
    audio_.feed(t);
    if (next_present(t) <= t) present(t);
}

void WebHost::wait_until(double deadline, bool wake_on_key) {
    const std::uint64_t downs = keyboard_ ? keyboard_->key_downs() : 0;
    for (;;) {
        pump();
        if (wake_on_key && keyboard_ && keyboard_->key_downs() != downs) return;
        const double t = now();
        if (t >= deadline) return;
        const double wake = std::min({deadline, audio_.next_feed(), next_present(t)});
        // Whole milliseconds, rounded up so that one sleep reaches the moment; the game's
        // pacing schedules from deadlines, so the browser's lateness does not add up.
        const double ms = std::ceil((wake - t) * 1000.0);
        brax_web_sleep(static_cast<int>(std::clamp(ms, 1.0, 1e9)), wake_on_key ? 1 : 0);
    }
}

BrowserKey WebHost::key_down(std::string_view key, BrowserModifiers mods, bool repeat) {
    BrowserKey k = browser_key(key, mods);
    if (k.to_game && keyboard_) {
        if (repeat) {
            keyboard_->key_repeat(k.key);
        } else {
            keyboard_->key_down(k.key);
        }
    }
    return k;
}

}  // namespace brax
