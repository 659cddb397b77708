// The SDL host on SDL's dummy drivers: key and text events become poll strings once each,
// window keys stay away from the game, quit requests end waits, the window shows the
// presented picture, and sound drains the queue in real time with or without a device.
#include <gtest/gtest.h>

#include <SDL.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless_host.h"
#include "platform/presenter.h"
#include "platform/sdl_host.h"
#include "services/keyboard.h"
#include "services/machine.h"

namespace {

using namespace std::string_literals;

// Runs an SdlHost on drivers that need no display and no sound card.
class SdlHostTest : public ::testing::Test {
  protected:
    static void use_drivers(const char* audio) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", audio, 1);
    }
    void SetUp() override { use_drivers("dummy"); }
};

void push_key(SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

// Keys go down at the moment of the run their real moment stands for, which lies at most a
// slip (50 ms) ahead of the run, and reach the keyboard at the end of a wait that gets there.
void hand_over_keys(brax::SdlHost& host) {
    host.pump();
    host.wait_until(host.now() + 0.06, false);
}

void push_text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    SDL_PushEvent(&e);
}

struct KeyCase {
    const char* what;
    SDL_Keycode sym;  // 0: no key-down event
    Uint16 mod;
    const char* text;               // the text event that follows, if any
    std::vector<std::string> keys;  // what poll_key then returns
    int downs;                      // keys counted as gone down
};

TEST_F(SdlHostTest, KeysAndTextBecomePollStringsOnce) {
    const KeyCase cases[] = {
        {"letter", SDLK_a, KMOD_NONE, "a", {"a"}, 1},
        {"capital", SDLK_a, KMOD_LSHIFT, "A", {"A"}, 1},
        {"space", SDLK_SPACE, KMOD_NONE, " ", {" "}, 1},
        {"Enter", SDLK_RETURN, KMOD_NONE, nullptr, {"\r"}, 1},
        {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, nullptr, {"\r"}, 1},
        {"Backspace", SDLK_BACKSPACE, KMOD_NONE, nullptr, {"\b"}, 1},
        {"Tab", SDLK_TAB, KMOD_NONE, nullptr, {"\t"}, 1},
        {"Escape", SDLK_ESCAPE, KMOD_NONE, nullptr, {"\x1b"}, 1},
        {"Up", SDLK_UP, KMOD_NONE, nullptr, {brax::keys::up}, 1},
        {"Left", SDLK_LEFT, KMOD_NONE, nullptr, {brax::keys::left}, 1},
        {"Insert", SDLK_INSERT, KMOD_NONE, nullptr, {brax::keys::insert}, 1},
        {"F1", SDLK_F1, KMOD_NONE, nullptr, {"\0;"s}, 1},
        {"F12", SDLK_F12, KMOD_NONE, nullptr, {"\0\x86"s}, 1},
        {"Shift alone", SDLK_LSHIFT, KMOD_LSHIFT, nullptr, {}, 1},
        {"Ctrl alone", SDLK_RCTRL, KMOD_RCTRL, nullptr, {}, 1},
        {"Alt alone", SDLK_LALT, KMOD_LALT, nullptr, {}, 1},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, nullptr, {"\x01"}, 1},
        {"keypad 8 without Num Lock", SDLK_KP_8, KMOD_NONE, nullptr, {brax::keys::up}, 1},
        {"keypad 8 with Num Lock", SDLK_KP_8, KMOD_NUM, "8", {"8"}, 1},
        {"Latin-1 text", 0, 0, "\xc3\xa9", {"\xe9"}, 1},
        {"text beyond Latin-1", 0, 0, "\xe2\x82\xac", {"\x1a"}, 1},
        {"two characters at once", 0, 0, "ab", {"a", "b"}, 2},
        {"malformed UTF-8", 0, 0, "\xc3(", {"\x1a", "("}, 2},
        {"F11 toggles fullscreen", SDLK_F11, KMOD_NONE, nullptr, {}, 0},
        {"Alt+Enter toggles fullscreen", SDLK_RETURN, KMOD_LALT, nullptr, {}, 0},
    };
    brax::SdlHost host({});
    brax::Machine m(host);
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t before = m.keyboard.key_downs();
        if (c.sym) push_key(c.sym, c.mod);
        if (c.text) push_text(c.text);
        hand_over_keys(host);
        std::vector<std::string> got;
        for (std::string k = m.keyboard.poll_key(); !k.empty(); k = m.keyboard.poll_key())
            got.push_back(k);
        EXPECT_EQ(got, c.keys);
        EXPECT_EQ(m.keyboard.key_downs() - before, static_cast<std::uint64_t>(c.downs));
    }
}

