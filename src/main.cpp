// The program: reads the options, builds the machine over a host, runs the game, and maps
// the ways it can end to exit statuses (0 ended, 1 machine failure, 2 bad input). Built with
// BRAX_HEADLESS_ONLY it has no window (the node build): every run is headless.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/program.h"
#include "platform/headless_host.h"
#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/quit_signal.h"
#include "platform/run_outputs.h"
#ifndef BRAX_HEADLESS_ONLY
#include "platform/sdl_host.h"
#endif

namespace {

using brax::Options;
using brax::UsageError;

std::string read_file(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
    std::string text;
    if (in) {
        char buffer[8192];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) text.append(buffer, n);
    }
    if (!in || std::ferror(in.get())) {
        throw UsageError("cannot read key script " + path + ": " + std::strerror(errno));
    }
    return text;
}

brax::KeyScript load_key_script(const std::string& path) {
    brax::KeyScript script = brax::parse_key_script(read_file(path));
    if (!script.error.empty()) {
        throw UsageError(path + ":" + std::to_string(script.error_line) + ": " + script.error);
    }
    return script;
}

// Runs the game to its end; a quit request (window closed, signal, time limit) is an end too.
// The trace, when there is one, hears both the devices and the game.
void run_game(brax::Machine& m, brax::TraceWriter* trace) {
    try {
        brax::main(m, trace ? *trace : brax::no_game_events());
    } catch (const brax::QuitRequested&) {
    }
}

// The devices let go first, the sound device handing on the last of what it played, and
// then the outputs are written, with the picture as the run left it.
void end_run(brax::Host& host, const brax::Machine& m, brax::RunOutputs& outputs) {
    host.detach();
    outputs.commit(m.screen, host.now());
}

void run_headless(const Options& options, brax::RunOutputs& outputs) {
    brax::KeyScript script;
    if (!options.keys_path.empty()) script = load_key_script(options.keys_path);
    brax::HeadlessHost::Options host_options;
    host_options.start = options.start;
    host_options.until = options.until;
    host_options.sample_rate = brax::RunOutputs::kAudioRate;
    host_options.audio_sink = outputs.audio_sink();
    host_options.quit = &brax::install_quit_signals();
    brax::HeadlessHost host(host_options);
    host.add_script(script.events);
    brax::TraceWriter* trace = outputs.trace([&host] { return host.now(); });
    brax::Machine m(host, trace);
    for (auto [index, time] : outputs.timed_screenshots()) {
        host.at_time(time,
                     [&outputs, &m, index = index] { outputs.take_screenshot(index, m.screen); });
    }
    run_game(m, trace);
    end_run(host, m, outputs);
}

#ifndef BRAX_HEADLESS_ONLY
void run_window(const Options& options, brax::RunOutputs& outputs) {
    brax::SdlHost::Settings settings;
    settings.fullscreen = options.fullscreen;
    settings.scale = options.scale;
    settings.mute = options.mute;
    settings.vsync = options.vsync;
    settings.audio_sink = outputs.audio_sink();
    settings.quit = &brax::install_quit_signals();
    settings.on_present = [&outputs] { outputs.on_present(); };
    brax::SdlHost host(settings);
    brax::TraceWriter* trace = outputs.trace([&host] { return host.now(); });
    brax::Machine m(host, trace);
    run_game(m, trace);
    end_run(host, m, outputs);
}
#endif

int run(const Options& options) {
    // Before any output file exists, so a signal from now on ends the run cleanly.
    brax::install_quit_signals();
    brax::RunOutputs outputs(options);
#ifndef BRAX_HEADLESS_ONLY
    if (!options.headless) {
        run_window(options, outputs);
        return 0;
    }
#endif
    run_headless(options, outputs);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
#ifdef BRAX_HEADLESS_ONLY
    args.insert(args.begin(), "--headless");
#endif
    try {
        Options options = brax::parse_options(args);
        if (options.help) {
            std::fputs(brax::usage_text().c_str(), stdout);
            return 0;
        }
        if (options.version) {
            std::printf("brax3d %s\n", BRAX_VERSION);
            return 0;
        }
        return run(options);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "brax3d: %s\n", e.what());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "brax3d: %s\n", e.what());
        return 1;
    }
}
