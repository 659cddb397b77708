// The program: reads the options and, for the window, the player's settings file, builds the
// machine over a host, runs the game, and maps the ways it can end to exit statuses (0 ended,
// 1 machine failure, 2 bad input). Built with BRAX_HEADLESS_ONLY it has no window (the node
// build): every run is headless.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "game/program.h"
#include "platform/abrupt_end.h"
#include "platform/headless_host.h"
#include "platform/key_script.h"
#include "platform/key_script_file.h"
#include "platform/options.h"
#include "platform/quit_signal.h"
#include "platform/run_outputs.h"
#include "platform/settings.h"
#ifndef BRAX_HEADLESS_ONLY
#include "platform/sdl_host.h"
#endif

namespace {

using brax::Options;
using brax::PlayerSettings;
using brax::UsageError;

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
brax::TimeOfDay start_time(const Options& options, const brax::KeyScriptFile& script) {
    return options.start ? *options.start : script.start.value_or(brax::TimeOfDay{12, 0, 0, 0});
}

// `script` is played from its text as the virtual clock reaches each line.
void run_headless(const Options& options, const PlayerSettings& settings,
                  const brax::KeyScriptFile& script, brax::RunOutputs& outputs) {
    brax::KeyScriptReader keys(script.text);
    brax::HeadlessHost::Options host_options;
    host_options.start = start_time(options, script);
    // A recording ends where the window was closed.
    host_options.until = script.stop ? std::min(options.until, *script.stop) : options.until;
    host_options.sample_rate = brax::RunOutputs::kAudioRate;
    host_options.audio_sink = outputs.audio_sink();
    host_options.quit = &brax::install_quit_signals();
    host_options.more_keys = [&keys](brax::HeadlessHost& host) {
        if (std::optional<brax::ScriptEvent> event = keys.next()) {
            host.add_script_event(std::move(*event));
        }
    };
    brax::HeadlessHost host(host_options);
    brax::TraceWriter* trace = outputs.trace([&host] { return host.now(); });
    brax::Machine m(host, trace);
    m.speaker.queue().set_volume(settings.volume);
    for (auto [index, time] : outputs.timed_screenshots()) {
        host.at_time(time,
                     [&outputs, &m, index = index] { outputs.take_screenshot(index, m.screen); });
    }
    run_game(m, trace);
    end_run(host, m, outputs);
}

#ifndef BRAX_HEADLESS_ONLY
// A game played in the window, and perhaps recorded; or a recording played back there.
void run_window(const Options& options, const PlayerSettings& player,
                const brax::KeyScriptFile& script, brax::RunOutputs& outputs) {
    brax::KeyScriptReader keys(script.text);
    brax::SdlHost::Settings settings;
    if (!options.keys_path.empty()) {
        settings.playback = [&keys] { return keys.next(); };
        settings.stop = script.stop;
        settings.start = start_time(options, script);
    } else {
        settings.start = options.start;
    }
    settings.fullscreen = player.fullscreen;
    settings.scale = player.scale;
    settings.mute = player.mute;
    settings.vsync = player.vsync;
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
    m.speaker.queue().set_volume(player.volume);
    run_game(m, trace);
    end_run(host, m, outputs);
}
#endif

// The inputs first, read whole, then the outputs, which must not replace them.
void run(const Options& options, const PlayerSettings& settings) {
    brax::KeyScriptFile script;
    std::vector<brax::RunInput> inputs;
    if (!options.keys_path.empty()) {
        script = brax::load_key_script(options.keys_path, brax::install_quit_signals());
        inputs.push_back({"--keys", options.keys_path, script.identity});
    }
    brax::RunOutputs outputs(options, inputs);
#ifndef BRAX_HEADLESS_ONLY
    if (!options.headless) {
        run_window(options, settings, script, outputs);
        return;
    }
#endif
    run_headless(options, settings, script, outputs);
}

// Text that does not reach standard output (a full disk, a closed pipe) is a failure.
int print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "brax3d: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
}

void say(const char* message) {
    std::fprintf(stderr, "brax3d: %s\n", brax::terminal_safe(message).c_str());
}

// The settings file for a windowed run, read at the place asked for or the default one,
// with one warning for each thing wrong in it; none for a headless run.
PlayerSettings settings_for(const Options& options, const std::string& path) {
    PlayerSettings settings;
    if (!options.headless && !path.empty()) {
        bool named = !options.config_path.empty();
        brax::SettingsRead read =
            brax::read_settings(path, named && !options.save_config, brax::install_quit_signals());
        for (const std::string& warning : read.warnings) say(("warning: " + warning).c_str());
        settings = read.settings;
    }
    return options.settings.over(settings);
}

// --print-config and --save-config: the settings file shown or written instead of a run.
int print_or_save(const Options& options, const std::string& path, const PlayerSettings& settings) {
    if (options.save_config) {
        if (path.empty()) {
            throw UsageError(
                "--save-config has no place for the settings file: set HOME or use --config");
        }
        brax::save_settings(path, settings, options.config_path.empty());
    }
    return options.print_config ? print(brax::settings_text(settings)) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    brax::prepare_standard_streams();
    brax::clean_up_on_crash();
    std::set_new_handler([] { brax::end_abruptly("out of memory"); });
    // Before any output file exists, so a signal from now on ends the run cleanly.
    brax::install_quit_signals();
    std::vector<std::string_view> args(argv + 1, argv + argc);
#ifdef BRAX_HEADLESS_ONLY
    args.insert(args.begin(), "--headless");
#endif
    try {
        Options options = brax::parse_options(args);
        if (options.help) return print(brax::usage_text());
        if (options.version) return print(std::string("brax3d ") + BRAX_VERSION + "\n");
        std::string path = options.config_path;
        if (path.empty() && !options.headless) path = brax::default_settings_path().value_or("");
        PlayerSettings settings = settings_for(options, path);
        if (options.print_config || options.save_config) {
            return print_or_save(options, path, settings);
        }
        run(options, settings);
        return 0;
    } catch (const brax::QuitRequested&) {
        return 0;  // a signal before the run began: nothing was written
    } catch (const UsageError& e) {
        say(e.what());
        return 2;
    } catch (const std::bad_alloc&) {
        say("out of memory");
        return 1;
    } catch (const std::exception& e) {
        say(e.what());
        return 1;
    }
}
