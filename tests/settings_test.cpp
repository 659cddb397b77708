// The settings file: its lines read, its bad lines warned of with the key left at its
// default, what it writes read back, where it lives, and how it is read and saved.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings.h"
#include "platform/usage_error.h"

namespace {

namespace fs = std::filesystem;
using brax::PlayerSettings;

// Default-constructed, this is the baseline for each key a file leaves unset or sets badly. The
// cases below pin it down as scale auto (0), fullscreen, vsync and mute off, and volume 25.
const PlayerSettings kDefaults;

// The values go into PlayerSettings by position, so the parameters must stay in the order its
// members are declared in. The three bools in the middle would swap without a compile error. A
// scale of 0 stands for auto.
PlayerSettings with(int scale, bool fullscreen, bool vsync, bool mute, int volume) {
    return {scale, fullscreen, vsync, mute, volume};
}

TEST(SettingsFile, ReadsGoodLines) {
    struct Case {
        const char* text;
        PlayerSettings want;
    };
    // Together these fix what the parser takes without complaint: yes, on, true and 1 in differing
    // case, their opposites, and numbers with leading zeros, so 007 is 7. A key missing from the
    // text stays at its default, as volume does at 25 in the auto line.
    const Case cases[] = {
        {"", kDefaults},
        {"# only a comment\n\n   \n", kDefaults},
        {"scale = 3\nfullscreen = yes\nvsync = yes\nmute = yes\nvolume = 80\n",
         with(3, true, true, true, 80)},
        // Blanks around key and value, none at all, tabs, a comment after the value, a
        // Windows line end, no line end at the end of the file.
        {"  scale=2\t\nvolume\t=\t0   # silent\r\nmute = on", with(2, false, false, true, 0)},
        {"scale = auto\nfullscreen = TRUE\nvsync = On\nmute = 1\n", with(0, true, true, true, 25)},
        {"fullscreen = no\nvsync = false\nmute = off\nvolume = 100\n",
         with(0, false, false, false, 100)},
        {"scale = 16\nvolume = 007\n", with(16, false, false, false, 7)},
        // An editor's byte-order mark before the first key.
        {"\xef\xbb\xbfscale = 4\n", with(4, false, false, false, 25)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        brax::ParsedSettings parsed = brax::parse_settings(c.text);
        // The message after << is evaluated only when the expectation fails, so problems[0] is not
        // touched while the list is empty.
        EXPECT_TRUE(parsed.problems.empty()) << parsed.problems[0].message;
        EXPECT_EQ(parsed.settings, c.want);
    }
}

// Each bad line is one problem naming its line and key; that key keeps its default and every
// other key keeps what the file gives it.
TEST(SettingsFile, BadLinesLeaveTheirKeyAtItsDefault) {
    // Lines 1 to 5 set every key but the bad line's own (unless it sets that key again);
    // the bad line is line 6.
    const std::pair<std::string, std::string> good[] = {
        {"scale", "2"}, {"fullscreen", "yes"}, {"vsync", "yes"}, {"mute", "yes"}, {"volume", "60"}};
    // What the five good lines add up to. Each wanted result below is this value with the bad
    // line's key put back to its default, or this value unchanged when the line names no known
    // key.
    const PlayerSettings file = with(2, true, true, true, 60);
    struct Case {
        const char* line;
        bool again;  // the key is on its own line above too
        // A fragment is enough, since the message is searched for it. The first case of a kind
        // tends to spell out the wording, and later ones give just the start.
        const char* message;
        PlayerSettings want;
    };
    const Case cases[] = {
        {"volume = loud", false,
         "volume wants a whole number from 0 to 100, not \"loud\"; volume is 25",
         with(2, true, true, true, 25)},
        {"volume = 101", false, "volume wants", with(2, true, true, true, 25)},
        {"volume = -5", false, "volume wants", with(2, true, true, true, 25)},
        {"volume = 50%", false, "volume wants", with(2, true, true, true, 25)},
        {"volume =", false, "volume wants a whole number from 0 to 100, not \"\"",
         with(2, true, true, true, 25)},
        {"scale = 0", false,
         "scale wants auto or a whole number from 1 to 16, not \"0\"; scale is auto",
         with(0, true, true, true, 60)},
        {"scale = 17", false, "scale wants", with(0, true, true, true, 60)},
        {"scale = 2.5", false, "scale wants", with(0, true, true, true, 60)},
        {"fullscreen = maybe", false, "fullscreen wants yes or no, not \"maybe\"; fullscreen is no",
         with(2, false, true, true, 60)},
        {"vsync = yess", false, "vsync wants yes or no", with(2, true, false, true, 60)},
        {"mute = yes please", false, "mute wants yes or no, not \"yes please\"",
         with(2, true, true, false, 60)},
        // Set twice: which one was meant is not for the program to guess.
        {"volume = 60", true, "volume is set again (first on line 5); volume is 25",
         with(2, true, true, true, 25)},
        {"scale = 2", true, "scale is set again (first on line 1)", with(0, true, true, true, 60)},
        {"mute=no", true, "mute is set again (first on line 4)", with(2, true, true, false, 60)},
        // Lines that name no key leave every key as the file gives it.
        {"colour = red", false, "unknown key \"colour\"; the line is left out", file},
        {"Volume = 10", false, "unknown key \"Volume\"", file},
        {"full screen = yes", false, "unknown key \"full screen\"", file},
        {"= 3", false, "no key before \"=\"", file},
        {"loud", false, "\"loud\" is not a \"key = value\" line", file},
        {"[brax3d]", false, "\"[brax3d]\" is not a \"key = value\" line", file},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text;
        for (const auto& [key, value] : good) {
            // The line sets this key only if a blank or "=" follows the name directly: "mute=no"
            // leaves "=no", with the match at 0. "Volume = 10" and "full screen = yes" match no
            // key, so all five good lines stay in.
            bool own = std::string_view(c.line).starts_with(key) &&
                       std::string_view(c.line).substr(key.size()).find_first_of(" =") == 0;
            text += own && !c.again ? "# " + key + " below\n" : key + " = " + value + "\n";
        }
        // The comment after the bad line keeps it from being the last in the text, and must not
        // add a second problem.
        brax::ParsedSettings parsed = brax::parse_settings(text + c.line + "\n# after\n");
        ASSERT_EQ(parsed.problems.size(), 1u);
        EXPECT_EQ(parsed.problems[0].line, 6);
        EXPECT_NE(parsed.problems[0].message.find(c.message), std::string::npos)
            << parsed.problems[0].message;
        EXPECT_EQ(parsed.settings, c.want);
    }
}

TEST(SettingsFile, AKeySetBadlyAndThenWellKeepsItsDefault) {
    brax::ParsedSettings parsed = brax::parse_settings("volume = loud\nvolume = 40\nmute = yes\n");
    ASSERT_EQ(parsed.problems.size(), 2u);
    EXPECT_EQ(parsed.problems[0].line, 1);
    EXPECT_EQ(parsed.problems[1].line, 2);
    EXPECT_EQ(parsed.settings, with(0, false, false, true, 25));
}

// What --print-config shows and --save-config writes reads back to the same settings.
TEST(SettingsFile, WrittenTextReadsBackTheSame) {
    // The values sit at the ends of the ranges, scale 1 and 16 and volume 0 and 100, with scale
    // auto covered by the defaults.
    const PlayerSettings cases[] = {
        kDefaults,
        with(1, true, false, true, 0),
        with(16, false, true, false, 100),
        with(5, true, true, true, 99),
    };
    for (const PlayerSettings& s : cases) {
        std::string text = brax::settings_text(s);
        brax::ParsedSettings parsed = brax::parse_settings(text);
        EXPECT_TRUE(parsed.problems.empty()) << text;
        EXPECT_EQ(parsed.settings, s) << text;
    }
    // Every key says its default, and every line is a comment, a blank or a setting.
    std::string text = brax::settings_text(with(3, true, false, false, 40));
    // Each fragment spans a line break, so the default has to stand directly above its setting.
    // Scale, fullscreen and volume differ from their defaults here, which shows that the comment
    // gives the default and not the current value.
    for (const char* line : {"# Default: auto\nscale = 3\n", "# Default: no\nfullscreen = yes\n",
                             "# Default: no\nvsync = no\n", "# Default: no\nmute = no\n",
                             "# Default: 25\nvolume = 40\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line;
    }
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.empty() || line[0] == '#' || line.find(" = ") != std::string::npos)
            << line;
        EXPECT_LE(line.size(), 88u) << line;
    }
}

TEST(SettingsFile, LivesInTheXdgPlace) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* want;  // nullptr: no place
    };
    const Case cases[] = {
        {"/x/conf", "/home/p", "/x/conf/brax3d/brax3d.conf"},
        {nullptr, "/home/p", "/home/p/.config/brax3d/brax3d.conf"},
        {"", "/home/p", "/home/p/.config/brax3d/brax3d.conf"},
        // A relative XDG_CONFIG_HOME counts as not set.
        {"conf", "/home/p", "/home/p/.config/brax3d/brax3d.conf"},
        {"/x/conf", nullptr, "/x/conf/brax3d/brax3d.conf"},
        {nullptr, "", nullptr},
        {nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // Both values are passed in as arguments, so the test leaves the process's own environment
        // alone. An empty home counts as none, just like nullptr.
        std::optional<std::string> path = brax::settings_path_from(c.xdg, c.home);
        if (c.want) {
            EXPECT_EQ(path, std::optional<std::string>(c.want));
        } else {
            EXPECT_FALSE(path.has_value()) << *path;
        }
    }
}

