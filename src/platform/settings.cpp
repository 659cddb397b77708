// The settings file: one table of keys reads it, writes it and tells its defaults.
#include "platform/settings.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/usage_error.h"

namespace brax {
namespace {

// Turns settings text into PlayerSettings and back, with each key's rules held in one row of
// kKeys. parse_settings cuts the text into lines and hands each value to its row's setter;
// settings_text walks the same rows through their getters, so a new row joins both directions.
// read_settings turns a file it cannot use into a warning and defaults, while save_settings writes
// the text through an OutputFile. SettingsGiven::over lays optional values over a base.
constexpr std::string_view kBlanks = " \t\r";

// The result views the same characters as the argument and must not outlive them. With \r among
// the blanks, a line ending in CRLF loses its carriage return here.
std::string_view trim(std::string_view s) {
    std::size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
}

bool same_word(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::optional<bool> yes_or_no(std::string_view text) {
    for (std::string_view yes : {"yes", "true", "on", "1"}) {
        if (same_word(text, yes)) return true;
    }
    for (std::string_view no : {"no", "false", "off", "0"}) {
        if (same_word(text, no)) return false;
    }
    return std::nullopt;
}

std::string yes_no(bool value) {
    return value ? "yes" : "no";
}

// One key of the file: its name, what it reads, how it reads and writes its value, and what
// the file says about it.
struct Key {
    std::string_view name;
    std::string_view wants;  // what a good value is, for the warning about a bad one
    // Returns false for a bad value and then leaves the settings as they were.
    bool (*set)(PlayerSettings&, std::string_view);
    // Its text must be one that set accepts: parse_settings restores defaults by passing it
    // straight back.
    std::string (*get)(const PlayerSettings&);
    std::string_view comment;
};

bool set_flag(bool& field, std::string_view text) {
    std::optional<bool> value = yes_or_no(text);
    if (value) field = *value;
    return value.has_value();
}

// The count must match the rows: with fewer rows than it says, the last would hold null functions
// that settings_text calls.
const std::array<Key, 5> kKeys{{
    {"scale", "auto or a whole number from 1 to 16",
     [](PlayerSettings& s, std::string_view text) {
         // Zero stands for auto inside the program, but a written 0 is below the minimum of 1 and
         // is refused.
         std::optional<int> n = same_word(text, "auto") ? 0 : whole_number(text, 1, kMaxScale);
         if (n) s.scale = *n;
         return n.has_value();
     },
     [](const PlayerSettings& s) {
         return s.scale == 0 ? std::string("auto") : std::to_string(s.scale);
     },
     "The window's starting size, N x 640 by N x 480 (1 to 16), or auto: the largest\n"
     "that fits the desktop comfortably."},
    {"fullscreen", "yes or no",
     [](PlayerSettings& s, std::string_view text) { return set_flag(s.fullscreen, text); },
     [](const PlayerSettings& s) { return yes_no(s.fullscreen); },
     "Start in fullscreen, yes or no. Alt+Enter or F11 toggles it while you play; that\n"
     "is never written here."},
    {"vsync", "yes or no",
     [](PlayerSettings& s, std::string_view text) { return set_flag(s.vsync, text); },
     [](const PlayerSettings& s) { return yes_no(s.vsync); },
     "Draw with the graphics card and wait for the display's vertical sync, yes or no;\n"
     "costly where the card's OpenGL is emulated in software."},
    {"mute", "yes or no",
     [](PlayerSettings& s, std::string_view text) { return set_flag(s.mute, text); },
     [](const PlayerSettings& s) { return yes_no(s.mute); },
     "No sound, yes or no (the tones still take their time)."},
    {"volume", "a whole number from 0 to 100",
     [](PlayerSettings& s, std::string_view text) {
         std::optional<int> n = whole_number(text, 0, kMaxVolume);
         if (n) s.volume = *n;
         return n.has_value();
     },
     [](const PlayerSettings& s) { return std::to_string(s.volume); },
     "The loudness of the tones, 0 (silent) to 100 (full scale)."},
}};

// Key names match by exact case, unlike the values: "Mute" is unknown, "YES" is a good flag. The
// pointer is into kKeys, which parse_settings needs to work out an index.
const Key* key_named(std::string_view name) {
    for (const Key& key : kKeys) {
        if (key.name == name) return &key;
    }
    return nullptr;
}

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// Makes the directories on the way to `path` that do not exist yet, private to the user.
void make_directories_to(const std::string& path) {
    // Starting at 1 passes over the root's slash. For "/a/b/c.conf" this makes "/a", then "/a/b";
    // no slash follows the file name, so it is never made a directory.
    for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            throw UsageError("cannot write " + path + ": cannot make " + dir + ": " +
                             std::strerror(errno));
        }
    }
}

}  // namespace

// Tests whether a value was given, not what it is, so a given false or 0 still replaces the
// base's.
PlayerSettings SettingsGiven::over(PlayerSettings base) const {
    if (scale) base.scale = *scale;
    if (fullscreen) base.fullscreen = *fullscreen;
    if (vsync) base.vsync = *vsync;
    if (mute) base.mute = *mute;
    if (volume) base.volume = *volume;
    return base;
}

std::optional<int> whole_number(std::string_view text, int min, int max) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars skips no blanks and takes no plus sign, and it stops at the first character that
    // does not fit: "12x" ends early and is refused, as is a number too large for int.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

