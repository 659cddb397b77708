// The page's program: the game over the page's host. The page's script starts it with the
// settings of the page's address: --trace writes the trace to the console, --start-time
// fixes the time of day at the start (for tests, as on the command line), --mute keeps it
// silent.
#include <emscripten.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>

#include "game/program.h"
#include "platform/options.h"
#include "platform/trace_writer.h"
#include "services/machine.h"
#include "web/page_calls.h"
#include "web/web_host.h"

namespace {

brax::WebHost* page_host = nullptr;  // while the game runs: the keys' way in

// What the page does with a key, as bits: prevent the browser's use of it, toggle
// fullscreen, wake a wait that ends on a key.
constexpr int kTake = 1, kFullscreen = 2, kWake = 4;

void play(brax::WebHost::Settings settings, bool trace_on) {
    std::unique_ptr<brax::TraceWriter> trace;
    settings.on_present = [&trace](double t) {
        if (trace) trace->on_present(t);
    };
    brax::WebHost host(settings);
    if (trace_on) {
        // Line by line, so each line reaches the console as it happens.
        std::setvbuf(stdout, nullptr, _IOLBF, 0);
        trace = std::make_unique<brax::TraceWriter>(stdout, [&host] { return host.now(); });
    }
    {
        brax::Machine m(host, trace.get());
        page_host = &host;
        try {
            brax::main(m, trace ? *trace : brax::no_game_events());
        } catch (const brax::QuitRequested&) {
        }
        page_host = nullptr;
        host.detach();
    }
    if (trace) trace->on_end();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE int brax_web_key(const char* key, int flags) {
    if (!page_host) return 0;
    brax::BrowserModifiers mods{(flags & 1) != 0, (flags & 2) != 0, (flags & 4) != 0,
                                (flags & 8) != 0};
    brax::BrowserKey k = page_host->key_down(key, mods, (flags & 16) != 0);
    return (k.take ? kTake : 0) | (k.fullscreen ? kFullscreen : 0) | (k.to_game ? kWake : 0);
}

int main(int argc, char** argv) {
    brax::WebHost::Settings settings;
    bool trace = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "--trace") {
            trace = true;
        } else if (arg == "--mute") {
            settings.mute = true;
        } else if (arg == "--start-time" && i + 1 < argc) {
            settings.start = brax::parse_time_of_day(argv[++i]);
        }
    }
    try {
        play(settings, trace);
    } catch (const std::exception& e) {
        brax_web_ended(e.what());
        return 1;
    }
    brax_web_ended(nullptr);
    return 0;
}
