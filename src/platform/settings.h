// The player's settings: what they are, the file that keeps them from one run to the next,
// and where that file lives.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/note_queue.h"

namespace brax {

inline constexpr int kMaxScale = 16;
// A settings file is a few hundred bytes; anything much larger is not one.
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
// Bad lines warned of one by one; the rest are counted in one more line.
inline constexpr std::size_t kMaxSettingsWarnings = 10;

struct PlayerSettings {
    int scale = 0;  // 0: the largest window that fits the desktop comfortably
    bool fullscreen = false;
    bool vsync = false;  // the accelerated renderer, paced by the display
    bool mute = false;
    int volume = kDefaultVolume;  // percent of full scale

    bool operator==(const PlayerSettings&) const = default;
};

// The settings a command line gives, each one only where it is given.
struct SettingsGiven {
    std::optional<int> scale;
    std::optional<bool> fullscreen;
    std::optional<bool> vsync;
    std::optional<bool> mute;
    std::optional<int> volume;

    // `base` with every setting given here in its place.
    PlayerSettings over(PlayerSettings base) const;
};

// `text` as a whole number from `min` to `max`, nothing around it.
std::optional<int> whole_number(std::string_view text, int min, int max);

// A line of a settings file that could not be used.
struct SettingsProblem {
    int line = 0;
    std::string message;  // names the key when there is one
};

struct ParsedSettings {
    PlayerSettings settings;
    std::vector<SettingsProblem> problems;
};

// Reads the text of a settings file: "key = value" lines, blank lines, and comments from "#"
// to the end of a line. A key with a bad line (an unknown value, set on two lines) keeps its
// default; a line that names no known key is left out.
ParsedSettings parse_settings(std::string_view text);

// The settings file that holds `settings`, every key with what it means and its default.
// parse_settings reads it back to `settings`, with no problem.
std::string settings_text(const PlayerSettings& settings);

// Where the settings file lives: $XDG_CONFIG_HOME/brax3d/brax3d.conf when that variable is
// an absolute path, else $HOME/.config/brax3d/brax3d.conf; none without either.
std::optional<std::string> settings_path_from(const char* xdg_config_home, const char* home);
// The same from the environment, with the account's home directory when HOME is not set.
std::optional<std::string> default_settings_path();

struct SettingsRead {
    PlayerSettings settings;
    std::vector<std::string> warnings;  // "PATH:LINE: ..." and the like, one line each
};

// The settings in the file at `path`, over the defaults. Nothing here fails: a file that
// cannot be read or is too large is a warning and the defaults, and so is a missing one
// when `missing_is_news` (a file named on the command line). Throws QuitRequested when
// `quit` is raised while a pipe keeps it waiting.
SettingsRead read_settings(const std::string& path, bool missing_is_news,
                           const std::atomic<bool>& quit);

// Writes the settings file at `path` atomically: a temporary file beside it, renamed over
// it once complete, an existing file's permission bits kept. With `make_directories` the
// missing directories on the way are made first, private to the user (the default place).
// Throws UsageError for a place that cannot be written, std::runtime_error when writing
// fails.
void save_settings(const std::string& path, const PlayerSettings& settings, bool make_directories);

}  // namespace brax
