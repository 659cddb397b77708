// The desktop icons the build drew: Brax's picture, as the game draws him, at each size.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/png_io.h"
#include "platform/presenter.h"
#include "services/screen.h"

namespace brax {
namespace {

// Reads back the icon files the build left on disk and checks them against the figure's known
// shape. Each test loads the icons through built_icons, finds the lit part of the picture with
// figure_bounds and measures from that box, so no position in the icon is assumed. Sizes from 24
// up must hold a whole-number enlargement and are compared colour for colour. Smaller ones hold a
// shrunken figure and are judged only by proportion and by which colour channel leads.
struct Box {
    int left, top, right, bottom;  // inclusive
};

// Alpha is set to full, so comparing a pixel with this value also requires the pixel to be opaque,
// the black of index 0 included.
std::uint32_t colour(int index) {
    const Rgb& c = default_palette_16()[static_cast<std::size_t>(index)];
    return 0xff000000u | std::uint32_t{level_to_byte(c.r)} << 16 |
           std::uint32_t{level_to_byte(c.g)} << 8 | level_to_byte(c.b);
}

std::uint32_t at(const Image& image, int x, int y) {
    return image.pixels[static_cast<std::size_t>(y) * image.width + x];
}

// Starts from an inside-out box that any lit pixel corrects; a picture with none keeps right at
// -1, which the first test takes as empty. Alpha is masked off, so opaque and transparent black
// both count as background.
Box figure_bounds(const Image& icon) {
    Box b{icon.width, icon.height, -1, -1};
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            if ((at(icon, x, y) & 0xffffffu) == 0) continue;
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

struct Icon {
    int size;
    Image image;
};

std::vector<Icon> built_icons() {
    std::vector<Icon> icons;
    for (const auto& entry : std::filesystem::directory_iterator(BRAX_ICON_DIR)) {
        const std::string name = entry.path().filename().string();
        // stoi stops at the "x", so "48x48" gives 48, and rebuilding the name checks the second
        // half. A name that doesn't start with a number throws.
        const int size = std::stoi(name);
        EXPECT_EQ(name, std::to_string(size) + "x" + std::to_string(size));
        icons.push_back({size, read_png((entry.path() / "apps" / "brax3d.png").string())});
    }
    return icons;
}

// Points of the figure in the picture's own pixels (column 0 is the picture's first lit
// column, the left arm's), with the colour the enemy's boxes give them.
struct Feature {
    const char* what;
    int x, y, colour;
};
// The small-size test picks the head and the left leg by index, 0 and 4, so keep their places when
// adding entries. The colour 0 entries check that gaps stay open.
constexpr Feature kFeatures[] = {
    {"head", 7, 1, 6},
    {"body", 7, 5, 4},
    {"launcher's end", 14, 8, 3},
    {"left arm", 1, 10, 6},
    {"left leg", 4, 16, 1},
    {"right leg", 11, 20, 1},
    {"between the legs", 8, 16, 0},
    {"beside the right leg", 14, 16, 0},
};

TEST(Icons, EverySizeIsSquareAndCentresTheWholeFigure) {
    const std::vector<Icon> icons = built_icons();
    ASSERT_GE(icons.size(), 6u);
    for (const Icon& icon : icons) {
        SCOPED_TRACE("size " + std::to_string(icon.size));
        ASSERT_EQ(icon.image.width, icon.size);
        ASSERT_EQ(icon.image.height, icon.size);
        const Box b = figure_bounds(icon.image);
        ASSERT_GE(b.right, 0) << "an empty icon";
        EXPECT_GE(b.top, 1);
        EXPECT_LE(b.bottom, icon.size - 2);
        // The two margins may differ by one, since an odd number of spare pixels can't be split
        // evenly.
        EXPECT_LE(std::abs(b.left - (icon.size - 1 - b.right)), 1);
        EXPECT_LE(std::abs(b.top - (icon.size - 1 - b.bottom)), 1);
        // As large as it fits: a larger whole scale, or a larger fraction below 1, would not.
        // The figure is taller than wide, as Brax is: 16 by 22 pixels.
        const int height = b.bottom - b.top + 1, width = b.right - b.left + 1;
        if (icon.size >= 24) {
            // One scale step adds 22 rows. At size 48 the limit is 46: a height of 44 passes as 66
            // > 46, while 22 fails as 44 is not.
            EXPECT_GT(height + 22, icon.size - 2);
        } else {
            EXPECT_GE(height, icon.size - 3);
        }
        EXPECT_NEAR(static_cast<double>(width) / height, 16.0 / 22.0, 0.1);
    }
}

TEST(Icons, LargeSizesShowThePicturePixelForPixel) {
    int checked = 0;
    for (const Icon& icon : built_icons()) {
        if (icon.size < 24) continue;
        SCOPED_TRACE("size " + std::to_string(icon.size));
        const Box b = figure_bounds(icon.image);
        const int height = b.bottom - b.top + 1, width = b.right - b.left + 1;
        ASSERT_EQ(height % 22, 0) << "not a whole scale: " << height;
        const int k = height / 22;
        EXPECT_EQ(width, 16 * k);
        for (const Feature& f : kFeatures) {
            // Samples the middle of the k by k block that one picture pixel becomes: at k = 2 the
            // head, (7, 1), is read at offset (15, 3).
            EXPECT_EQ(at(icon.image, b.left + f.x * k + k / 2, b.top + f.y * k + k / 2),
                      colour(f.colour))
                << f.what;
        }
        // Only the picture's own colours: nothing blurred at a whole scale.
        for (std::uint32_t p : icon.image.pixels) {
            bool own = false;
            for (int c : {0, 1, 3, 4, 6}) own = own || p == colour(c);
            ASSERT_TRUE(own) << std::hex << p;
        }
        ++checked;
    }
    // Guards against a pass in which the loop skipped nearly everything.
    EXPECT_GE(checked, 4);
}

TEST(Icons, SmallSizesKeepTheFigureRecognisable) {
    int checked = 0;
    for (const Icon& icon : built_icons()) {
        if (icon.size >= 24) continue;
        SCOPED_TRACE("size " + std::to_string(icon.size));
        const Box b = figure_bounds(icon.image);
        const double k = (b.bottom - b.top + 1) / 22.0;
        auto sample = [&](const Feature& f) {
            // The half aims at the pixel's centre before scaling down: for a figure 14 rows high k
            // is about 0.64, and the left leg, (4, 16), lands at offset (2, 10).
            return at(icon.image, b.left + static_cast<int>((f.x + 0.5) * k),
                      b.top + static_cast<int>((f.y + 0.5) * k));
        };
        auto red = [](std::uint32_t p) { return (p >> 16) & 0xff; };
        auto blue = [](std::uint32_t p) { return p & 0xff; };
        EXPECT_GT(red(sample(kFeatures[0])), blue(sample(kFeatures[0]))) << "the head";
        EXPECT_GT(blue(sample(kFeatures[4])), red(sample(kFeatures[4]))) << "the left leg";
        ++checked;
    }
    EXPECT_GE(checked, 1);
}

}  // namespace
}  // namespace brax
