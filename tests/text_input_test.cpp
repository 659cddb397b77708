// Text the window receives outside the font (emoji, other scripts, control codes, broken
// UTF-8): it reaches the typed line as a character that read_line refuses with its beep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_host.h"
#include "platform/sdl_keys.h"
#include "services/font.h"
#include "services/keyboard.h"
#include "services/machine.h"
#include "services/read_line.h"

namespace {

TEST(TextInput, KeysOfText) {
    struct Case {
        const char* utf8;
        std::vector<std::string> keys;
    };
    const Case cases[] = {
        {"\xc3\xa9", {"\xe9"}},          // é, in Latin-1
        {"\xf0\x9f\x98\x80", {"\x1a"}},  // an emoji
        {"\xe2\x82\xac", {"\x1a"}},      // the euro sign, outside Latin-1
        {"\x01", {"\x1a"}},              // a control code
        {"\xc2\x85", {"\x1a"}},          // a C1 control code
        {"\xff", {"\x1a"}},              // not UTF-8 at all
        {"\xe2\x82", {"\x1a"}},          // cut short
        {"a\xf0\x9f\x98\x80z", {"a", "\x1a", "z"}},
    };
    for (const Case& c : cases) EXPECT_EQ(brax::keys_of_text(c.utf8), c.keys) << c.utf8;
}

struct Tones : brax::Observer {
    int beeps = 0;
    void on_tone(int freq, int) override { beeps += freq == 800 ? 1 : 0; }
};

TEST(TextInput, ReadLineRefusesWhatTheFontCannotShow) {
    ASSERT_FALSE(brax::font::printable[0x1a]);
    brax::HeadlessHost host;
    Tones tones;
    brax::Machine m(host, &tones);
    m.screen.set_mode(12);
    m.screen.set_cursor(28, 40);
    double t = 0.1;
    for (const char* text : {"h", "\xc3\xa9", "\xf0\x9f\x98\x80", "\x01", "\xe2\x82\xac", "!"}) {
        for (std::string& key : brax::keys_of_text(text)) host.key_at(t += 0.1, std::move(key));
    }
    host.key_at(t + 0.1, brax::keys::enter);
    EXPECT_EQ(brax::read_line(m.screen, m.keyboard, m.clock, m.speaker, "Vareza:"), "h\xe9!");
    EXPECT_EQ(tones.beeps, 3);
    std::string row(m.screen.text_row(28).substr(39, 12));
    EXPECT_EQ(row, "Vareza:? h\xe9!");
}

}  // namespace
