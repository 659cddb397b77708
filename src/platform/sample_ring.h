// The samples on their way from the game's thread to the sound device: a ring with one writer
// and one reader that takes no lock and allocates nothing after it is made, so the audio
// callback never waits for the game.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace brax {

class SampleRing {
  public:
    // Room for `capacity` samples (rounded up to a power of two). After running dry the
    // reader waits until `prime` samples are there, or the end of a sound, so that the
    // writer, handing samples on now and then, keeps ahead of it.
    SampleRing(std::size_t capacity, std::size_t prime);

    // Writer: appends as many of `count` samples as there is room for; returns that many.
    std::size_t push(const std::int16_t* samples, std::size_t count);
    // Writer: what has been pushed is the whole of a sound, silence after it: the reader
    // plays it without waiting to be primed, and running dry at its end is no underrun.
    void mark_end();
    // Either side: the samples written and not yet read.
    std::size_t fill() const;
    std::size_t capacity() const { return slots_.size(); }

    // Reader: `count` samples into `out`, silence where there are none: a primed ring plays
    // what it has, then silence, and waits to be primed again. Returns how many samples it
    // ran short by in the middle of a sound (an underrun).
    std::size_t pop(std::int16_t* out, std::size_t count);

  private:
    std::vector<std::int16_t> slots_;
    std::size_t mask_;
    std::size_t prime_;
    std::atomic<std::size_t> written_{0};  // counts up forever; only the writer stores it
    std::atomic<std::size_t> end_{0};      // written_ where the last sound ended
    std::atomic<std::size_t> read_{0};     // only the reader stores it
    bool primed_ = false;                  // the reader's own
};

}  // namespace brax
