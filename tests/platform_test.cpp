// The command line's pieces: key scripts, options, trace lines, output files, PNG and WAV,
// and the headless host's screenshots and sound.
#include <gtest/gtest.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/float_text.h"
#include "platform/headless_host.h"
#include "platform/key_script.h"
#include "platform/options.h"
#include "platform/output_file.h"
#include "platform/png_io.h"
#include "platform/run_outputs.h"
#include "platform/trace_writer.h"
#include "platform/wav_writer.h"
#include "services/keyboard.h"
#include "services/machine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A fresh directory per test, removed afterwards.
class TempDir : public ::testing::Test {
  protected:
    // mkdtemp overwrites the six X's in place and needs a writable, null-terminated buffer, which
    // is why the path is built in a string rather than passed as a literal. dir_ is set only after
    // the directory exists, and a failed assertion here keeps the test body from running.
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "brax_platform_XXXXXX").string();
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Lists everything in the test's directory, temporary files included, so a test can tell that
    // nothing was left behind. Directory iteration has no fixed order, so the names are sorted
    // before a caller compares them with a list.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
};

// Reads in binary so that the WAV bytes arrive unchanged. A file that cannot be opened gives an
// empty string, which shows up as a mismatch in the caller's comparison.
std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// ---- Key scripts ----

struct GoodScript {
    const char* text;
    // The events in script order. One line can yield several: a "type" line gives one pasted event
    // per character, all at the same time.
    std::vector<brax::ScriptEvent> events;
};

TEST(KeyScript, ReadsEventsNamesAndTypedText) {
    // The columns are time, key and pasted, with pasted false when left out. A # directly in the
    // key's place is the key itself, while one after the key starts a comment. After "type" just
    // one blank separates, so "type  x # kept" types a blank first and keeps the # as text. Shift,
    // Ctrl and Alt alone come as the empty key.
    const GoodScript cases[] = {
        {"", {}},
        {"# only a comment\n\n   \n", {}},
        {"1 a", {{1.0, "a"}}},
        {"0.5 A\n0.5 ?\n", {{0.5, "A"}, {0.5, "?"}}},
        {"  2.25\tEnter  # trailing comment\r\n", {{2.25, "\r"}}},
        {".5 #", {{0.5, "#"}}},
        {"1 Space\n1 Tab\n1 Escape\n1 Backspace", {{1, " "}, {1, "\t"}, {1, "\x1b"}, {1, "\b"}}},
        {"3 Left\n3 Right\n3 Up\n3 Down\n3 Insert",
         {{3, brax::keys::left},
          {3, brax::keys::right},
          {3, brax::keys::up},
          {3, brax::keys::down},
          {3, brax::keys::insert}}},
        {"4 F1\n4 F10\n4 F12", {{4, "\0;"s}, {4, "\0D"s}, {4, "\0\x86"s}}},
        {"4 PageUp\n4 PageDown\n4 Ctrl+A\n4 Ctrl+Z",
         {{4, brax::keys::page_up}, {4, brax::keys::page_down}, {4, "\x01"}, {4, "\x1a"}}},
        {"4 0xe9\n4 0x7f\n4 0x41\n4 0x0085\n4 0x00FF",
         {{4, "\xe9"}, {4, "\x7f"}, {4, "A"}, {4, "\0\x85"s}, {4, "\0\xff"s}}},
        {"5 Shift\n5 Ctrl\n5 Alt", {{5, ""}, {5, ""}, {5, ""}}},
        {"6 type hi there",
         {{6, "h", true},
          {6, "i", true},
          {6, " ", true},
          {6, "t", true},
          {6, "h", true},
          {6, "e", true},
          {6, "r", true},
          {6, "e", true}}},
        {"6 type  x # kept",
         {{6, " ", true},
          {6, "x", true},
          {6, " ", true},
          {6, "#", true},
          {6, " ", true},
          {6, "k", true},
          {6, "e", true},
          {6, "p", true},
          {6, "t", true}}},
    };
    for (const GoodScript& c : cases) {
        SCOPED_TRACE(c.text);
        brax::KeyScript script = brax::parse_key_script(c.text);
        EXPECT_EQ(script.error, "");
        // This has to stop the test on a mismatch, because the loop below indexes both lists by
        // the expected size.
        ASSERT_EQ(script.events.size(), c.events.size());
        for (std::size_t i = 0; i < c.events.size(); ++i) {
            EXPECT_EQ(script.events[i].time, c.events[i].time) << i;
            // Both sides are std::string, so keys that begin with a zero byte are compared in
            // full. The table needs the s suffix on such literals, since a plain C string would
            // end at that byte.
            EXPECT_EQ(script.events[i].key, c.events[i].key) << i;
            EXPECT_EQ(script.events[i].pasted, c.events[i].pasted) << i;
        }
    }
}

struct BadScript {
    const char* text;
    int line;
    const char* message;  // a part of the error
};

