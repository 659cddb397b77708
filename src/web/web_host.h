// The page's host: the presenter's picture in the page's canvas with the blinking text cursor
// over it, the browser's keys, the square wave through Web Audio, and waits that give the
// browser its thread back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/browser_keys.h"
#include "platform/cursor_overlay.h"
#include "services/host.h"
#include "web/web_audio.h"

namespace brax {

class WebHost : public Host {
  public:
    struct Settings {
        std::optional<TimeOfDay> start;  // the time of day when the host starts; none: the clock's
        bool mute = false;
        // Told each time a picture has gone to the canvas, with the moment it shows.
        std::function<void(double)> on_present;
    };

    explicit WebHost(Settings settings);
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    void attach(Screen& screen, Keyboard& keyboard, NoteQueue& queue) override;
    void detach() override;
    double now() override;
    TimeOfDay time_of_day() override;
    void pump() override;
    void wait_until(double deadline, bool wake_on_key) override;
    int sample_rate() const override { return WebAudio::kSampleRate; }

    // A key the browser reports going down, while the program sleeps: the keyboard hears it
    // at once, and the page does with it what the answer says.
    BrowserKey key_down(std::string_view key, BrowserModifiers mods, bool repeat);

  private:
    // The moment the next picture is due: a frame after the last when the screen or its text
    // cursor changed, else the cursor's next blink (the display's frame is 1/60 s).
    double next_present(double t);
    void present(double t);

    Settings settings_;
    double origin_ms_;
    WebAudio audio_;
    Screen* screen_ = nullptr;
    Keyboard* keyboard_ = nullptr;
    DisplayedPicture picture_;         // the presenter's picture, the cursor over it
    std::vector<std::uint32_t> rgba_;  // the same as the canvas takes it
};

}  // namespace brax