// A held key as SDL reports it: a key-down marked as a repeat, and for a character key the
// text event after it. Repeats enter the buffer only while it is empty; fresh presses queue
// up to fifteen.
TEST_F(SdlHostTest, HeldKeysRepeatOnlyIntoAnEmptyBuffer) {
    struct Press {
        SDL_Keycode sym;
        bool repeat;
        std::string text;  // the text event that follows, if any
    };
    auto held = [](SDL_Keycode sym, std::string text, int repeats) {
        std::vector<Press> presses{{sym, false, text}};
        for (int i = 0; i < repeats; ++i) presses.push_back({sym, true, text});
        return presses;
    };
    const std::string letters = "abcdefghijklmnop";
    std::vector<Press> sixteen;
    std::vector<std::string> first_fifteen;
    for (char c : letters) {
        sixteen.push_back({static_cast<SDL_Keycode>(c), false, std::string(1, c)});
        if (first_fifteen.size() < 15) first_fifteen.push_back(std::string(1, c));
    }
    struct Case {
        const char* what;
        std::vector<Press> presses;  // pushed, then one pump, then poll_key until empty
        std::vector<std::string> keys;
        int downs;
        std::uint64_t dropped;
    };
    const Case cases[] = {
        {"D held through ten repeats", held(SDLK_d, "d", 10), {"d"}, 11, 0},
        {"a lone repeat finds the buffer empty", {{SDLK_d, true, "d"}}, {"d"}, 1, 0},
        {"Left held through five repeats", held(SDLK_LEFT, "", 5), {brax::keys::left}, 6, 0},
        {"Shift held: every repeat counts, none is a key", held(SDLK_LSHIFT, "", 3), {}, 4, 0},
        {"sixteen letters typed at once", sixteen, first_fifteen, 16, 1},
    };
    brax::SdlHost host({});
    brax::Machine m(host);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::uint64_t before = m.keyboard.key_downs(), dropped = m.keyboard.dropped();
        for (const Press& p : c.presses) {
            push_key(p.sym, p.sym == SDLK_LSHIFT ? KMOD_LSHIFT : KMOD_NONE, p.repeat);
            if (!p.text.empty()) push_text(p.text.c_str());
        }
        hand_over_keys(host);
        std::vector<std::string> got;
        for (std::string k = m.keyboard.poll_key(); !k.empty(); k = m.keyboard.poll_key())
            got.push_back(k);
        EXPECT_EQ(got, c.keys);
        EXPECT_EQ(m.keyboard.key_downs() - before, static_cast<std::uint64_t>(c.downs));
        EXPECT_EQ(m.keyboard.dropped() - dropped, c.dropped);
    }
}

TEST_F(SdlHostTest, AKeyEndsAWaitAndQuitEndsAny) {
    std::atomic<bool> quit{false};
    brax::SdlHost::Settings settings;
    settings.quit = &quit;
    brax::SdlHost host(settings);
    brax::Machine m(host);
    push_key(SDLK_x, KMOD_NONE);
    push_text("x");
    double start = host.now();
    host.wait_until(start + 30.0, true);
    EXPECT_LT(host.now() - start, 15.0);  // the key, not the deadline, ended it
    EXPECT_EQ(m.keyboard.poll_key(), "x");

    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_THROW(host.wait_until(host.now() + 30.0, false), brax::QuitRequested);
    quit = true;
    EXPECT_THROW(m.clock.pause_seconds(5), brax::QuitRequested);
}

// A little program over a machine, with the keys a player presses at its steps; what it
// sees, step by step: where the clock stands and what the keyboard holds.
struct Step {
    std::function<void(brax::Machine&)> run;
    std::vector<SDL_Keycode> pressed_before;  // pushed as the window's key events first
    bool pressed_during = false;              // a key pressed from elsewhere 60 ms in
};