TEST(KeyScript, RefusesBadLinesWithTheirNumber) {
    // Key names are case-sensitive, and hex keys take exactly two or four digits, the four-digit
    // form only with 00 in front. In "1 # nothing" the # is read as the key, so the complaint is
    // about the word after it. A raw byte such as \xe9 is refused as a key, though 0xe9 names the
    // same one, and the message shows it escaped.
    const BadScript cases[] = {
        {"a 1", 1, "bad time \"a\""},
        {"1 a\n-1 b", 2, "bad time \"-1\""},
        {"1e3 a", 1, "bad time"},
        {"1.2.3 a", 1, "bad time"},
        {". a", 1, "bad time"},
        {"nan a", 1, "bad time"},
        {"99999999999 a", 1, "bad time"},
        {"2 a\n\n# c\n1 b", 4, "comes before"},
        {"1", 1, "missing key"},
        {"1 # nothing", 1, "unexpected \"nothing\" after the key"},
        {"1 enter", 1, "unknown key \"enter\""},
        {"1 F13", 1, "unknown key"},
        {"1 F0", 1, "unknown key"},
        {"1 F01", 1, "unknown key"},
        {"1 ab", 1, "unknown key \"ab\""},
        {"1 \xe9", 1, "unknown key \"\\xe9\""},
        {"1 Ctrl+a", 1, "unknown key"},
        {"1 Ctrl+1", 1, "unknown key"},
        {"1 Ctrl+AB", 1, "unknown key"},
        {"1 0x", 1, "unknown key"},
        {"1 0x1", 1, "unknown key"},
        {"1 0x00", 1, "unknown key"},    // code 0 alone is half a key
        {"1 0x0147", 1, "unknown key"},  // two bytes are a code-0 key or nothing
        {"1 0x123", 1, "unknown key"},
        {"1 0xg1", 1, "unknown key"},
        {"1 0x+1", 1, "unknown key"},
        {"1 0x-1", 1, "unknown key"},
        {"1 a b", 1, "unexpected \"b\""},
        {"1 type ", 1, "nothing to type"},
        {"1 type", 1, "nothing to type"},
        {"1 type caf\xc3\xa9", 1, "cannot type"},
        {"1 type a\x01", 1, "cannot type \"\\x01\""},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.text);
        brax::KeyScript script = brax::parse_key_script(c.text);
        EXPECT_EQ(script.error_line, c.line);
        EXPECT_NE(script.error.find(c.message), std::string::npos) << script.error;
        // One bad line discards the whole script: "1 a\n-1 b" must not leave the good first event
        // behind.
        EXPECT_TRUE(script.events.empty());
    }
}

// The lines a recording adds: held keys' repeats, the start time before the keys and the
// stop after them; and their faults.
TEST(KeyScript, ReadsARecordingsRepeatsStartAndStop) {
    // The sample mixes a plain press, repeats of a printable, a modifier and a cursor key, and a
    // stop with a trailing comment. The header comment above start-time does not count as a key,
    // so the start time is still in its allowed place.
    brax::KeyScript script = brax::parse_key_script(
        "# recorded\nstart-time 23:59:58.50\n1.5 d\n1.6 repeat d\n1.7 repeat Shift\n"
        "2 repeat Left\n9.250000 stop # closed\n");
    ASSERT_EQ(script.error, "");
    ASSERT_TRUE(script.start.has_value());
    EXPECT_EQ(brax::time_of_day_text(*script.start), "23:59:58.50");
    // stop is optional, and an empty optional never equals a number, so this also checks that the
    // stop was found.
    EXPECT_EQ(script.stop, 9.25);
    ASSERT_EQ(script.events.size(), 4u);
    const bool repeats[] = {false, true, true, true};
    // "repeat Shift" keeps its place in the list as an empty key rather than being dropped.
    const std::string keys[] = {"d", "d", "", brax::keys::left};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(script.events[i].repeat, repeats[i]) << i;
        EXPECT_EQ(script.events[i].key, keys[i]) << i;
        EXPECT_FALSE(script.events[i].pasted) << i;
    }
    // A handwritten script without these lines must leave both unset, so that a caller can tell
    // "not given" from midnight or second 0.
    brax::KeyScript plain = brax::parse_key_script("1 a\n");
    EXPECT_FALSE(plain.start || plain.stop);

    // The start time may appear once and only ahead of the first key. The stop has to be the last
    // entry and obeys the same time order as the keys, so "5 a\n4 stop" fails just as a late key
    // would.
    const BadScript cases[] = {
        {"start-time 7:00:00.00", 1, "start-time wants HH:MM:SS.CC"},
        {"start-time", 1, "start-time wants"},
        {"start-time 07:00:00.00 x", 1, "unexpected \"x\" after the start time"},
        {"start-time 07:00:00.00\nstart-time 08:00:00.00", 2, "a second start-time"},
        {"1 a\nstart-time 07:00:00.00", 2, "start-time comes after the first key"},
        {"1 repeat", 1, "missing key after \"repeat\""},
        {"1 repeat enter", 1, "unknown key \"enter\""},
        {"1 repeat a b", 1, "unexpected \"b\" after the key"},
        {"5 stop\n6 a", 2, "nothing may follow the stop"},
        {"5 stop\n6 stop", 2, "nothing may follow the stop"},
        {"5 a\n4 stop", 2, "comes before"},
        {"5 stop now", 1, "unexpected \"now\" after the stop"},
    };
    for (const BadScript& c : cases) {
        SCOPED_TRACE(c.text);
        brax::KeyScript bad = brax::parse_key_script(c.text);
        EXPECT_EQ(bad.error_line, c.line);
        EXPECT_NE(bad.error.find(c.message), std::string::npos) << bad.error;
        EXPECT_FALSE(bad.start || bad.stop);
    }
}

