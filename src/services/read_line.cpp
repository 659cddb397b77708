// read_line: the line editor with echo at the cursor, and the parse of the typed line.
#include "services/read_line.h"

#include <string>

#include "services/clock.h"
#include "services/font.h"
#include "services/keyboard.h"
#include "services/screen.h"
#include "services/speaker.h"

namespace brax {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool only_blanks(std::string_view text) {
    for (char c : text) {
        if (!is_blank(c)) return false;
    }
    return true;
}

// The line being typed and its echo on the screen. Cell i of the line lies `i` columns after
// the start, running on over the following rows; the start row moves up when the echo
// scrolls the text area. The screen's cursor always stands where the next character would
// be typed, so the echo lands where the player types. (A prompt on the bottom row, which
// never scrolls, is outside what this tracks; the game prompts on row 28.)
class LineEditor {
  public:
    enum class Outcome { taken, refused, ignored, done };

    // Typing starts over the old text, the cursor an underline. The display shows the text
    // cursor while a line is typed, and never once it is taken or the wait is ended by a quit.
    explicit LineEditor(Screen& screen)
        : screen_(screen), start_row_(screen.cursor_row()), start_col_(screen.cursor_col()) {
        screen_.set_cursor_shape(CursorShape::underline);
    }
    ~LineEditor() { screen_.set_cursor_shape(CursorShape::hidden); }
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    Outcome key(const std::string& key);
    const std::string& text() const { return text_; }

  private:
    struct Cell {
        int row, col;
    };
    Cell cell(std::size_t i) const;
    void print(std::size_t i);
    void place(std::size_t i);
    void redraw_from(std::size_t i, bool blank_freed_cell);
    Outcome type(char c);
    Outcome backspace();

    Screen& screen_;
    int start_row_, start_col_;
    std::string text_;
    std::size_t pos_ = 0;
    bool inserting_ = false;
};

LineEditor::Cell LineEditor::cell(std::size_t i) const {
    int cols = screen_.cols();
    int offset = start_col_ - 1 + static_cast<int>(i);
    return {start_row_ + offset / cols, offset % cols + 1};
}

// Prints character i, the cursor standing at its cell or just past the end of the row
// before; a line end that scrolled on the way moves the whole line up.
void LineEditor::print(std::size_t i) {
    int expected_row = cell(i).row;
    screen_.print_text(std::string_view(&text_[i], 1));
    if (screen_.cursor_row() < expected_row) start_row_ -= expected_row - screen_.cursor_row();
}

// Puts the cursor where character i is typed. The cell of column 1 of a continuation row is
// reached from past the end of the row above, as typing reaches it, so that typing there
// wraps and scrolls by the text rules.
void LineEditor::place(std::size_t i) {
    Cell c = cell(i);
    if (c.col == 1 && i > 0) {
        Cell before = cell(i - 1);
        screen_.set_cursor(before.row, before.col);
        screen_.print_text(std::string_view(&text_[i - 1], 1));
    } else if (c.col == 1 && start_col_ > screen_.cols()) {
        // The prompt filled its row: repeat its last character to stand past it again.
        std::string_view row = screen_.text_row(start_row_);
        char last = row.size() >= static_cast<std::size_t>(screen_.cols()) ? row.back() : ' ';
        screen_.set_cursor(start_row_, screen_.cols());
        screen_.print_text(std::string_view(&last, 1));
    } else {
        screen_.set_cursor(c.row, c.col);
    }
}

void LineEditor::redraw_from(std::size_t i, bool blank_freed_cell) {
    place(i);
    for (std::size_t j = i; j < text_.size(); ++j) print(j);
    if (blank_freed_cell) {
        Cell freed = cell(text_.size());
        screen_.set_cursor(freed.row, freed.col);
        screen_.print_text(" ");
    }
}

LineEditor::Outcome LineEditor::type(char c) {
    bool grows = inserting_ || pos_ == text_.size();
    if (grows && text_.size() >= kMaxInputLine) return Outcome::refused;
    if (inserting_ && pos_ < text_.size()) {
        text_.insert(pos_, 1, c);
        redraw_from(pos_, false);
        place(++pos_);
        return Outcome::taken;
    }
    // Over the old character or at the end: printing it leaves the cursor where it belongs.
    if (pos_ == text_.size()) {
        text_.push_back(c);
    } else {
        text_[pos_] = c;
    }
    print(pos_++);
    return Outcome::taken;
}

LineEditor::Outcome LineEditor::backspace() {
    if (pos_ == 0) return Outcome::ignored;
    text_.erase(--pos_, 1);
    redraw_from(pos_, true);
    place(pos_);
    return Outcome::taken;
}

// Editing keys act; a character the font can show is typed; any other character is refused.
// Keys without a character (arrows other than left and right, function keys) and Escape
// are ignored. Tab counts as a character and is refused, the font having no glyph for it.
LineEditor::Outcome LineEditor::key(const std::string& k) {
    if (k == keys::enter) {
        if (pos_ != text_.size()) place(text_.size());
        screen_.line_end();
        return Outcome::done;
    }
    if (k == keys::backspace) return backspace();
    if (k == keys::insert) {
        inserting_ = !inserting_;
        screen_.set_cursor_shape(inserting_ ? CursorShape::half_block : CursorShape::underline);
        return Outcome::taken;
    }
    if (k == keys::left || k == keys::right) {
        bool left = k == keys::left;
        if (left ? pos_ == 0 : pos_ == text_.size()) return Outcome::ignored;
        pos_ = left ? pos_ - 1 : pos_ + 1;
        place(pos_);
        return Outcome::taken;
    }
    if (k.size() != 1 || k == keys::escape) return Outcome::ignored;
    if (!font::printable[static_cast<unsigned char>(k[0])]) return Outcome::refused;
    return type(k[0]);
}

}  // namespace

std::optional<std::string> parse_input_line(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && is_blank(line[start])) ++start;
    std::string_view rest = line.substr(start);
    if (!rest.empty() && rest.front() == '"') {
        std::size_t close = rest.find('"', 1);
        if (close == std::string_view::npos) return std::string(rest.substr(1));
        if (!only_blanks(rest.substr(close + 1))) return std::nullopt;
        return std::string(rest.substr(1, close - 1));
    }
    std::size_t comma = rest.find(',');
    if (comma != std::string_view::npos) return std::nullopt;  // a comma always leaves more over
    std::size_t end = rest.find_last_not_of(' ');
    return std::string(end == std::string_view::npos ? std::string_view{}
                                                     : rest.substr(0, end + 1));
}

std::string read_line(Screen& screen, Keyboard& keyboard, Clock& clock, Speaker& speaker,
                      std::string_view prompt) {
    for (;;) {
        screen.print_text(std::string(prompt) + "? ");
        LineEditor editor(screen);
        LineEditor::Outcome outcome = LineEditor::Outcome::ignored;
        while (outcome != LineEditor::Outcome::done) {
            std::string k = keyboard.poll_key();
            if (k.empty()) {
                clock.wait_for_key();
                continue;
            }
            outcome = editor.key(k);
            if (outcome == LineEditor::Outcome::refused) speaker.beep();
        }
        if (std::optional<std::string> result = parse_input_line(editor.text())) return *result;
        screen.line_end();
        screen.print_line("Redo from start");
    }
}

}  // namespace brax