std::vector<std::string> watch(brax::Host& host, brax::Machine& m, const std::vector<Step>& steps,
                               bool press) {
    std::vector<std::string> seen;
    for (const Step& step : steps) {
        if (press) {
            for (SDL_Keycode k : step.pressed_before) {
                push_key(k, KMOD_NONE);
                if (k < 128) push_text(std::string(1, static_cast<char>(k)).c_str());
            }
        }
        std::thread presser;
        if (press && step.pressed_during) {
            presser = std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
                push_key(SDLK_z, KMOD_NONE);
                push_text("z");
            });
        }
        step.run(m);
        if (presser.joinable()) presser.join();
        std::string keys;
        for (std::string k = m.keyboard.take(); !k.empty(); k = m.keyboard.take()) keys += k;
        seen.push_back(std::to_string(brax::microseconds(host.now())) + " " + keys + " " +
                       std::to_string(m.keyboard.key_downs()));
    }
    return seen;
}

// The window and the headless twin are one function of the keys' moments: keys pressed at a
// poll, before a pause, during a pause and during a sleep of the poll loop, recorded by the
// window, give the headless twin the same steps at the same moments.
TEST_F(SdlHostTest, KeysGoDownWhereTheHeadlessTwinHandsThemOver) {
    auto poll = [](brax::Machine& m) { m.keyboard.poll_key(); };
    const std::vector<Step> steps = {
        {[](brax::Machine& m) { m.keyboard.poll_key(); }, {SDLK_a}},  // read, not yet handed over
        {[](brax::Machine& m) { m.clock.pace(0.01); }, {}},
        {poll, {}},
        {[](brax::Machine& m) { m.clock.pause_seconds(1); }, {SDLK_b}},  // ends it
        {[](brax::Machine& m) { m.clock.pause_seconds(1); }, {}, true},
        {[](brax::Machine& m) { m.clock.pace_until_key(0.005, 100); }, {}, true},
        {[](brax::Machine& m) { m.clock.pace(0.02); }, {SDLK_LSHIFT, SDLK_c}},
        {[](brax::Machine& m) { m.clock.pace_until_key(0.005, 30); }, {}},
    };
    std::vector<brax::ScriptEvent> recorded;
    brax::SdlHost::Settings settings;
    settings.mute = true;
    settings.start = brax::TimeOfDay{9, 30, 0, 0};
    settings.on_key = [&](const brax::ScriptEvent& e) { recorded.push_back(e); };
    std::vector<std::string> window;
    {
        brax::SdlHost host(settings);
        brax::Machine m(host);
        window = watch(host, m, steps, true);
        EXPECT_EQ(host.time_of_day().hours, 9);
    }
    ASSERT_EQ(recorded.size(), 6u);  // a, b, z, z, Shift, c
    brax::HeadlessHost::Options options;
    options.start = {9, 30, 0, 0};
    brax::HeadlessHost twin(options);
    twin.add_script(recorded);
    brax::Machine m(twin);
    EXPECT_EQ(watch(twin, m, steps, false), window);
}

// A signal wakes a wait that would sleep for half a minute, and the run ends at the moment of
// the run the signal came at; a recording hears of it.
TEST_F(SdlHostTest, AQuitSignalWakesASleepingWait) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    std::optional<double> stopped;
    int keys_after = 0;
    brax::SdlHost::Settings settings;
    settings.mute = true;
    settings.quit_fd = fds[0];
    settings.on_stop = [&](double t) { stopped = t; };
    settings.on_key = [&](const brax::ScriptEvent&) { keys_after += stopped ? 1 : 0; };
    brax::SdlHost host(settings);
    brax::Machine m(host);
    std::thread signal([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        [[maybe_unused]] ssize_t n = write(fds[1], "q", 1);
    });
    const double start = host.now();
    EXPECT_THROW(m.clock.pause_seconds(30), brax::QuitRequested);
    signal.join();
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(host.now(), *stopped);
    EXPECT_GT(*stopped, start);
    EXPECT_LT(*stopped, start + 25.0);  // the signal, not the pause, ended it
    // Nothing goes down after the stop: a recording ends with it.
    push_key(SDLK_x, KMOD_NONE);
    push_text("x");
    host.pump();
    EXPECT_EQ(keys_after, 0);
    EXPECT_THROW(host.wait_until(host.now() + 1.0, true), brax::QuitRequested);
    close(fds[0]);
    close(fds[1]);
}

