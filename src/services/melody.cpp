// The melody language: notes, rests, octave, tempo, length and articulation, read into tone
// entries.
#include "services/melody.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace brax {
namespace {

// Octave 6, C to B, in whole hertz; lower octaves halve these.
constexpr std::array<int, 12> kOctave6 = {4186, 4435, 4699, 4978, 5274, 5588,
                                          5920, 6272, 6645, 7040, 7459, 7902};

// Semitones of the note letters A to G above C.
constexpr std::array<int, 7> kLetterSemitone = {9, 11, 0, 2, 4, 5, 7};

constexpr int kMinTempo = 32, kMaxTempo = 255;
constexpr int kMinOctave = 0, kMaxOctave = 6;
constexpr int kMinLength = 1, kMaxLength = 64;
constexpr int kMaxNoteNumber = 84;
// Dots beyond this add nothing audible and would only risk overflow.
constexpr int kMaxDots = 8;

// Reads the string left to right; spaces and tabs are skipped wherever they stand.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool done() {
        skip_blanks();
        return pos_ >= text_.size();
    }
    char next() {
        skip_blanks();
        return pos_ < text_.size() ? upper(text_[pos_++]) : '\0';
    }
    char peek() {
        skip_blanks();
        return pos_ < text_.size() ? upper(text_[pos_]) : '\0';
    }
    // A run of digits, saturating so a long one cannot overflow; empty when none stands here.
    std::optional<int> number() {
        if (!std::isdigit(static_cast<unsigned char>(peek()))) return std::nullopt;
        long value = 0;
        while (pos_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_]))) {
            value = std::min(value * 10 + (text_[pos_] - '0'), 1'000'000L);
            ++pos_;
        }
        return static_cast<int>(value);
    }
    int dots() {
        int n = 0;
        while (peek() == '.') {
            ++pos_;
            ++n;
        }
        return std::min(n, kMaxDots);
    }

  private:
    static char upper(char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    void skip_blanks() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// Units of a note of length `length` at `tempo`, each dot adding half again.
int note_units(int tempo, int length, int dots) {
    long numerator = 96000L, denominator = static_cast<long>(tempo) * length;
    for (int i = 0; i < dots; ++i) {
        numerator *= 3;
        denominator *= 2;
    }
    return static_cast<int>(numerator / denominator);
}

// One note: its sounding part and, unless legato, a silent rest of the articulation.
void add_note(std::vector<ToneEntry>& out, int frequency, int units, Articulation articulation) {
    if (units <= 0) return;
    int sounding = units, silent = 0;
    if (articulation == Articulation::normal) {
        sounding = units * 7 / 8;
        silent = units / 8;
    } else if (articulation == Articulation::staccato) {
        sounding = units * 3 / 4;
        silent = units / 4;
    }
    out.push_back({frequency, std::max(sounding, 1)});
    if (silent > 0) out.push_back({0, silent});
}

void add_rest(std::vector<ToneEntry>& out, int units) {
    if (units > 0) out.push_back({0, units});
}

void read_mode(Reader& in, MelodyState& state) {
    switch (in.peek()) {
        case 'B':
            state.mode = SoundMode::background;
            break;
        case 'F':
            state.mode = SoundMode::foreground;
            break;
        case 'N':
            state.articulation = Articulation::normal;
            break;
        case 'L':
            state.articulation = Articulation::legato;
            break;
        case 'S':
            state.articulation = Articulation::staccato;
            break;
        default:
            return;  // an M on its own changes nothing
    }
    in.next();
}

// A letter note: sharps and flats, its own length and dots may follow.
void read_letter(Reader& in, char letter, MelodyState& state, std::vector<ToneEntry>& out) {
    int semitone = kLetterSemitone[static_cast<std::size_t>(letter - 'A')];
    char accidental = in.peek();
    if (accidental == '#' || accidental == '+') {
        ++semitone;
        in.next();
    } else if (accidental == '-') {
        --semitone;
        in.next();
    }
    int length = std::clamp(in.number().value_or(state.length), kMinLength, kMaxLength);
    int units = note_units(state.tempo, length, in.dots());
    add_note(out, note_frequency(state.octave, semitone), units, state.articulation);
}

// N n: note number n (1 = C of octave 0), 0 a rest, at the current length.
void read_note_number(Reader& in, MelodyState& state, std::vector<ToneEntry>& out) {
    std::optional<int> n = in.number();
    if (!n || *n > kMaxNoteNumber) return;
    int units = note_units(state.tempo, state.length, in.dots());
    if (*n == 0) {
        add_rest(out, units);
        return;
    }
    add_note(out, note_frequency((*n - 1) / 12, (*n - 1) % 12), units, state.articulation);
}

void read_command(Reader& in, char c, MelodyState& state, std::vector<ToneEntry>& out) {
    switch (c) {
        case 'M':
            read_mode(in, state);
            break;
        case 'O':
            if (auto n = in.number()) state.octave = std::clamp(*n, kMinOctave, kMaxOctave);
            break;
        case 'T':
            if (auto n = in.number()) state.tempo = std::clamp(*n, kMinTempo, kMaxTempo);
            break;
        case 'L':
            if (auto n = in.number()) state.length = std::clamp(*n, kMinLength, kMaxLength);
            break;
        case 'P':
            if (auto n = in.number()) {
                int length = std::clamp(*n, kMinLength, kMaxLength);
                add_rest(out, note_units(state.tempo, length, in.dots()));
            }
            break;
        case 'N':
            read_note_number(in, state, out);
            break;
        case '<':
            state.octave = std::max(state.octave - 1, kMinOctave);
            break;
        case '>':
            state.octave = std::min(state.octave + 1, kMaxOctave);
            break;
        default:
            if (c >= 'A' && c <= 'G') read_letter(in, c, state, out);
            break;  // anything else is skipped
    }
}

}  // namespace

int note_frequency(int octave, int semitone) {
    // A sharp or flat past the end of an octave belongs to the next or previous one.
    while (semitone < 0) {
        semitone += 12;
        --octave;
    }
    while (semitone > 11) {
        semitone -= 12;
        ++octave;
    }
    octave = std::clamp(octave, -1, 7);
    int top = kOctave6[static_cast<std::size_t>(semitone)];
    if (octave >= 6) return top << (octave - 6);
    int shift = 6 - octave;
    return (top + (1 << (shift - 1))) >> shift;  // to the nearest hertz, halves upward
}

std::vector<ToneEntry> parse_melody(std::string_view melody, MelodyState& state) {
    std::vector<ToneEntry> out;
    Reader in(melody);
    while (!in.done()) read_command(in, in.next(), state, out);
    return out;
}

}  // namespace brax