// Recording and playback share one reader: every line a recording writes reads back to the
// event, the start time and the stop it was written from, to the microsecond.
TEST(KeyScript, ARecordingReadsBackToWhatWasRecorded) {
    // The fields are time, key, pasted and repeat. Times must not decrease and must stay below the
    // stop time added further down, or the reader would refuse the text. Equal times are allowed,
    // as in the first two entries.
    const brax::ScriptEvent events[] = {
        {10.791044, " "},
        {10.791044, "a"},
        {12.490740, "d", false, true},
        {13.000001, ""},
        {13.5, "", false, true},
        {14.390502, brax::keys::left},
        {14.490384, brax::keys::insert},
        {14.690409, brax::keys::backspace},
        {14.989214, brax::keys::enter},
        {15.0, "#"},
        {16.25, "\xe9"},
        {17.125, "\x1a"},
        {17.5, "\0\x85"s},
        {18.0, brax::keys::function_key(12), false, true},
        {19.0, "x", true},
        {20.0, " ", true},
        {1234.567891, "q"},
        {1234.5678915, "q"},  // half a microsecond: written as the microsecond the clock takes
    };
    const brax::TimeOfDay start{0, 4, 9, 7};
    // The order matters to the reader: the start time goes before all keys and the stop after
    // them. The line functions return text without a line end, so it is added here.
    std::string text = brax::start_time_line(start) + "\n";
    for (const brax::ScriptEvent& e : events) text += brax::key_script_line(e) + "\n";
    text += brax::stop_line(1300.000001) + "\n";
    brax::KeyScript script = brax::parse_key_script(text);
    ASSERT_EQ(script.error, "") << text;
    ASSERT_EQ(script.events.size(), std::size(events));
    for (std::size_t i = 0; i < std::size(events); ++i) {
        SCOPED_TRACE(brax::key_script_line(events[i]));
        // Times are compared as whole microseconds, not as doubles, because a written line keeps
        // no finer part: 1234.5678915 cannot read back as the same double.
        EXPECT_EQ(brax::microseconds(script.events[i].time), brax::microseconds(events[i].time));
        EXPECT_EQ(script.events[i].key, events[i].key);
        EXPECT_EQ(script.events[i].pasted, events[i].pasted);
        EXPECT_EQ(script.events[i].repeat, events[i].repeat);
    }
    EXPECT_EQ(brax::time_of_day_text(*script.start), "00:04:09.07");
    // 1300.000001 s is 1,300,000,001 microseconds, so a single lost microsecond at this size would
    // show.
    EXPECT_EQ(brax::microseconds(*script.stop), 1'300'000'001);
}

TEST(KeyScript, AnyBytesParseOrFailCleanly) {
    // A fixed seed, with plain remainders instead of library distributions, yields the same texts
    // on every run and every standard library, so a failing round can be repeated.
    std::mt19937 rng(7);
    // Made of the characters that scripts use, plus a few awkward bytes. Purely random bytes would
    // nearly always fail at the time field and seldom reach the key parsing.
    const std::string alphabet = "0123456789. \t\n\r#typeEnterF1aZ\x01\xff\x80";
    for (int round = 0; round < 2000; ++round) {
        std::string text;
        // Between 0 and 59 characters, so the empty script is among the inputs.
        int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            text += (rng() % 4 == 0) ? static_cast<char>(rng() % 256)
                                     : alphabet[rng() % alphabet.size()];
        }
        brax::KeyScript script = brax::parse_key_script(text);
        if (script.error.empty()) {
            // Starting at 1 leaves scripts with no event or a single one with nothing to compare.
            // Neighbours may share a time but never go backwards.
            for (std::size_t i = 1; i < script.events.size(); ++i) {
                EXPECT_LE(script.events[i - 1].time, script.events[i].time);
            }
        } else {
            EXPECT_GE(script.error_line, 1);
        }
    }
}

TEST(KeyScript, SecondsReadAsTheNearestDouble) {
    EXPECT_EQ(brax::parse_seconds("5."), 5.0);
    EXPECT_EQ(brax::parse_seconds(".25"), 0.25);
    EXPECT_EQ(brax::parse_seconds("0012.5"), 12.5);
    // The limit of 1e9 seconds is itself accepted, and the next line shows a microsecond more
    // being refused.
    EXPECT_EQ(brax::parse_seconds("1000000000"), 1e9);
    EXPECT_FALSE(brax::parse_seconds("1000000000.000001"));
    std::mt19937 rng(11);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        // Up to 25 digits, more than the 17 that identify a double, so the parser has to round
        // correctly and cannot merely add up digits.
        int digits = 1 + static_cast<int>(rng() % 25);
        for (int i = 0; i < digits; ++i) text += static_cast<char>('0' + rng() % 10);
        // The point may land anywhere from before the first digit to after the last, giving forms
        // like ".123" and "123.". At least one digit is present, so a lone point does not occur.
        text.insert(rng() % (text.size() + 1), ".");
        double expected = std::strtod(text.c_str(), nullptr);
        std::optional<double> seconds = brax::parse_seconds(text);
        // strtod sets the expected value, and whatever it puts above the limit must be refused
        // instead of clamped.
        if (expected > 1e9) {
            EXPECT_FALSE(seconds) << text;
        } else {
            ASSERT_TRUE(seconds) << text;
            EXPECT_EQ(*seconds, expected) << text;
        }
    }
}