// A fresh directory per test, removed afterwards.
class SettingsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "brax_settings_XXXXXX").string();
        // mkdtemp overwrites the six X's in the string it is given, so it needs a writable buffer,
        // and name holds the real path only after the call.
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override {
        // The owner's rights are added back first, because remove_all cannot empty a directory it
        // may not write to or search. The other mode bits stay as they are.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before the next call looks at it. Parent directories are not
        // created, and an existing file is overwritten.
        std::ofstream(path(name), std::ios::binary) << text;
    }
    std::string read(const std::string& name) const {
        // A file that cannot be opened reads as an empty string, not as an error. Binary mode on
        // both sides keeps the bytes comparable with settings_text.
        std::ifstream in(path(name), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Every name in the directory tree, hidden ones included.
    std::vector<std::string> tree() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            names.push_back(fs::relative(e.path(), dir_).string());
        }
        // Directory iteration has no set order, so the names are sorted to compare with a fixed
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    brax::SettingsRead read_settings(const std::string& name, bool missing_is_news) {
        return brax::read_settings(path(name), missing_is_news, quit_);
    }

    fs::path dir_;
    // Handed to each read and left false throughout these tests.
    std::atomic<bool> quit_{false};
};

TEST_F(SettingsFiles, WarningsNameTheFileAndLine) {
    write("a.conf", "scale = 2\nvolume = loud\nmute = yes\n");
    brax::SettingsRead r = read_settings("a.conf", true);
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_EQ(r.warnings[0], path("a.conf") +
                                 ":2: volume wants a whole number from 0 to 100, not \"loud\"; "
                                 "volume is 25, its default");
    EXPECT_EQ(r.settings, with(2, false, false, true, 25));
}

