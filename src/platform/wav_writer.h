// WAV output: mono 16-bit samples streamed to a file, the header completed at the end; into a
// pipe, where nothing can be gone back over, the lengths are left open as a streaming WAV's are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace brax {

class WavWriter {
  public:
    // Writes a header with the lengths left open; the stream stays the caller's. With
    // `seekable` false the header says 0xFFFFFFFF for both lengths, which players read as
    // "until the data ends", and finish() leaves it so.
    WavWriter(std::FILE* out, int sample_rate, bool seekable = true);
    void append(const std::int16_t* samples, std::size_t count);
    // Fills in the lengths. The stream is left at its end.
    void finish();
    std::uint64_t samples() const { return samples_; }

  private:
    void header();

    std::FILE* out_;
    int sample_rate_;
    bool seekable_;
    long header_at_ = 0;  // where the header starts (a descriptor may be past its beginning)
    std::uint64_t samples_ = 0;
};

}  // namespace brax