// Every key the keyboards can give has a name that reads back to the same key.
TEST(KeyNames, EveryKeyReadsBackFromItsName) {
    // Builds 512 keys: the empty one, 255 single bytes and 256 pairs that start with a zero byte.
    // A single zero byte is left out, as it is only the first half of a pair.
    std::vector<std::string> keys{""};
    for (int b = 1; b < 256; ++b) keys.emplace_back(1, static_cast<char>(b));
    // The braces build a string from two characters. A C string could not hold the leading zero
    // byte.
    for (int code = 0; code < 256; ++code) keys.push_back({'\0', static_cast<char>(code)});
    for (const std::string& key : keys) {
        const std::string name = brax::key_name(key);
        EXPECT_EQ(brax::key_named(name), key) << name;
        // One field of a key script line: no blanks, nothing a comment could swallow.
        EXPECT_EQ(name.find_first_of(" \t\r\n"), std::string::npos) << name;
        // A # is allowed only as the entire name, where the reader takes it for the key. Inside a
        // longer name it could be cut off as a comment.
        EXPECT_TRUE(name.size() == 1 || name.find('#') == std::string::npos) << name;
        // Looking the name up is not enough, as it must also work in the key's place on a script
        // line, where words such as "type" and "repeat" have a meaning of their own.
        const brax::KeyScript script = brax::parse_key_script("1.5 " + name + "\n");
        ASSERT_EQ(script.error, "") << name;
        ASSERT_EQ(script.events.size(), 1u) << name;
        EXPECT_EQ(script.events[0].key, key) << name;
    }
}

TEST(KeyNames, NamedKeysGoByTheirNames) {
    struct Case {
        std::string key;
        const char* name;
    };
    // Where a byte has both a name and a control-letter form, the name wins: \r is also Ctrl+M but
    // comes out as Enter. Bytes with neither get two hex digits, and unnamed zero-byte pairs get
    // four, so "\0\x01" becomes 0x0001.
    const Case cases[] = {
        {"a", "a"},
        {"#", "#"},
        {" ", "Space"},
        {"", "Shift"},
        {"\r", "Enter"},
        {"\b", "Backspace"},
        {"\t", "Tab"},
        {"\x1b", "Escape"},
        {brax::keys::up, "Up"},
        {brax::keys::page_down, "PageDown"},
        {brax::keys::end, "End"},
        {"\0;"s, "F1"},
        {"\0\x86"s, "F12"},
        {"\x01", "Ctrl+A"},
        {"\x1a", "Ctrl+Z"},  // also what a character the font lacks comes as
        {"\x7f", "0x7f"},
        {"\xe9", "0xe9"},
        {"\0\x01"s, "0x0001"},
    };
    for (const Case& c : cases) EXPECT_EQ(brax::key_name(c.key), c.name);
}

// ---- Options ----

brax::Options parse(std::vector<std::string_view> args) {
    return brax::parse_options(args);
}

