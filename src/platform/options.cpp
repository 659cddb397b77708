// The command-line parse: each option is checked here, once, and nowhere else.
#include "platform/options.h"

#include <set>

#include "platform/key_script.h"

namespace brax {
namespace {

// Long enough for any session; short enough that the sound of a whole run fits a WAV file
// (4 GiB of 16-bit samples at 44100 Hz is about 13.5 hours).
constexpr double kMaxUntil = 48000.0;

// Tests the characters themselves, so signs, blanks and single digits are refused; "07" gives 7.
// `max` itself is allowed.
std::optional<int> two_digits(std::string_view text, int max) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
        return std::nullopt;
    }
    int value = (text[0] - '0') * 10 + (text[1] - '0');
    if (value > max) return std::nullopt;
    return value;
}

// One pass over the arguments: run() cuts off an inline value, option() picks the field to fill
// and may take the next argument as its value, and the rules between options are checked at the
// end. The first mistake throws UsageError, so no half-filled Options reaches the caller. An
// object serves one run, as next_, seen_ and o_ are not reset.
class Parser {
  public:
    explicit Parser(std::span<const std::string_view> args) : args_(args) {}

    Options run() {
        while (next_ < args_.size()) {
            std::string_view arg = args_[next_++];
            std::optional<std::string_view> inline_value;
            if (arg.starts_with("--")) {
                // Split at the first "=", so "--trace=a=b" has the value "a=b". "--mute=" has a
                // value that is empty but present, and is refused as a value.
                if (std::size_t eq = arg.find('='); eq != std::string_view::npos) {
                    inline_value = arg.substr(eq + 1);
                    arg = arg.substr(0, eq);
                }
            }
            // What follows --help or --version is not read, but what came before it has been
            // checked: "--help --bogus" is accepted and "--bogus --help" is an error.
            if (!option(arg, inline_value)) break;
        }
        // Skipped for help and version, because the line may have been read only in part.
        if (!o_.help && !o_.version) check_combination();
        return o_;
    }

  private:
    [[noreturn]] static void fail(const std::string& message) { throw UsageError(message); }

    // An inline value wins even when empty. Otherwise the next argument is taken as it stands,
    // whatever it begins with, and moving next_ past it keeps run() from reading it as an option.
    std::string_view value(std::string_view name, std::optional<std::string_view> inline_value) {
        if (inline_value) return *inline_value;
        if (next_ >= args_.size()) fail(std::string(name) + " needs a value");
        return args_[next_++];
    }

    // Besides catching repeats, this fills seen_, which setting() and check_combination() consult;
    // an option that skips it is invisible to them. --screenshot skips it on purpose to stay
    // repeatable.
    void once(std::string_view name) {
        if (!seen_.insert(std::string(name)).second) fail(std::string(name) + " is given twice");
    }

    void flag(std::string_view name, std::optional<std::string_view> inline_value, bool& field) {
        if (inline_value) fail(std::string(name) + " takes no value");
        once(name);
        field = true;
    }

    // A setting turned on (--mute) or off (--no-mute) for this run, whatever the settings
    // file says; the two spellings cannot go together.
    void setting(std::string_view name, std::optional<std::string_view> inline_value,
                 std::optional<bool>& field) {
        if (inline_value) fail(std::string(name) + " takes no value");
        // The name tells the direction and its opposite: "--no-mute" loses 5 characters and
        // becomes "--mute", while "--mute" loses 2 and becomes "--no-mute".
        bool on = !name.starts_with("--no-");
        std::string other =
            on ? "--no-" + std::string(name.substr(2)) : "--" + std::string(name.substr(5));
        // Each spelling is recorded under its own name, so the clash is found whichever comes
        // first. The field is left unset when neither is given, which is how "not said" differs
        // from "off".
        if (seen_.count(other))
            fail(other + " and " + std::string(name) + " contradict each other");
        once(name);
        field = on;
    }

    // A whole number from `min` to `max`.
    int number(std::string_view name, std::optional<std::string_view> inline_value, int min,
               int max) {
        // Called before the value is fetched, so a repeated option is reported as such even when
        // its second value is missing or bad.
        once(name);
        std::string_view text = value(name, inline_value);
        std::optional<int> n = whole_number(text, min, max);
        if (!n) {
            fail(std::string(name) + " wants a whole number from " + std::to_string(min) + " to " +
                 std::to_string(max) + ", not \"" + std::string(text) + "\"");
        }
        return *n;
    }