// Nothing about the file stops the game: a warning, and the defaults.
TEST_F(SettingsFiles, AFileThatCannotBeReadIsAWarning) {
    fs::create_directory(path("dir.conf"));
    // The text is 14 bytes over the limit and otherwise valid, so size is the only ground for
    // refusing it. Had any of it been used, volume would be 5 instead of 25.
    write("big.conf", "# " + std::string(brax::kMaxSettingsBytes, 'x') + "\nvolume = 5\n");
    struct Case {
        const char* name;
        bool missing_is_news;
        const char* warning;  // nullptr: none
    };
    const Case cases[] = {
        {"missing.conf", false, nullptr},
        {"missing.conf", true, "cannot read settings file "},
        {"dir.conf", true, "Is a directory; using the defaults"},
        {"big.conf", true, "is larger than 64 KiB; using the defaults"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        brax::SettingsRead r = read_settings(c.name, c.missing_is_news);
        EXPECT_EQ(r.settings, kDefaults);
        if (!c.warning) {
            EXPECT_TRUE(r.warnings.empty()) << r.warnings[0];
            continue;
        }
        ASSERT_EQ(r.warnings.size(), 1u);
        EXPECT_NE(r.warnings[0].find(c.warning), std::string::npos) << r.warnings[0];
        EXPECT_NE(r.warnings[0].find(path(c.name)), std::string::npos) << r.warnings[0];
    }
}

TEST_F(SettingsFiles, AFileOfGarbageGivesAFewWarningsAndACount) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "nonsense\n";
    write("junk.conf", text + "volume = 30\n");
    brax::SettingsRead r = read_settings("junk.conf", true);
    // One warning for each of the first bad lines up to the limit, then one that counts the rest:
    // of 500 bad lines, 10 are shown and 490 counted, 11 warnings in all.
    ASSERT_EQ(r.warnings.size(), brax::kMaxSettingsWarnings + 1);
    EXPECT_NE(r.warnings[0].find(":1: "), std::string::npos) << r.warnings[0];
    EXPECT_EQ(r.warnings.back(), path("junk.conf") + ": 490 more bad lines");
    EXPECT_EQ(r.settings.volume, 30);
}