TEST(Options, ReadsEveryOption) {
    // Values are given both ways, as a following argument and after an equals sign (--until=90.5).
    // --screenshot may be repeated, and its requests keep their order.
    brax::Options o =
        parse({"--headless", "--keys", "k.txt", "--start-time", "23:59:58.50", "--until=90.5",
               "--screenshot", "1.5:a.png", "--screenshot", "end:b.png", "--audio-out", "s.wav",
               "--trace", "t.jsonl", "--mute", "--scale", "3", "--fullscreen", "--vsync"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.settings.mute, true);
    EXPECT_EQ(o.settings.fullscreen, true);
    EXPECT_EQ(o.settings.vsync, true);
    EXPECT_EQ(o.keys_path, "k.txt");
    ASSERT_TRUE(o.start.has_value());
    EXPECT_EQ(o.start->hours, 23);
    EXPECT_EQ(o.start->minutes, 59);
    EXPECT_EQ(o.start->seconds, 58);
    EXPECT_EQ(o.start->hundredths, 50);
    EXPECT_EQ(o.until, 90.5);
    ASSERT_EQ(o.screenshots.size(), 2u);
    EXPECT_EQ(o.screenshots[0].time, 1.5);
    EXPECT_EQ(o.screenshots[0].path, "a.png");
    // "end" is stored as a missing time, which is how the final picture is told apart from one at
    // a given second.
    EXPECT_FALSE(o.screenshots[1].time.has_value());
    EXPECT_EQ(o.screenshots[1].path, "b.png");
    EXPECT_EQ(o.audio_out, "s.wav");
    EXPECT_EQ(o.trace, "t.jsonl");
    EXPECT_EQ(o.settings.scale, 3);

    brax::Options none = parse({});
    EXPECT_FALSE(none.headless || none.help || none.print_config || none.save_config);
    EXPECT_EQ(none.until, 3600.0);
    EXPECT_FALSE(none.start.has_value());  // the key script's, or noon, or the time of day
    EXPECT_TRUE(none.record.empty());
    // With no setting on the command line, laying the options over default settings must change
    // nothing.
    EXPECT_EQ(none.settings.over({}), brax::PlayerSettings{});
    EXPECT_TRUE(none.config_path.empty());
    // --help prevails over the unknown option after it, so a user with a mistyped command line can
    // still ask for help.
    EXPECT_TRUE(parse({"--trace", "t", "--help", "--nonsense"}).help);

    // In the window: a recording made, or one played back from its own start time or another.
    EXPECT_EQ(parse({"--record", "game.keys"}).record, "game.keys");
    // Keys without --headless mean playback in the window, so headless must stay false instead of
    // being implied by --keys.
    brax::Options playback = parse({"--keys", "game.keys", "--start-time", "08:00:00.00"});
    EXPECT_EQ(playback.keys_path, "game.keys");
    EXPECT_FALSE(playback.headless);
    EXPECT_EQ(playback.start->hours, 8);
    EXPECT_EQ(parse({"--start-time", "23:00:00.00"}).start->hours, 23);
}

// The settings the command line gives stand over the file's; the others keep the file's.
TEST(Options, SettingsGivenOverrideTheFileOnly) {
    // All three switches start on, so each --no- form has a visible effect. The first number is
    // the scale and the last the volume.
    brax::PlayerSettings file{3, true, true, true, 80};
    struct Case {
        std::vector<std::string_view> args;
        brax::PlayerSettings want;
    };
    // Each row gives the arguments and the merged result. --volume=0 must give 0 and not fall back
    // to the file's 80: zero is a value that was given, not an absent one.
    const Case cases[] = {
        {{}, file},
        {{"--no-fullscreen", "--no-vsync", "--no-mute"}, {3, false, false, false, 80}},
        {{"--scale", "1", "--volume=0"}, {1, true, true, true, 0}},
        {{"--volume", "100", "--mute"}, {3, true, true, true, 100}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse(c.args).settings.over(file), c.want) << ::testing::PrintToString(c.args);
    }
    brax::Options o = parse({"--config", "my.conf", "--print-config", "--save-config"});
    EXPECT_EQ(o.config_path, "my.conf");
    EXPECT_TRUE(o.print_config && o.save_config);
    EXPECT_EQ(parse({"--fullscreen"}).settings.over({}).fullscreen, true);
}

TEST(Options, RefusesBadInput) {
    struct Bad {
        std::vector<std::string_view> args;
        const char* message;
    };
    // Number limits are tested just outside: scale 0 and 17, volume -1 and 101, until 0 and 48001.
    // Rows about the values of headless-only options include --headless, since --until or
    // --screenshot without it is refused for that reason instead. Giving a switch twice and giving
    // it with its opposite are separate errors.
    const Bad cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"file"}, "unexpected argument \"file\""},
        {{"--scale"}, "--scale needs a value"},
        {{"--scale", "0"}, "--scale wants"},
        {{"--scale", "2x"}, "--scale wants"},
        {{"--scale", "17"}, "--scale wants"},
        {{"--mute=yes"}, "--mute takes no value"},
        {{"--mute", "--mute"}, "--mute is given twice"},
        {{"--headless", "--until", "0"}, "--until wants"},
        {{"--headless", "--until", "-3"}, "--until wants"},
        {{"--headless", "--until", "48001"}, "--until wants"},
        {{"--headless", "--start-time", "12:00:00"}, "--start-time wants"},
        {{"--headless", "--start-time", "24:00:00.00"}, "--start-time wants"},
        {{"--headless", "--start-time", "12:60:00.00"}, "--start-time wants"},
        {{"--headless", "--screenshot", "a.png"}, "--screenshot wants"},
        {{"--headless", "--screenshot", "soon:a.png"}, "--screenshot wants a time"},
        {{"--headless", "--screenshot", "1:"}, "--screenshot needs a file name"},
        {{"--headless", "--until", "5", "--screenshot", "6:a.png"}, "after the end"},
        {{"--headless", "--keys", ""}, "--keys needs a file name"},
        {{"--headless", "--record", "r.keys"}, "--record works only in the window"},
        {{"--keys", "k", "--record", "r.keys"}, "--record and --keys together"},
        {{"--record", ""}, "--record needs a file name"},
        {{"--until", "5"}, "--until works only with --headless"},
        {{"--screenshot", "end:a.png"}, "--screenshot works only with --headless"},
        {{"--volume"}, "--volume needs a value"},
        {{"--volume", "101"}, "--volume wants a whole number from 0 to 100, not \"101\""},
        {{"--volume", "-1"}, "--volume wants"},
        {{"--volume", "50%"}, "--volume wants"},
        {{"--volume", "5", "--volume", "5"}, "--volume is given twice"},
        {{"--mute", "--no-mute"}, "--mute and --no-mute contradict each other"},
        {{"--no-vsync", "--vsync"}, "--no-vsync and --vsync contradict each other"},
        {{"--no-fullscreen", "--no-fullscreen"}, "--no-fullscreen is given twice"},
        {{"--no-mute=1"}, "--no-mute takes no value"},
        {{"--config"}, "--config needs a value"},
        {{"--config="}, "--config needs a file name"},
        {{"--save-config=yes"}, "--save-config takes no value"},
        {{"--headless", "--config", "a.conf"}, "--config works only without --headless"},
        {{"--print-config", "--headless"}, "--print-config works only without --headless"},
        {{"--headless", "--save-config"}, "--save-config works only without --headless"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.message);
        // Caught by hand because the message has to be checked as well as the type. An exception
        // of another type is not caught here and fails the test.
        try {
            parse(c.args);
            // Records the failure without leaving the function, so the remaining rows still run.
            ADD_FAILURE() << "accepted";
        } catch (const brax::UsageError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(Options, HelpNamesEveryOption) {
    std::string help = brax::usage_text();
    // Beyond the options, the list holds the script words, the settings file's name and the window
    // and game keys, so the help text has to explain those too.
    for (const char* name : {"--help",        "--version",   "--fullscreen", "--no-fullscreen",
                             "--scale",       "--mute",      "--no-mute",    "--volume",
                             "--vsync",       "--no-vsync",  "--config",     "--print-config",
                             "--save-config", "brax3d.conf", "--headless",   "--keys",
                             "--start-time",  "--until",     "--screenshot", "--audio-out",
                             "--trace",       "--record",    "repeat",       "stop",
                             "start-time",    "Alt+Enter",   "F11",          "y, n",
                             "next step or q"}) {
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
}

// ---- Trace lines ----

TEST(Trace, StringsEscapeQuotesControlsAndLatin1) {
    EXPECT_EQ(brax::json_string("plain text"), "\"plain text\"");
    EXPECT_EQ(brax::json_string("say \"hi\" \\o/"), "\"say \\\"hi\\\" \\\\o/\"");
    // The s suffix keeps the zero byte; without it the string would be empty and the escape would
    // go untested.
    EXPECT_EQ(brax::json_string("\0H"s), "\"\\u0000H\"");
    EXPECT_EQ(brax::json_string("\r\x1b\x7f"), "\"\\u000d\\u001b\\u007f\"");
    EXPECT_EQ(brax::json_string("caf\xe9"), "\"caf\\u00e9\"");
}

TEST(Trace, FloatsReadBackToTheSameValue) {
    std::mt19937 rng(3);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns, unlike random values, also produce infinities, NaNs, subnormals and
        // both signs.
        std::uint32_t bits = static_cast<std::uint32_t>(rng());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        std::string text = brax::json_float(value);
        if (!std::isfinite(value)) {
            // JSON has no way to write infinity or NaN as a number, so null stands in for them.
            EXPECT_EQ(text, "null");
            continue;
        }
        float back = std::strtof(text.c_str(), nullptr);
        // Comparing bytes is stricter than ==, which would accept 0 in place of -0.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
    EXPECT_EQ(brax::json_float(150.0f), "150");
    EXPECT_EQ(brax::json_float(0.1f), "0.1");
    EXPECT_EQ(brax::json_float(-2.5f), "-2.5");
}

// The trace's floats keep the text the standard library's shortest form gives them.
TEST(Trace, FloatTextIsTheShortestFormOfPrintf) {
    // The shorter of the plain and the exponent form is used, and plain wins a tie: 0.001 and
    // 1e-03 are both five characters, so 0.001 stays, while 0.0001 is one longer than 1e-04.
    // 16777216 stays plain, since 1.6777216e+07 is longer.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {150.0f, "150"},
        {0.3f, "0.3"},
        {0.001f, "0.001"},
        {0.0001f, "1e-04"},
        {1.5e-5f, "1.5e-05"},
        {1e10f, "1e+10"},
        {1e15f, "1e+15"},
        {16777216.0f, "16777216"},
        {123456792.0f, "123456792"},
        {9.999999e9f, "9999998976"},
        {3e38f, "3e+38"},
        {1e-45f, "1e-45"},
    };
    for (auto [value, text] : cases) EXPECT_EQ(brax::shortest_float_text(value), text) << text;
    // Every 65537th bit pattern, which walks through every exponent, both signs.
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 65537) {
        // The 64-bit counter can reach 2^32, where a 32-bit one would wrap round and loop forever.
        // Step k has the value k * 65537, which puts k in both halves of the pattern, so the 65536
        // steps visit each upper half (sign, exponent and top mantissa bits) exactly once.
        auto pattern = static_cast<std::uint32_t>(bits);
        float value;
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isfinite(value)) continue;
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        ASSERT_EQ(ec, std::errc{});
        // to_chars writes no terminating zero, so the text has to be taken from the pointer range.
        EXPECT_EQ(brax::shortest_float_text(value), std::string(buffer, end)) << pattern;
    }
}

