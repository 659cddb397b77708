// The program: reads the options, builds the machine over a host, runs the game, and maps
// the ways it can end to exit statuses (0 ended, 1 machine failure, 2 bad input). Built with
// BRAX_HEADLESS_ONLY it has no window (the node build): every run is headless.
#include <algorithm>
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

// The start time given, else the key script's, else noon.
brax::TimeOfDay start_time(const Options& options, const brax::KeyScript& script) {
    return options.start ? *options.start : script.start.value_or(brax::TimeOfDay{12, 0, 0, 0});
}

void run_headless(const Options& options, brax::RunOutputs& outputs) {
    brax::KeyScript script;
    if (!options.keys_path.empty()) script = load_key_script(options.keys_path);
    brax::HeadlessHost::Options host_options;
    host_options.start = start_time(options, script);
    // A recording ends where the window was closed.
    host_options.until = script.stop ? std::min(options.until, *script.stop) : options.until;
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
// A recording played back, or a game played and perhaps recorded.
void run_window(const Options& options, brax::RunOutputs& outputs) {
    brax::KeyScript script;
    brax::SdlHost::Settings settings;
    if (!options.keys_path.empty()) {
        script = load_key_script(options.keys_path);
        settings.playback = &script;
        settings.start = start_time(options, script);
    } else {
        settings.start = options.start;
    }
    settings.fullscreen = options.fullscreen;
    settings.scale = options.scale;
    settings.mute = options.mute;
    settings.vsync = options.vsync;
    settings.audio_sink = outputs.audio_sink();
    settings.quit = &brax::install_quit_signals();
    settings.quit_fd = brax::quit_signal_fd();
    settings.on_present = [&outputs](double t) { outputs.on_present(t); };
    if (outputs.recording()) {
        settings.on_key = [&outputs](const brax::ScriptEvent& e) { outputs.record_key(e); };
        settings.on_stop = [&outputs](double t) { outputs.record_stop(t); };
    }
    brax::SdlHost host(settings);
    if (outputs.recording()) outputs.record_start(host.start_time(), BRAX_VERSION);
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
