// The command line: what each option asks for, and the parse that checks them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/settings.h"
#include "platform/usage_error.h"
#include "services/host.h"

namespace brax {

struct Screenshot {
    std::optional<double> time;  // none: when the run ends
    std::string path;
};

struct Options {
    bool help = false;
    bool version = false;
    // For players: what the command line says over the settings file, which file that is
    // (empty: the default place), and whether to print or save the settings and exit.
    SettingsGiven settings;
    std::string config_path;
    bool print_config = false;
    bool save_config = false;
    // For automated runs.
    bool headless = false;
    std::string keys_path;  // a key script; in the window, a recording to play back
    // None: the key script's start-time, else 12:00:00.00 headless and the time of day in
    // the window. It seeds the first game.
    std::optional<TimeOfDay> start;
    double until = 3600.0;
    std::vector<Screenshot> screenshots;
    std::string audio_out;
    std::string trace;
    std::string record;  // the window's keys written down as a key script
};

// Reads the arguments after the program name. Throws UsageError on anything wrong. After
// --help or --version the rest is not looked at.
Options parse_options(std::span<const std::string_view> args);

// The --help text: usage, every option, the controls.
std::string usage_text();

// `text` as the program echoes it in a message: bytes that could steer a terminal (control
// characters, C1 controls, bytes that are not UTF-8) written as \xNN, as key-script errors
// show them; printable ASCII and other UTF-8 characters as they are.
std::string terminal_safe(std::string_view text);

// "HH:MM:SS.CC" as a time of day.
std::optional<TimeOfDay> parse_time_of_day(std::string_view text);

}  // namespace brax