TEST(Trace, WritesOneObjectALineWithTheTimeStamp) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    double t = 0.0;
    // The writer asks this function for the time at each event, so assigning t between the calls
    // below moves the clock.
    brax::TraceWriter trace(out, [&t] { return t; });
    trace.on_mode(13);
    t = 1.5;
    trace.on_text(28, 2, 15, "Time: \"0\"");
    // Stamps have six decimals, so this one is written as 2.000000.
    t = 2.0000004;
    trace.on_key("\0H"s);
    trace.on_scroll();
    trace.on_tone(349, 140);
    brax::GameState s;
    // Only the first slot is filled. The line still lists all ten, with the untouched ones as
    // [0,0], so its shape does not depend on how many are in use.
    s.obstacles[0] = {12.5f, 300.0f};
    trace.on_obstacles(s);
    s.ball_x = 15.0f;
    s.ball_y = 25.5f;
    s.enemy_x = 300.0f;
    s.enemy_y = 290.0f;
    s.time_left = 147.0f;
    trace.on_pass(3, s);
    trace.on_weapon(brax::Weapon::bomb, true);
    trace.on_end();
    // The same stream was just written to, and C requires repositioning before reading from it.
    // This also flushes what is still buffered.
    std::rewind(out);
    std::string text;
    // A line longer than the buffer arrives in pieces, which the loop joins again.
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    std::fclose(out);
    EXPECT_EQ(text,
              "{\"t\":0.000000,\"ev\":\"mode\",\"mode\":13}\n"
              "{\"t\":1.500000,\"ev\":\"text\",\"row\":28,\"col\":2,\"colour\":15,"
              "\"text\":\"Time: \\\"0\\\"\"}\n"
              "{\"t\":2.000000,\"ev\":\"key\",\"key\":\"Up\"}\n"
              "{\"t\":2.000000,\"ev\":\"scroll\"}\n"
              "{\"t\":2.000000,\"ev\":\"tone\",\"freq\":349,\"units\":140}\n"
              "{\"t\":2.000000,\"ev\":\"obstacles\",\"list\":[[12.5,300],[0,0],[0,0],[0,0],"
              "[0,0],[0,0],[0,0],[0,0],[0,0],[0,0]]}\n"
              "{\"t\":2.000000,\"ev\":\"pass\",\"n\":3,\"ball_x\":15,\"ball_y\":25.5,"
              "\"enemy_x\":300,\"enemy_y\":290,\"time_left\":147,\"game_over\":0}\n"
              "{\"t\":2.000000,\"ev\":\"weapon\",\"kind\":\"bomb\",\"hit\":true}\n"
              "{\"t\":2.000000,\"ev\":\"end\"}\n");
}