    std::string path(std::string_view name, std::string_view text) {
        // Catches "--trace=" and an empty quoted argument, and for a screenshot a colon with
        // nothing after it. It also lets check_combination() read an empty path as an option that
        // was not given.
        if (text.empty()) fail(std::string(name) + " needs a file name");
        return std::string(text);
    }

    // Returns false once the rest of the line no longer matters (--help, --version).
    bool option(std::string_view name, std::optional<std::string_view> inline_value) {
        // Both return before once(), so neither is recorded in seen_, and a value after "=" is
        // ignored.
        if (name == "--help" || name == "-h") {
            o_.help = true;
            return false;
        }
        if (name == "--version") {
            o_.version = true;
            return false;
        }
        if (name == "--fullscreen" || name == "--no-fullscreen") {
            setting(name, inline_value, o_.settings.fullscreen);
        } else if (name == "--mute" || name == "--no-mute") {
            setting(name, inline_value, o_.settings.mute);
        } else if (name == "--vsync" || name == "--no-vsync") {
            setting(name, inline_value, o_.settings.vsync);
        } else if (name == "--headless") {
            flag(name, inline_value, o_.headless);
        } else if (name == "--scale") {
            // The limits are passed in with the call, so the message that number() builds quotes
            // the same range it enforces.
            o_.settings.scale = number(name, inline_value, 1, kMaxScale);
        } else if (name == "--volume") {
            o_.settings.volume = number(name, inline_value, 0, kMaxVolume);
        } else if (name == "--config") {
            once(name);
            o_.config_path = path(name, value(name, inline_value));
        } else if (name == "--print-config") {
            flag(name, inline_value, o_.print_config);
        } else if (name == "--save-config") {
            flag(name, inline_value, o_.save_config);
        } else if (name == "--keys") {
            once(name);
            o_.keys_path = path(name, value(name, inline_value));
        } else if (name == "--start-time") {
            once(name);
            std::string_view text = value(name, inline_value);
            std::optional<TimeOfDay> start = parse_time_of_day(text);
            if (!start) fail("--start-time wants HH:MM:SS.CC, not \"" + std::string(text) + "\"");
            o_.start = *start;
        } else if (name == "--until") {
            once(name);
            std::string_view text = value(name, inline_value);
            std::optional<double> until = parse_seconds(text);
            // parse_seconds has already refused signs and exponents, so what is left to catch is
            // zero and a run that is too long. The test for no value has to come first, as the
            // others read it.
            if (!until || *until <= 0.0 || *until > kMaxUntil) {
                fail("--until wants seconds above 0 and at most 48000, not \"" + std::string(text) +
                     "\"");
            }
            o_.until = *until;
        } else if (name == "--screenshot") {
            // No call to once() here: each use adds another picture to the list.
            screenshot(value(name, inline_value));
        } else if (name == "--audio-out") {
            once(name);
            o_.audio_out = path(name, value(name, inline_value));
        } else if (name == "--trace") {
            once(name);
            o_.trace = path(name, value(name, inline_value));
        } else if (name == "--record") {
            once(name);
            // Reached when no name above matched. No bare arguments are taken, so the two branches
            // differ only in what they tell the user.
            o_.record = path(name, value(name, inline_value));
        } else if (name.starts_with("-")) {
            fail("unknown option " + std::string(name) + " (see --help)");
        } else {
            fail("unexpected argument \"" + std::string(name) + "\" (see --help)");
        }
        return true;
    }

    void screenshot(std::string_view text) {
        // Only the first colon separates, so the file name may hold more of them: "2.5:a:b.png" is
        // the time 2.5 and the file "a:b.png".
        std::size_t colon = text.find(':');
        if (colon == std::string_view::npos) {
            fail("--screenshot wants SECONDS:FILE.png or end:FILE.png, not \"" + std::string(text) +
                 "\"");
        }
        std::string_view when = text.substr(0, colon);
        Screenshot shot;
        // "end" leaves the time unset, and that is the mark of a picture taken when the run ends;
        // the check against --until skips such a shot.
        if (when != "end") {
            shot.time = parse_seconds(when);
            if (!shot.time) {
                fail("--screenshot wants a time in seconds or \"end\" before the colon, not \"" +
                     std::string(when) + "\"");
            }
        }
        shot.path = path("--screenshot", text.substr(colon + 1));
        o_.screenshots.push_back(std::move(shot));
    }

