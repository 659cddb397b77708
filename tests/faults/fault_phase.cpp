// Runs one pause of the game's on the real SDL window, for the fault tests: a kill's or a
// catch's, which random play reaches only by luck. A signal or the window's close button must
// end it at once, as they end the program: status 0; status 3 when the phase ran out instead,
// 4 when a thread of the window or the audio device outlived the host.
// Usage: brax_fault_phase kill|catch
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string_view>

#include "game/enemy.h"
#include "game/player.h"
#include "platform/quit_signal.h"
#include "platform/sdl_host.h"
#include "services/machine.h"

namespace {

void run_phase(brax::Machine& m, std::string_view phase) {
    m.screen.set_mode(12);
    float ball_x = 305, ball_y = 310, enemy_y = 300, enemy_x = 300, game_over = 0;
    std::puts("ready");  // the phase's first one-second pause begins at once
    std::fflush(stdout);
    if (phase == "kill") {
        brax::kill_ball(m.screen, m.clock, ball_x, ball_y, game_over);
    } else {
        brax::check_catch(m.screen, m.clock, enemy_y, enemy_x, ball_x, ball_y, game_over);
    }
}

int threads_running() {
    int n = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++n;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    std::string_view phase = argc > 1 ? argv[1] : "";
    if (phase != "kill" && phase != "catch") {
        std::fputs("usage: brax_fault_phase kill|catch\n", stderr);
        return 2;
    }
    brax::SdlHost::Settings settings;
    settings.quit = &brax::install_quit_signals();
    settings.quit_fd = brax::quit_signal_fd();
    try {
        brax::SdlHost host(settings);
        brax::Machine m(host);
        run_phase(m, phase);
        return 3;
    } catch (const brax::QuitRequested&) {
        // The host is gone: SDL's threads (the audio device's among them) must be too.
        if (int n = threads_running(); n != 1) {
            std::fprintf(stderr, "brax_fault_phase: %d threads still running\n", n);
            return 4;
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brax_fault_phase: %s\n", e.what());
        return 1;
    }
}
