// Fuzzes play_tune with arbitrary strings, several calls a run so the settings carry over: it
// never crashes, queues no more than the queue holds and waits no longer than its notes last.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/headless_host.h"
#include "services/machine.h"
#include "services/melody.h"

namespace {

// How far a call may overrun the sound it had to wait for: the host's shortest room wait
// per entry, and rounding of samples.
constexpr double kSlackPerEntry = 0.0011;
constexpr double kSlack = 0.01;

double seconds_of(const std::vector<brax::ToneEntry>& entries) {
    double units = 0;
    for (const brax::ToneEntry& e : entries) units += e.units;
    return units / brax::kSoundUnitsPerSecond;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    brax::HeadlessHost::Options options;
    options.until = 1e12;  // no limit: a wait that never ends would show as a timeout
    brax::HeadlessHost host(options);
    brax::Machine m(host);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    // Newlines split the input into successive melodies.
    while (!input.empty()) {
        std::size_t cut = input.find('\n');
        std::string_view melody = input.substr(0, cut);
        input = cut == std::string_view::npos ? std::string_view{} : input.substr(cut + 1);

        brax::MelodyState expected = m.speaker.melody();
        std::vector<brax::ToneEntry> entries = brax::parse_melody(melody, expected);
        double before = host.now();
        double owed = m.speaker.queue().seconds_until_idle() + seconds_of(entries);
        m.speaker.play_tune(melody);
        double waited = host.now() - before;
        if (waited > owed + kSlack + kSlackPerEntry * static_cast<double>(entries.size()))
            __builtin_trap();
        if (m.speaker.queue().size() > brax::NoteQueue::kCapacity) __builtin_trap();
        if (m.speaker.melody().mode == brax::SoundMode::foreground && !m.speaker.queue().idle())
            __builtin_trap();
        if (m.speaker.melody().tempo != expected.tempo ||
            m.speaker.melody().octave != expected.octave ||
            m.speaker.melody().length != expected.length)
            __builtin_trap();
    }
    return 0;
}