TEST_F(SettingsFiles, SavedFileReadsBackWithNothingLeftBeside) {
    const PlayerSettings s = with(2, true, false, true, 70);
    brax::save_settings(path("x/brax3d/brax3d.conf"), s, true);
    EXPECT_EQ(read("x/brax3d/brax3d.conf"), brax::settings_text(s));
    // The full listing is compared, so a temporary file left beside the saved one would fail the
    // test.
    EXPECT_EQ(tree(), (std::vector<std::string>{"x", "x/brax3d", "x/brax3d/brax3d.conf"}));
    // The directories made on the way are the user's alone.
    for (const char* dir : {"x", "x/brax3d"}) {
        struct stat st {};
        ASSERT_EQ(stat(path(dir).c_str(), &st), 0);
        // The mask drops the file type bits from st_mode and leaves the permissions.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
    }
    brax::SettingsRead r = read_settings("x/brax3d/brax3d.conf", true);
    EXPECT_TRUE(r.warnings.empty());
    EXPECT_EQ(r.settings, s);
}

TEST_F(SettingsFiles, SavingReplacesTheFileKeepingItsMode) {
    write("a.conf", "volume = 10\n# a note of mine\n");
    // The mode is set explicitly so that the expected 0600 does not depend on the umask the tests
    // run under.
    ASSERT_EQ(chmod(path("a.conf").c_str(), 0600), 0);
    struct stat before {};
    ASSERT_EQ(stat(path("a.conf").c_str(), &before), 0);
    brax::save_settings(path("a.conf"), with(0, false, false, false, 90), false);
    struct stat after {};
    ASSERT_EQ(stat(path("a.conf").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 0777, 0600u);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file renamed into place, not rewritten
    // The text is exactly what settings_text gives, so the player's own comment in the old file
    // does not survive a save.
    EXPECT_EQ(read("a.conf"), brax::settings_text(with(0, false, false, false, 90)));
    EXPECT_EQ(tree(), std::vector<std::string>{"a.conf"});
}

TEST_F(SettingsFiles, SavingWhereNoFileCanBeIsRefused) {
    fs::create_directory(path("d.conf"));
    write("file", "x");
    struct Case {
        const char* name;
        bool make_directories;
        const char* message;
    };
    // Three ways to fail: the parent is missing and may not be made, the target itself is a
    // directory, and a plain file stands where a directory would have to be made.
    const Case cases[] = {
        {"missing/brax3d.conf", false, "No such file or directory"},
        {"d.conf", false, ": a directory"},
        {"file/brax3d/brax3d.conf", true, "cannot make "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            brax::save_settings(path(c.name), kDefaults, c.make_directories);
            // Reached only when save_settings returns normally. An exception of a type not derived
            // from UsageError passes the handler and fails the test through the framework.
            ADD_FAILURE() << "saved";
        } catch (const brax::UsageError& e) {
            std::string message = e.what();
            EXPECT_NE(message.find("cannot write " + path(c.name)), std::string::npos) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
    // A refused save leaves no trace: no "missing" directory, no temporary file, just the two
    // entries made at the start.
    EXPECT_EQ(tree(), (std::vector<std::string>{"d.conf", "file"}));
}

}  // namespace