// ---- Output files, PNG and WAV ----

using OutputFiles = TempDir;

TEST_F(OutputFiles, AppearOnlyWhenPublished) {
    {
        // The steps are open, write, finish and publish, in that order. Until publish, the content
        // exists only under a temporary name in the target's directory.
        brax::OutputFile file(path("kept.txt"));
        file.open();
        std::fputs("whole", file.stream());
        EXPECT_EQ(entries().size(), 1u);  // the temporary file only
        EXPECT_FALSE(fs::exists(path("kept.txt")));
        file.finish();
        EXPECT_FALSE(fs::exists(path("kept.txt")));
        file.publish();
    }
    {
        // Finished but never published: leaving the scope must remove the temporary file, so a run
        // that ends early leaves nothing behind.
        brax::OutputFile file(path("dropped.txt"));
        file.open();
        std::fputs("half", file.stream());
        file.finish();
    }
    EXPECT_EQ(entries(), std::vector<std::string>{"kept.txt"});
    EXPECT_EQ(read_all(path("kept.txt")), "whole");
    // A missing directory, or a directory given as the target, is refused in the constructor,
    // before a run has done any work whose result could not be saved.
    EXPECT_THROW(brax::OutputFile(path("missing/dir/x.png")), brax::UsageError);
    EXPECT_THROW(brax::OutputFile(dir_.string()), brax::UsageError);
}

TEST_F(OutputFiles, ALinkIsReplacedItselfAndItsTargetKept) {
    // The unnamed stream closes at the end of this statement, so the old content is on disk before
    // the link is made.
    std::ofstream(path("target.txt")) << "old";
    fs::create_symlink(path("target.txt"), path("link.txt"));
    brax::OutputFile file(path("link.txt"));
    file.open();
    std::fputs("new", file.stream());
    file.finish();
    file.publish();
    // is_symlink examines the entry itself instead of following it, so this shows that publishing
    // put a regular file in the link's place.
    EXPECT_FALSE(fs::is_symlink(path("link.txt")));
    EXPECT_EQ(read_all(path("link.txt")), "new");
    EXPECT_EQ(read_all(path("target.txt")), "old");
}

TEST_F(OutputFiles, PngReadsBackPixelForPixel) {
    // Width and height are small, odd and different, so swapped dimensions or a wrong row length
    // would disturb the picture.
    brax::Image image{7, 3, {}};
    for (int i = 0; i < 21; ++i) {
        // The largest product, 20 * 0x0b0d11 = 0xdd0554, stays below 2^24, so the opaque alpha
        // byte is never touched and all 21 pixels differ.
        image.pixels.push_back(0xff000000u | static_cast<std::uint32_t>(i * 0x0b0d11));
    }
    {
        brax::OutputFile file(path("p.png"));
        file.open();
        brax::write_png(file.stream(), image);
        file.finish();
        file.publish();
    }
    brax::Image back = brax::read_png(path("p.png"));
    EXPECT_EQ(back.width, 7);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
}

// Reads four bytes, lowest first, whatever the machine's own byte order; at + 3 must lie within
// the string. The cast to unsigned char matters where char is signed: 0xff would otherwise widen
// to 0xffffffff and swamp the other bytes.
std::uint32_t le32(const std::string& s, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}

TEST_F(OutputFiles, WavHeaderCountsTheSamples) {
    {
        brax::OutputFile file(path("s.wav"));
        file.open();
        brax::WavWriter wav(file.stream(), 44100);
        const std::int16_t samples[] = {0, 1, -1, 32767, -32768};
        wav.append(samples, 5);
        // A second, larger append shows that the header counts the samples of all calls, not just
        // the last one.
        std::vector<std::int16_t> more(5000, 7);
        wav.append(more.data(), more.size());
        // The sample count is known only now, and the writer works on the file's stream, so it has
        // to finish before the file does.
        wav.finish();
        file.finish();
        file.publish();
    }
    std::string bytes = read_all(path("s.wav"));
    // 44 header bytes and two for each of the 5 + 5000 samples, 10054 in all. The length is
    // asserted first because the checks below read at fixed offsets.
    ASSERT_EQ(bytes.size(), 44u + 2 * 5005);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own eight leading bytes: 10054 - 8 = 10046.
    EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    // Two 16-bit fields are read as one 32-bit value: the low half is the field at byte 20, the
    // high half the one at byte 22. The bits per sample at byte 34 are taken the same way from the
    // value at 32.
    EXPECT_EQ(le32(bytes, 20) & 0xffff, 1u);  // PCM
    EXPECT_EQ(le32(bytes, 20) >> 16, 1u);     // mono
    EXPECT_EQ(le32(bytes, 24), 44100u);       // rate
    EXPECT_EQ(le32(bytes, 32) >> 16, 16u);    // bits
    EXPECT_EQ(bytes.substr(36, 4), "data");
    EXPECT_EQ(le32(bytes, 40), 2u * 5005);
    // The five samples of the first append, low byte first: 1 is 01 00, -1 is ff ff, 32767 is ff
    // 7f and -32768 is 00 80.
    EXPECT_EQ(bytes.substr(44, 10), "\0\0\1\0\xff\xff\xff\x7f\0\x80"s);
}