    // Runs after the whole line is read, so options may come in any order: "--until 5 --headless"
    // is as good as the reverse.
    void check_combination() {
        // A headless run's outputs follow from its command line alone: no settings file.
        if (o_.headless) {
            for (const char* name : {"--config", "--print-config", "--save-config"}) {
                // Asked of seen_ by name, so what counts is that the option was given and not what
                // value it set.
                if (seen_.count(name)) fail(std::string(name) + " works only without --headless");
            }
            if (!o_.record.empty()) fail("--record works only in the window (without --headless)");
        } else {
            // o_.until holds an end time whether or not the option was given, so only seen_ can
            // tell.
            if (seen_.count("--until")) fail("--until works only with --headless");
            if (!o_.screenshots.empty()) fail("--screenshot works only with --headless");
            // This pair matters only in the window; with --headless, --record has already been
            // refused by itself.
            if (!o_.record.empty() && !o_.keys_path.empty()) {
                fail("--record and --keys together: a recording played back records nothing new");
            }
        }
        for (const Screenshot& shot : o_.screenshots) {
            // A picture at exactly the end time is allowed. Without --until the comparison is with
            // the default end.
            if (shot.time && *shot.time > o_.until) {
                fail("--screenshot at " + std::to_string(*shot.time) +
                     " s lies after the end of the run (--until)");
            }
        }
    }

    std::span<const std::string_view> args_;
    std::size_t next_ = 0;
    std::set<std::string> seen_;
    Options o_;
};

// The length of the UTF-8 sequence at the start of `s` when it is a character from U+00A0
// up (no C1 control, no overlong form, no surrogate); 0 otherwise.
std::size_t utf8_character(std::string_view s) {
    auto byte = [&](std::size_t i) -> unsigned char {
        // Past the end this gives 0, which is not a continuation byte, so a sequence cut short
        // fails in follows() with no length checks of its own.
        return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
    };
    auto follows = [&](std::size_t i) { return (byte(i) & 0xc0) == 0x80; };
    unsigned char c = byte(0), c1 = byte(1);
    // Lead bytes c0 and c1 could only encode ASCII the long way, so they are left out. After c2
    // the second byte must be a0 or more: c2 a9 is U+00A9, while c2 9b would be the control
    // U+009B.
    if (c >= 0xc2 && c <= 0xdf) return follows(1) && (c > 0xc2 || c1 >= 0xa0) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        // After e0 a second byte below a0 would be an overlong form of something under U+0800;
        // after ed one from a0 up would be a surrogate, U+D800 to U+DFFF.
        bool ok = follows(1) && follows(2) && (c != 0xe0 || c1 >= 0xa0) && (c != 0xed || c1 < 0xa0);
        return ok ? 3 : 0;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        // After f0 a second byte below 90 would be an overlong form of something under U+10000;
        // after f4 one from 90 up would pass U+10FFFF, the end of Unicode.
        bool ok = follows(1) && follows(2) && follows(3) && (c != 0xf0 || c1 >= 0x90) &&
                  (c != 0xf4 || c1 < 0x90);
        return ok ? 4 : 0;
    }
    return 0;
}

}  // namespace

// Copies printable ASCII and whole characters from U+00A0 up, and writes each remaining byte as
// \xNN, so a newline or an escape shows as text instead of acting on the terminal: byte 1b becomes
// "\x1b". A backslash is copied unchanged, so the result is for reading and cannot be turned back
// into the input.
std::string terminal_safe(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    while (!text.empty()) {
        auto c = static_cast<unsigned char>(text.front());
        std::size_t n = c >= 0x20 && c < 0x7f ? 1 : utf8_character(text);
        if (n > 0) {
            out.append(text.substr(0, n));
            text.remove_prefix(n);
        } else {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            // Gives up one byte only and looks afresh at the next, so a good character after a
            // broken one is kept: the bytes c2 41 come out as "\xc2A".
            text.remove_prefix(1);
        }
    }
    return out;
}

std::optional<TimeOfDay> parse_time_of_day(std::string_view text) {
    // The exact length is tested first, which makes the fixed positions below valid. So
    // "9:05:07.03" is refused for its missing zero.
    if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') {
        return std::nullopt;
    }
    auto h = two_digits(text.substr(0, 2), 23), m = two_digits(text.substr(3, 2), 59),
         s = two_digits(text.substr(6, 2), 59), c = two_digits(text.substr(9, 2), 99);
    // Each part has its own upper limit, so "24:00:00.00" and a seconds field of 60 give nothing.
    if (!h || !m || !s || !c) return std::nullopt;
    return TimeOfDay{*h, *m, *s, *c};
}