// A recording played back: its keys reach the game at their moments, the keyboard's do not,
// and Escape ends the run.
TEST_F(SdlHostTest, PlaybackTakesTheRecordingsKeysAndHearsOnlyEscape) {
    std::vector<brax::ScriptEvent> events = {{0.2, "a"}, {0.3, "d", false, true}};
    std::size_t next = 0;
    bool told = false;
    brax::SdlHost::Settings settings;
    settings.mute = true;
    settings.playback = [&]() -> std::optional<brax::ScriptEvent> {
        if (next == events.size()) return std::nullopt;
        return events[next++];
    };
    settings.on_key = [&](const brax::ScriptEvent&) { told = true; };
    brax::SdlHost host(settings);
    brax::Machine m(host);
    push_key(SDLK_q, KMOD_NONE);
    push_text("q");
    m.clock.pause_seconds(1);  // ended by the recording's "a" at 0.2 s
    EXPECT_EQ(brax::microseconds(host.now()), 200'000);
    EXPECT_EQ(m.keyboard.poll_key(), "a");
    m.clock.pace(0.2);
    EXPECT_EQ(m.keyboard.poll_key(), "d");  // the repeat found the buffer empty
    EXPECT_EQ(m.keyboard.poll_key(), "");   // and the keyboard's "q" never came
    EXPECT_EQ(m.keyboard.key_downs(), 2u);
    EXPECT_FALSE(told);
    push_key(SDLK_ESCAPE, KMOD_NONE);
    EXPECT_THROW(m.clock.pause_seconds(5), brax::QuitRequested);
}

// The one window there is (its id is not known to the test).
SDL_Window* the_window() {
    for (Uint32 id = 1; id < 1000; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

// What a screenshot holds is what the player sees: the window, at scale 1, shows the
// presented picture pixel for pixel, mode 13 stretched to 4:3 included.
TEST_F(SdlHostTest, TheWindowShowsThePresentedPicture) {
    brax::SdlHost::Settings settings;
    settings.scale = 1;
    settings.mute = true;
    brax::SdlHost host(settings);
    brax::Machine m(host);
    m.screen.set_mode(13);
    m.screen.fill_box(10, 10, 100, 60, 4);
    m.screen.draw_circle(200, 100, 40, 77);
    m.screen.set_palette_entry(77, 63 + 256 * 20 + 65536 * 5);
    m.clock.pace(0.1);  // a frame goes out meanwhile
    SDL_Window* window = the_window();
    ASSERT_NE(window, nullptr);
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    ASSERT_NE(renderer, nullptr);
    std::vector<std::uint32_t> shown(640 * 480);
    ASSERT_EQ(
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.data(), 640 * 4), 0)
        << SDL_GetError();
    brax::Image want;
    brax::present_picture(m.screen, want);
    EXPECT_TRUE(shown == want.pixels);
    EXPECT_EQ(shown[30 * 640 + 40], 0xffaa0000u);  // the red box, 2 across and 2.4 down
}

void queue_drains_in_real_time() {
    brax::SdlHost host({});
    brax::Machine m(host);
    m.speaker.play_tune("MBT240O2CDEF");  // about half a second of notes
    EXPECT_FALSE(m.speaker.queue().idle());
    m.clock.pace(1.5);
    EXPECT_TRUE(m.speaker.queue().idle());
}

TEST_F(SdlHostTest, TheDeviceDrainsTheQueue) {
    queue_drains_in_real_time();
}

TEST_F(SdlHostTest, WithoutADeviceTheClockDrainsTheQueue) {
    use_drivers("nonexistent");
    testing::internal::CaptureStderr();
    queue_drains_in_real_time();
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(warning.substr(0, 33), "brax3d: warning: no sound device ");
    EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
}

}  // namespace
