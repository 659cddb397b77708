// WAV output: mono 16-bit samples streamed to a file, the header completed at the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace brax {

class WavWriter {
  public:
    // Writes a header with the lengths left open; the stream stays the caller's.
    WavWriter(std::FILE* out, int sample_rate);
    void append(const std::int16_t* samples, std::size_t count);
    // Fills in the lengths. The stream is left at its end.
    void finish();
    std::uint64_t samples() const { return samples_; }

  private:
    void header();

    std::FILE* out_;
    int sample_rate_;
    std::uint64_t samples_ = 0;
};

}  // namespace brax
