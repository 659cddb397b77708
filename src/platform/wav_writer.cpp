// The WAV writer: a canonical 44-byte header, then little-endian samples.
#include "platform/wav_writer.h"

#include <algorithm>
#include <array>

namespace brax {
namespace {

void put_le(std::FILE* out, std::uint32_t value, int bytes) {
    std::array<unsigned char, 4> b{};
    for (int i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
    std::fwrite(b.data(), 1, static_cast<std::size_t>(bytes), out);
}

// The lengths of a WAV whose end is not known when its header goes out.
constexpr std::uint32_t kOpenLength = 0xFFFFFFFF;

}  // namespace

WavWriter::WavWriter(std::FILE* out, int sample_rate, bool seekable)
    : out_(out), sample_rate_(sample_rate), seekable_(seekable) {
    if (seekable_) header_at_ = std::max(0L, std::ftell(out_));
    header();
}

void WavWriter::header() {
    auto data_bytes = seekable_ ? static_cast<std::uint32_t>(samples_ * 2) : kOpenLength;
    std::fwrite("RIFF", 1, 4, out_);
    put_le(out_, seekable_ ? 36 + data_bytes : kOpenLength, 4);
    std::fwrite("WAVEfmt ", 1, 8, out_);
    put_le(out_, 16, 4);  // size of the format chunk
    put_le(out_, 1, 2);   // PCM
    put_le(out_, 1, 2);   // mono
    put_le(out_, static_cast<std::uint32_t>(sample_rate_), 4);
    put_le(out_, static_cast<std::uint32_t>(sample_rate_) * 2, 4);  // bytes a second
    put_le(out_, 2, 2);                                             // bytes a frame
    put_le(out_, 16, 2);                                            // bits a sample
    std::fwrite("data", 1, 4, out_);
    put_le(out_, data_bytes, 4);
}

void WavWriter::append(const std::int16_t* samples, std::size_t count) {
    std::array<unsigned char, 4096> bytes;
    while (count > 0) {
        std::size_t n = std::min(count, bytes.size() / 2);
        for (std::size_t i = 0; i < n; ++i) {
            auto v = static_cast<std::uint16_t>(samples[i]);
            bytes[2 * i] = static_cast<unsigned char>(v & 0xff);
            bytes[2 * i + 1] = static_cast<unsigned char>(v >> 8);
        }
        std::fwrite(bytes.data(), 1, 2 * n, out_);
        samples += n;
        count -= n;
        samples_ += n;
    }
}

void WavWriter::finish() {
    if (!seekable_) return;
    std::fseek(out_, header_at_, SEEK_SET);
    header();
    std::fseek(out_, 0, SEEK_END);
}

}  // namespace brax