// Throws UsageError at the first bad option, with a message meant for the user.
Options parse_options(std::span<const std::string_view> args) {
    return Parser(args).run();
}

std::string usage_text() {
    // A raw string: line breaks and quotes print as they stand, and the text ends at the first
    // closing parenthesis followed by a quote, so that pair cannot appear inside it. Ranges and
    // defaults are spelled out by hand, so a changed limit such as kMaxScale has to be changed
    // here too.
    return R"(Usage: brax3d [OPTION]...
Roll Vareza's ball over Brax Volto before the time runs out. With no options the
program is exactly the game.

Options for players:
  --help                 show this text and exit
  --version              show the version and exit
  --fullscreen           start in fullscreen (Alt+Enter or F11 toggles it)
  --no-fullscreen        start in a window
  --scale N              starting window size N x 640 by N x 480 (1 to 16)
  --mute                 no sound (the tones still take their time)
  --no-mute              sound
  --volume N             loudness of the tones, 0 to 100 (25); 100 is full scale
  --vsync                draw with the graphics card and wait for the display's vertical
                         sync; costly where the card's OpenGL is emulated in software
  --no-vsync             draw with SDL's software renderer
  --config FILE          read the settings from FILE (and save them there) instead
  --print-config         show the settings file with this run's settings, and exit
  --save-config          write the settings file with this run's settings, and exit

Options for automated runs:
  --headless             no window and no sound device; a virtual clock that moves
                         only when the program waits, so a whole game takes milliseconds
  --keys FILE            key script, one event a line ("#" starts a comment):
                           TIME KEY        the key goes down at virtual second TIME
                           TIME type TEXT  the characters of TEXT, one after another
                           TIME repeat KEY a held key's repeat
                           TIME stop       the run ends there
                           start-time HH:MM:SS.CC   before the keys: the start time
                         KEY is a printable character or one of Enter, Backspace,
                         Insert, Delete, Home, End, PageUp, PageDown, Left, Right,
                         Up, Down, Escape, Space, Tab, F1 to F12, Ctrl+A to Ctrl+Z,
                         Shift, Ctrl, Alt, or 0xNN / 0x00NN in hex; the trace names
                         keys the same way
  --start-time HH:MM:SS.CC   time of day when the clock starts, which seeds the first
                         game (the key script's start-time, else 12:00:00.00 headless
                         and the time of day in the window)
  --until SECONDS        end the run at this virtual time (3600) if it has not ended
  --screenshot SECONDS:FILE.png   the picture at that virtual time, as a 640x480
                         monitor shows it; "end:FILE.png" when the run ends; repeatable
  --audio-out FILE.wav   the sound of the whole run (mono, 16-bit, 44100 Hz)
  --trace FILE           what the program showed, read and played, one JSON object a line
  --until and --screenshot need --headless.

Recordings (a bug report's best part):
  --record FILE          write the keys of the game played in the window to FILE, a key
                         script with its start time: --keys plays it again
  --keys FILE            in the window: play a recording back at real speed; the
                         keyboard is ignored but for Escape, which ends it

Settings file: $XDG_CONFIG_HOME/brax3d/brax3d.conf, or ~/.config/brax3d/brax3d.conf
without XDG_CONFIG_HOME: "key = value" lines for scale (auto or 1 to 16), fullscreen,
vsync, mute (yes or no) and volume (0 to 100), read at every start; the options for
players override them for the run. A bad line is a warning, and its key keeps its
default. Only --save-config writes the file. Headless runs read no settings file.

Controls:
  a, d, w, x             move the ball left, right, up, down (lower case only)
  t                      talk to Brax (type a line, then Enter)
  q                      quit the game
  y, n                   when asked after a game: play again, or leave (then any key
                         ends the closing notice)
  Alt+Enter, F11         toggle fullscreen
After a hit by Brax's rocket or bomb, the game ends at your next step or q.

Exit status: 0 when the program ends (or reaches --until), 1 on a failure of the
machine (no window can be opened), 2 on bad input (options, key script, output path).
)";
}

}  // namespace brax
