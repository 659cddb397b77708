// Benchmarks of the hot screen services, each beside a plain-memory reference measured in the same
// run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/presenter.h"
#include "services/screen.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr std::size_t kPixels = static_cast<std::size_t>(kWidth) * kHeight;

// A mode 12 screen, as the game's play screen is.
brax::Screen play_screen() {
    brax::Screen screen;
    screen.set_mode(12);
    return screen;
}

// Two colours taken in turn, so every call really changes every pixel it covers.
int colour_of(std::int64_t iteration) {
    return 1 + static_cast<int>(iteration & 1);
}

// Reference: setting every byte of a 640 x 480 indexed picture.
void BM_ref_memset_screen(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(kPixels);
    std::int64_t i = 0;
    for (auto _ : state) {
        std::memset(pixels.data(), colour_of(i++), pixels.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels));
}
BENCHMARK(BM_ref_memset_screen);

void BM_fill_box_screen(benchmark::State& state) {
    brax::Screen screen = play_screen();
    std::int64_t i = 0;
    for (auto _ : state) {
        screen.fill_box(0, 0, kWidth - 1, kHeight - 1, colour_of(i++));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels));
}
BENCHMARK(BM_fill_box_screen);

// The whole blank screen flooded from its centre; the fill colour is its own border, so
// the next iteration's other colour floods everything again.
void BM_flood_fill_screen(benchmark::State& state) {
    brax::Screen screen = play_screen();
    std::int64_t i = 0;
    for (auto _ : state) {
        screen.flood_fill(kWidth / 2, kHeight / 2, colour_of(i++));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels));
}
BENCHMARK(BM_flood_fill_screen)->Unit(benchmark::kMicrosecond);

// The red disc of a kill: a radius-20 circle drawn and its inside flooded in the same colour.
// The colours take turns, so each disc covers the last one whole.
void BM_flood_fill_kill_disc(benchmark::State& state) {
    brax::Screen screen = play_screen();
    std::int64_t i = 0;
    for (auto _ : state) {
        const int colour = colour_of(i++);
        screen.draw_circle(300, 300, 20, colour);
        screen.flood_fill(300, 300, colour);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_flood_fill_kill_disc);

void BM_draw_circle_299(benchmark::State& state) {
    brax::Screen screen = play_screen();
    std::int64_t i = 0;
    for (auto _ : state) {
        screen.draw_circle(kWidth / 2, kHeight / 2, 299, colour_of(i++));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_draw_circle_299);

// Reference for a scroll: moving rows 2 to 29 of text (28 x 16 pixel rows) up by one text row.
void BM_ref_memmove_scroll(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(kPixels, 3);
    const std::size_t row = 16 * static_cast<std::size_t>(kWidth);
    for (auto _ : state) {
        std::memmove(pixels.data(), pixels.data() + row, 28 * row);
        std::memset(pixels.data() + 28 * row, 0, row);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ref_memmove_scroll);

// A line printed on row 29, the last row of the scrolling area: its line end moves rows
// 1 to 29, graphics included, up by 16 pixels.
void BM_print_line_scroll(benchmark::State& state) {
    brax::Screen screen = play_screen();
    screen.fill_box(0, 0, kWidth - 1, kHeight - 1, 3);
    for (auto _ : state) {
        screen.set_cursor(29, 1);
        screen.print_line("CHEATER!");
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_print_line_scroll);

// Reference for a block paste: copying 22 rows of 17 bytes into the framebuffer.
void BM_ref_memcpy_block(benchmark::State& state) {
    std::vector<std::uint8_t> pixels(kPixels);
    std::vector<std::uint8_t> block(17 * 22, 6);
    for (auto _ : state) {
        for (int y = 0; y < 22; ++y) {
            std::memcpy(pixels.data() + (300 + y) * kWidth + 300, block.data() + y * 17, 17);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ref_memcpy_block);

// The enemy's 17 x 22 picture pasted over the background.
void BM_paste_block_enemy(benchmark::State& state) {
    brax::Screen screen = play_screen();
    for (int y = 0; y < 22; ++y)
        screen.draw_line(0, static_cast<float>(y), 16, static_cast<float>(y), 1 + y % 15);
    brax::BlockBuffer block;
    screen.capture_block(0, 0, 16, 21, block);
    for (auto _ : state) {
        screen.paste_block(300, 300, block, brax::Combine::overwrite);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_paste_block_enemy);

// Reference for the present conversion: copying the RGBA bytes of a 640 x 480 picture.
void BM_ref_memcpy_rgba(benchmark::State& state) {
    std::vector<std::uint32_t> from(kPixels, 0xff102030u);
    std::vector<std::uint32_t> to(kPixels);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kPixels * sizeof(std::uint32_t));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels * 4));
}
BENCHMARK(BM_ref_memcpy_rgba);

// The presenter on the play screen: every indexed pixel through the palette to 0xAARRGGBB.
void BM_present_picture(benchmark::State& state) {
    brax::Screen screen = play_screen();
    for (int y = 0; y < kHeight; ++y) {
        screen.draw_line(0, static_cast<float>(y), kWidth - 1, static_cast<float>(y), y % 16);
    }
    brax::Image out;
    for (auto _ : state) {
        brax::present_picture(screen, out);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(kPixels * 4));
}
BENCHMARK(BM_present_picture);

}  // namespace

BENCHMARK_MAIN();
