// read_line: the result taken from a typed line, the editing keys, and the echo on the text grid.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/headless_host.h"
#include "services/font.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/read_line.h"

namespace {

using brax::parse_input_line;
namespace keys = brax::keys;

TEST(ParseInputLine, Results) {
    struct Case {
        std::string_view line;
        std::optional<std::string> result;  // nullopt: "Redo from start"
    };
    const Case cases[] = {
        {"hello", "hello"},
        {"   hello   ", "hello"},
        {"\t \thello", "hello"},
        {"hello world  ", "hello world"},
        {"Hello", "Hello"},
        {"", ""},
        {"     ", ""},
        {"hello\t", "hello\t"},  // only spaces are taken off the end
        {"a,b", std::nullopt},
        {"a,", std::nullopt},
        {",", std::nullopt},
        {"  ,a", std::nullopt},
        {"\"a, b\"", "a, b"},
        {"  \"  a, b  \"  ", "  a, b  "},
        {"\"a, b", "a, b"},  // no closing quote: to the end of the line
        {"\"\"", ""},
        {"\"a\" b", std::nullopt},
        {"\"a\",b", std::nullopt},
        {"\"a\"\t", "a"},
        {"a\"b\"", "a\"b\""},  // a quote after the start is an ordinary character
        {"a\"b,c\"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_input_line(c.line), c.result) << "[" << c.line << "]";
}

// The talk exchange's prompt, on the machine's own devices.
std::string read_vareza(brax::Machine& m) {
    return brax::read_line(m.screen, m.keyboard, m.clock, m.speaker, "Vareza:");
}

struct Log : brax::Observer {
    std::vector<std::string> keys;
    std::vector<std::pair<int, int>> tones;
    void on_key(std::string_view key) override { keys.emplace_back(key); }
    void on_tone(int freq, int units) override { tones.emplace_back(freq, units); }
};

// A machine in mode 12 with the cursor where the talk exchange prompts, row 28 column 40.
class ReadLine : public ::testing::Test {
  protected:
    ReadLine() {
        m.screen.set_mode(12);
        m.screen.set_cursor(28, 40);
    }
    // Scripts keys one after another, 0.1 s apart.
    void press(const std::vector<std::string>& sequence) {
        for (const std::string& k : sequence) {
            t_ += 0.1;
            host.key_at(t_, k);
        }
    }
    void type(std::string_view text) {
        for (char c : text) press({std::string(1, c)});
    }
    // Text of `row` from column `col` with trailing spaces dropped.
    std::string row_text(int row, int col = 1) const {
        std::string s(m.screen.text_row(row).substr(static_cast<std::size_t>(col - 1)));
        s.erase(s.find_last_not_of(' ') + 1);
        return s;
    }

    brax::HeadlessHost host;
    Log log;
    brax::Machine m{host, &log};
    double t_ = 0.0;
};

TEST_F(ReadLine, WordWithSpacesAround) {
    type("  ciutmi  \r");
    EXPECT_EQ(read_vareza(m), "ciutmi");
    EXPECT_EQ(row_text(28, 40), "Vareza:?   ciutmi");
    EXPECT_EQ(m.screen.cursor_row(), 29);
    EXPECT_EQ(m.screen.cursor_col(), 1);
    EXPECT_EQ(log.keys.size(), 11u);
    EXPECT_TRUE(log.tones.empty());
}

TEST_F(ReadLine, EmptyLine) {
    type("\r");
    EXPECT_EQ(read_vareza(m), "");
    EXPECT_EQ(row_text(28, 40), "Vareza:?");
    EXPECT_EQ(m.screen.cursor_row(), 29);
}

TEST_F(ReadLine, WaitsForKeysWithoutSpinning) {
    host.key_at(30.0, "a");
    host.key_at(30.0, keys::enter);
    EXPECT_EQ(read_vareza(m), "a");
    EXPECT_NEAR(host.now(), 30.0, 0.01);
}

TEST_F(ReadLine, CommaAsksAgain) {
    type("a,b\r");
    type("ok\r");
    EXPECT_EQ(read_vareza(m), "ok");
    // Each line end on row 29 moved the text area up: the refused line now stands on row 25.
    EXPECT_EQ(row_text(25, 40), "Vareza:? a,b");
    EXPECT_EQ(row_text(26), "");
    EXPECT_EQ(row_text(27), "Redo from start");
    EXPECT_EQ(row_text(28), "Vareza:? ok");
    EXPECT_EQ(row_text(29), "");
    EXPECT_EQ(m.screen.cursor_row(), 29);
    EXPECT_EQ(m.screen.cursor_col(), 1);
}

TEST_F(ReadLine, QuotedTextKeepsItsCommas) {
    type(" \"Eat, RPG!\" \r");
    EXPECT_EQ(read_vareza(m), "Eat, RPG!");
    EXPECT_EQ(row_text(27), "");
}

TEST_F(ReadLine, TextAfterTheClosingQuoteAsksAgain) {
    type("\"a\" b\r");
    type("\"a\"\r");
    EXPECT_EQ(read_vareza(m), "a");
    EXPECT_EQ(row_text(27), "Redo from start");
    EXPECT_EQ(row_text(28), "Vareza:? \"a\"");
}

TEST_F(ReadLine, EditingKeys) {
    struct Case {
        std::vector<std::string> keys;
        std::string result;
        std::string echo;  // of row 28 from column 49, the first typed column
    };
    const std::string ins = keys::insert, left = keys::left, right = keys::right,
                      bs = keys::backspace, enter = keys::enter;
    const Case cases[] = {
        {{"a", "b", "c", left, left, "X", enter}, "aXc", "aXc"},
        {{"a", "b", "c", left, left, "X", "Y", "Z", enter}, "aXYZ", "aXYZ"},
        {{"a", "b", "c", left, left, ins, "X", "Y", enter}, "aXYbc", "aXYbc"},
        {{"a", "b", "c", left, left, ins, "X", ins, "Y", enter}, "aXYc", "aXYc"},
        {{"a", "b", "c", bs, enter}, "ab", "ab"},
        {{"a", "b", "c", left, bs, enter}, "ac", "ac"},
        {{"a", "b", "c", left, left, left, bs, "Z", enter}, "Zbc", "Zbc"},
        {{"a", "b", left, left, left, right, right, right, right, "c", enter}, "abc", "abc"},
        {{"a", keys::escape, keys::up, keys::function_key(1), keys::del, "b", enter}, "ab", "ab"},
        {{"a", "b", "c", left, left, bs, bs, "d", enter}, "dc", "dc"},
        // Enter in the middle of the line takes all of it.
        {{"a", "b", "c", left, left, enter}, "abc", "abc"},
    };
    for (const Case& c : cases) {
        brax::HeadlessHost h;
        brax::Machine mm(h);
        mm.screen.set_mode(12);
        mm.screen.set_cursor(28, 40);
        double t = 0.0;
        for (const std::string& k : c.keys) h.key_at(t += 0.1, k);
        EXPECT_EQ(read_vareza(mm), c.result);
        std::string row(mm.screen.text_row(28).substr(48));
        row.erase(row.find_last_not_of(' ') + 1);
        EXPECT_EQ(row, c.echo) << c.result;
        EXPECT_EQ(h.pending_keys(), 0u);
    }
}

TEST_F(ReadLine, EchoFollowsTheEditPosition) {
    // After Left the cursor stands on the character to be overwritten.
    type("abc");
    press({keys::left});
    host.at_time(t_ + 0.05, [&] {
        EXPECT_EQ(m.screen.cursor_row(), 28);
        EXPECT_EQ(m.screen.cursor_col(), 51);
    });
    press({keys::backspace});
    host.at_time(t_ + 0.05, [&] {
        EXPECT_EQ(row_text(28, 49), "ac");
        EXPECT_EQ(m.screen.cursor_col(), 50);
    });
    press({keys::enter});
    EXPECT_EQ(read_vareza(m), "ac");
}

TEST_F(ReadLine, TheCharacterAfterTheLimitBeeps) {
    std::string full(brax::kMaxInputLine, 'x');
    type(full);
    type("y");
    press({keys::left, keys::insert, "z"});  // inserting into a full line is refused too
    press({keys::insert, "w"});              // overwriting is not
    press({keys::enter});
    std::string expected = full;
    expected.back() = 'w';
    EXPECT_EQ(read_vareza(m), expected);
    ASSERT_EQ(log.tones.size(), 2u);
    EXPECT_EQ(log.tones[0].first, 800);
    EXPECT_NEAR(log.tones[0].second / 388.4, 0.25, 0.01);
}

TEST_F(ReadLine, UnprintableCharactersBeep) {
    ASSERT_FALSE(brax::font::printable[1]);
    ASSERT_FALSE(brax::font::printable[0x7F]);
    ASSERT_TRUE(brax::font::printable[static_cast<unsigned char>('a')]);
    press({"a", "\x01", "\x7f", "b", keys::enter});
    EXPECT_EQ(read_vareza(m), "ab");
    EXPECT_EQ(log.tones.size(), 2u);
    EXPECT_EQ(row_text(28, 40), "Vareza:? ab");
}

TEST_F(ReadLine, EchoWrapsAndScrolls) {
    // 32 characters fill row 28 from column 49; the 33rd starts row 29.
    std::string line;
    for (int i = 0; i < 33; ++i) line.push_back(static_cast<char>('A' + i % 26));
    type(line);
    host.at_time(t_ + 0.05, [&] {
        EXPECT_EQ(row_text(28, 49), line.substr(0, 32));
        EXPECT_EQ(row_text(29), line.substr(32));
        EXPECT_EQ(m.screen.cursor_row(), 29);
        EXPECT_EQ(m.screen.cursor_col(), 2);
    });
    // 80 more: row 29 fills, and the character after it scrolls the area up.
    std::string more;
    for (int i = 0; i < 80; ++i) more.push_back(static_cast<char>('a' + i % 26));
    type(more);
    host.at_time(t_ + 0.05, [&] {
        EXPECT_EQ(row_text(27, 49), line.substr(0, 32));
        EXPECT_EQ(row_text(28), line.substr(32) + more.substr(0, 79));
        EXPECT_EQ(row_text(29), more.substr(79));
    });
    // Back over the row boundary to the first typed character, now two rows up, and
    // overwrite it; then Backspace at the end blanks the last cell.
    for (std::size_t i = 0; i < line.size() + more.size(); ++i) press({keys::left});
    press({"#", keys::right, keys::right});
    for (std::size_t i = 0; i < line.size() + more.size(); ++i) press({keys::right});
    press({keys::backspace});
    host.at_time(t_ + 0.05, [&] {
        EXPECT_EQ(row_text(27, 49), "#" + line.substr(1, 31));
        EXPECT_EQ(row_text(29), "");
        EXPECT_EQ(m.screen.cursor_row(), 28);
        EXPECT_EQ(m.screen.cursor_col(), 81);
    });
    press({keys::enter});
    std::string expected = "#" + line.substr(1) + more.substr(0, 79);
    EXPECT_EQ(read_vareza(m), expected);
    // The line end after Enter from past the end of row 28 goes to row 29 without a scroll.
    EXPECT_EQ(m.screen.cursor_row(), 29);
    EXPECT_EQ(row_text(27, 40), "Vareza:? " + expected.substr(0, 32));
}

TEST_F(ReadLine, InsertPushesTextOntoTheNextRow) {
    std::string line(32, 'a');
    type(line);  // row 28 is full to column 80
    for (int i = 0; i < 5; ++i) press({keys::left});
    press({keys::insert, "B", "C"});
    press({keys::enter});
    EXPECT_EQ(read_vareza(m), std::string(27, 'a') + "BC" + std::string(5, 'a'));
    // The two pushed-on characters ran onto row 29, whose line end then scrolled.
    EXPECT_EQ(row_text(27, 49), std::string(27, 'a') + "BC" + "aaa");
    EXPECT_EQ(row_text(28), "aa");
    EXPECT_EQ(m.screen.cursor_row(), 29);
}

TEST_F(ReadLine, PromptThatFillsItsRow) {
    // "Vareza:? " from column 72 ends exactly at column 80: typing starts on the next row.
    m.screen.set_cursor(28, 72);
    press({"a", "b", keys::left, keys::left, "X", keys::enter});
    EXPECT_EQ(read_vareza(m), "Xb");
    EXPECT_EQ(row_text(27, 72), "Vareza:?");
    EXPECT_EQ(row_text(28), "Xb");
    EXPECT_EQ(m.screen.cursor_row(), 29);

    // Typed and rubbed out again: Enter goes on from past the prompt, without a scroll.
    m.screen.set_cursor(20, 72);
    press({"a", keys::backspace, keys::enter});
    EXPECT_EQ(read_vareza(m), "");
    EXPECT_EQ(row_text(20, 72), "Vareza:?");
    EXPECT_EQ(row_text(21), "");
    EXPECT_EQ(m.screen.cursor_row(), 21);
    EXPECT_EQ(m.screen.cursor_col(), 1);
}

// Random editing against a plain model of the line: the result and the echo on the screen
// must both match it. Lines stay short enough that the echo never scrolls from row 5.
TEST(ReadLineModel, RandomEditingMatchesTheModel) {
    std::mt19937 rng(2024);
    const std::vector<std::string> edits = {keys::left, keys::right, keys::backspace, keys::insert};
    int refused = 0;
    for (int round = 0; round < 150; ++round) {
        brax::HeadlessHost host;
        brax::Machine m(host);
        m.screen.set_mode(12);
        m.screen.set_cursor(5, 62);  // typing starts at column 71
        std::string model;
        std::size_t pos = 0;
        bool inserting = false;
        double t = 0.0;
        int count = static_cast<int>(rng() % 60) + 1;
        for (int n = 0; n < count; ++n) {
            std::string k;
            if (rng() % 3 == 0) {
                k = edits[rng() % edits.size()];
            } else {
                const std::string_view chars = "abcdefghijklmnopq  ,\"";
                k = std::string(1, chars[rng() % chars.size()]);
            }
            if (k == keys::left) {
                if (pos > 0) --pos;
            } else if (k == keys::right) {
                if (pos < model.size()) ++pos;
            } else if (k == keys::backspace) {
                if (pos > 0) model.erase(--pos, 1);
            } else if (k == keys::insert) {
                inserting = !inserting;
            } else if (inserting || pos == model.size()) {
                if (model.size() >= 100) continue;
                model.insert(pos++, k);
            } else {
                model[pos++] = k[0];
            }
            host.key_at(t += 0.01, k);
        }
        host.at_time(t + 0.005, [&] {
            std::string echo(m.screen.text_row(5).substr(70));
            echo += m.screen.text_row(6);
            echo += m.screen.text_row(7);
            std::string expected = model + std::string(echo.size() - model.size(), ' ');
            ASSERT_EQ(echo, expected) << round;
            // Column 1 of a following row is reached from past the end of the row above.
            int offset = 70 + static_cast<int>(pos);
            bool past_end = offset % 80 == 0;
            EXPECT_EQ(m.screen.cursor_row(), 5 + offset / 80 - (past_end ? 1 : 0)) << round;
            EXPECT_EQ(m.screen.cursor_col(), past_end ? 81 : 1 + offset % 80) << round;
        });
        host.key_at(t += 0.01, keys::enter);
        // A refused line is asked for again; the second answer is a plain word.
        host.type_at(t += 0.01, "ok\r");
        ASSERT_EQ(read_vareza(m), parse_input_line(model).value_or("ok")) << round;
        if (!parse_input_line(model)) ++refused;
    }
    EXPECT_GT(refused, 10);  // both paths were taken
    EXPECT_LT(refused, 140);
}

TEST_F(ReadLine, RefusedKeysNeverStallTheEditor) {
    // 100 unprintable keys in a tenth of a second: the beeps fill the queue, the rest are
    // dropped, and the editor keeps up so the typed line arrives whole.
    double t = 0.0;
    for (int i = 0; i < 100; ++i) host.key_at(t += 0.001, "\x01");
    host.type_at(t += 0.001, "yes\r");
    EXPECT_EQ(read_vareza(m), "yes");
    EXPECT_EQ(m.keyboard.dropped(), 0u);
    EXPECT_EQ(log.tones.size(), brax::NoteQueue::kCapacity);
    EXPECT_LT(host.now(), 0.2);
}

}  // namespace