// ---- The headless run's outputs ----

using HeadlessOutputs = TempDir;

TEST_F(HeadlessOutputs, ScreenshotsShowThePictureAtTheirTime) {
    brax::Options options;
    options.headless = true;
    // One picture at a set time, one at the end of the run, and one at 50 s, which this run of
    // about two seconds never reaches.
    options.screenshots = {
        {1.0, path("one.png")}, {std::nullopt, path("end.png")}, {50.0, path("late.png")}};
    brax::RunOutputs outputs(options);
    brax::HeadlessHost host;
    brax::Machine m(host);
    for (auto [index, time] : outputs.timed_screenshots()) {
        // index is copied because the callback runs after the loop variable is gone, and it is
        // renamed because C++17 does not let a lambda capture a structured binding directly.
        // Callbacks must be registered before the clock passes their time.
        host.at_time(time, [&, index = index] { outputs.take_screenshot(index, m.screen); });
    }
    m.screen.set_mode(13);
    m.screen.fill_box(0, 0, 319, 199, 4);
    m.clock.pause_seconds(2);                 // the screenshot at 1 s sees red
    m.screen.set_palette_entry(4, 63 * 256);  // red becomes green without a redraw
    // Capturing starts just before commit, which reports the picture that never came due on the
    // error stream.
    testing::internal::CaptureStderr();
    outputs.commit(m.screen, host.now());
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_NE(warning.find("late.png not written"), std::string::npos) << warning;
    // The overdue picture must leave neither an empty file nor a temporary one.
    EXPECT_EQ(entries(), (std::vector<std::string>{"end.png", "one.png"}));

    brax::Image one = brax::read_png(path("one.png"));
    brax::Image end = brax::read_png(path("end.png"));
    // Mode 13 has 320 by 200 pixels, but the picture is written at 640 by 480. The size is
    // asserted because the checks below index up to the last pixel.
    ASSERT_EQ(one.width, 640);
    ASSERT_EQ(one.height, 480);
    EXPECT_EQ(one.pixels[0], 0xffaa0000u);
    EXPECT_EQ(one.pixels[640 * 480 - 1], 0xffaa0000u);
    // Index 320 * 240 = 76800 is the first pixel of row 120. Palette levels run from 0 to 63, so
    // the full green level becomes 0xff, and the stored pixels did not have to change for it.
    EXPECT_EQ(end.pixels[320 * 240], 0xff00ff00u);
}

TEST(HeadlessSound, SinkGetsEverySampleTheQueuePlayed) {
    brax::HeadlessHost::Options options;
    // The host keeps its own copy of the samples as well, which is what the sink's output is
    // compared with.
    options.record_audio = true;
    std::vector<std::int16_t> sunk;
    // The sink may be called many times with pieces of any length, so each one is appended in the
    // order it arrives.
    options.audio_sink = [&](const std::int16_t* s, std::size_t n) {
        sunk.insert(sunk.end(), s, s + n);
    };
    brax::HeadlessHost host(options);
    brax::Machine m(host);
    // MB at the head of a PLAY string asks for background music, so the notes are queued and the
    // pause that follows gives them time to sound.
    m.speaker.play_tune("MBT120O2CDE");
    m.clock.pause_seconds(3);
    EXPECT_EQ(sunk, host.audio());
    // 3 s of pause at 18.2 ticks a second, rendered at 44100 samples a second.
    EXPECT_EQ(sunk.size(), static_cast<std::size_t>(host.now() * 44100));
    // Matching lengths would also hold for pure silence; a peak above 1000 shows that the notes
    // were rendered.
    EXPECT_GT(*std::max_element(sunk.begin(), sunk.end()), 1000);
}

TEST(HeadlessQuit, ASignalEndsTheNextWait) {
    std::atomic<bool> quit{false};
    brax::HeadlessHost::Options options;
    // The host holds only the flag's address, so the flag is declared first and outlives it.
    options.quit = &quit;
    brax::HeadlessHost host(options);
    brax::Machine m(host);
    // With the flag still clear, a wait has to run to its end without throwing.
    m.clock.pause_seconds(1);
    quit = true;
    EXPECT_THROW(m.clock.pause_seconds(1), brax::QuitRequested);
    // The flag stays set, so the request is raised again here. Reading the keyboard must raise it
    // too, or a loop that only polls for keys would never end.
    EXPECT_THROW(m.keyboard.poll_key(), brax::QuitRequested);
}

}  // namespace