ParsedSettings parse_settings(std::string_view text) {
    // An editor's byte-order mark is no part of the first line.
    if (text.starts_with("\xef\xbb\xbf")) text.remove_prefix(3);
    ParsedSettings parsed;
    const PlayerSettings defaults;
    std::array<int, kKeys.size()> set_on{};  // the line each key was set on, 0 for none
    std::array<bool, kKeys.size()> bad{};
    auto problem = [&](int line, std::string message) {
        parsed.problems.push_back({line, std::move(message)});
    };
    int number = 0;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline has end at npos, and npos + 1 wraps to 0: without this
        // case nothing would be removed and the loop would never finish.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Blank and comment lines count too, so the numbers match an editor's. Counting from 1
        // leaves 0 free in set_on.
        ++number;
        // The comment goes before the "=" is looked for, so one inside a comment is not seen. A
        // "#" cannot be part of a value.
        line = trim(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            problem(number, quoted(line) + " is not a \"key = value\" line; it is left out");
            continue;
        }
        std::string_view name = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        const Key* key = key_named(name);
        if (!key) {
            problem(number, name.empty()
                                ? std::string("no key before \"=\"; the line is left out")
                                : "unknown key " + quoted(name) + "; the line is left out");
            continue;
        }
        auto index = static_cast<std::size_t>(key - kKeys.data());
        std::string fallback =
            "; " + std::string(key->name) + " is " + key->get(defaults) + ", its default";
        // A repeat counts as bad even with the same value, and the number kept is that of the
        // first line.
        if (set_on[index] != 0) {
            bad[index] = true;
            problem(number, std::string(key->name) + " is set again (first on line " +
                                std::to_string(set_on[index]) + ")" + fallback);
            continue;
        }
        // Noted before the value is tried, so a bad line followed by a good one is still a key set
        // twice and keeps its default.
        set_on[index] = number;
        if (!key->set(parsed.settings, value)) {
            bad[index] = true;
            problem(number, std::string(key->name) + " wants " + std::string(key->wants) +
                                ", not " + quoted(value) + fallback);
        }
    }
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        if (bad[i]) kKeys[i].set(parsed.settings, kKeys[i].get(defaults));
    }
    return parsed;
}

std::string settings_text(const PlayerSettings& settings) {
    const PlayerSettings defaults;
    std::string text =
        "# brax3d's settings, read at every start: \"key = value\" lines, \"#\" starts a comment.\n"
        "# The command line's options override them for one run. brax3d --save-config writes\n"
        "# this file with the settings of its command line; nothing else writes it.\n";
    for (const Key& key : kKeys) {
        text += "\n";
        std::string_view comment = key.comment;
        while (!comment.empty()) {
            std::size_t end = comment.find('\n');
            text += "# " + std::string(comment.substr(0, end)) + "\n";
            comment.remove_prefix(end == std::string_view::npos ? comment.size() : end + 1);
        }
        text += "# Default: " + key.get(defaults) + "\n";
        text += std::string(key.name) + " = " + key.get(settings) + "\n";
    }
    return text;
}

std::optional<std::string> settings_path_from(const char* xdg_config_home, const char* home) {
    // A relative XDG_CONFIG_HOME would name a different place from every directory: the
    // XDG rules count it as not set.
    if (xdg_config_home && xdg_config_home[0] == '/') {
        return std::string(xdg_config_home) + "/brax3d/brax3d.conf";
    }
    // An empty XDG_CONFIG_HOME fails the slash test and comes here too; an empty HOME counts as
    // not set.
    if (home && home[0] != '\0') return std::string(home) + "/.config/brax3d/brax3d.conf";
    return std::nullopt;
}

std::optional<std::string> default_settings_path() {
    const char* home = std::getenv("HOME");
    // Declared outside the block below because home may point into it until the path is built.
    std::string account_home;
    if (!home || home[0] == '\0') {
        passwd entry{}, *found = nullptr;
        char buffer[4096];
        if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
            found->pw_dir) {
            // pw_dir points into buffer, which ends with this block, hence the copy.
            account_home = found->pw_dir;
            home = account_home.c_str();
        }
    }
    return settings_path_from(std::getenv("XDG_CONFIG_HOME"), home);
}

SettingsRead read_settings(const std::string& path, bool missing_is_news,
                           const std::atomic<bool>& quit) {
    SettingsRead read;
    InputFile in = read_input_file(path, kMaxSettingsBytes, quit);
    // Must come before the general test, which would warn of a missing file as well.
    if (in.error == ENOENT && !missing_is_news) return read;
    if (in.error != 0) {
        read.warnings.push_back("cannot read settings file " + path + ": " +
                                std::strerror(in.error) + "; using the defaults");
        return read;
    }
    if (in.too_large) {
        read.warnings.push_back("settings file " + path + " is larger than " +
                                std::to_string(kMaxSettingsBytes >> 10) +
                                " KiB; using the defaults");
        return read;
    }
    ParsedSettings parsed = parse_settings(in.text);
    read.settings = parsed.settings;
    for (const SettingsProblem& p : parsed.problems) {
        // With 13 problems, ten are listed and the line added here says 3 more; with exactly ten
        // the loop ends before this test can hold.
        if (read.warnings.size() == kMaxSettingsWarnings) {
            read.warnings.push_back(path + ": " +
                                    std::to_string(parsed.problems.size() - kMaxSettingsWarnings) +
                                    " more bad lines");
            break;
        }
        read.warnings.push_back(path + ":" + std::to_string(p.line) + ": " + p.message);
    }
    return read;
}

void save_settings(const std::string& path, const PlayerSettings& settings, bool make_directories) {
    // The temporary file is made beside path, so its directory has to exist before the file is
    // opened.
    if (make_directories) make_directories_to(path);
    OutputFile file(path);
    file.open();
    std::string text = settings_text(settings);
    std::fwrite(text.data(), 1, text.size(), file.stream());
    file.finish();
    file.publish();
}

}  // namespace brax
