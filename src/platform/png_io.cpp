// PNG through libpng. libpng reports errors by longjmp, so the functions that call it keep
// nothing with a destructor alive across the setjmp.
#include "platform/png_io.h"

#include <png.h>

#include <csetjmp>
#include <memory>
#include <stdexcept>

namespace brax {
namespace {

// Turns pictures into PNG streams and PNG files back into pictures. write_png packs the pixels
// with rgb_rows and hands the bytes to encode; read_png opens the file, lets decode fill a byte
// buffer and builds the pixels from that. The two public functions own the vectors and turn a
// false result into an exception, so encode and decode only borrow memory. Alpha is dropped on
// writing and set to ff on reading. The pixel list must match width times height, as rgb_rows
// sizes its buffer by the one and fills it by the other.
std::vector<unsigned char> rgb_rows(const Image& image) {
    std::vector<unsigned char> rgb(static_cast<std::size_t>(image.width) * image.height * 3);
    std::size_t i = 0;
    for (std::uint32_t p : image.pixels) {
        rgb[i++] = static_cast<unsigned char>(p >> 16);
        rgb[i++] = static_cast<unsigned char>(p >> 8);
        rgb[i++] = static_cast<unsigned char>(p);
    }
    return rgb;
}

// Returns false when libpng failed.
bool encode(std::FILE* out, int width, int height, unsigned char* rgb, png_bytep* rows) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // setjmp gives 0 on the first pass; an error in a later libpng call jumps back here with a
    // nonzero value, so this one branch frees both structs for every such failure.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Three bytes a pixel without padding: at width 640, row 2 starts at byte 3840. libpng keeps
    // these pointers, so rows and rgb must last until png_write_png is done.
    for (int y = 0; y < height; ++y) rows[y] = rgb + static_cast<std::size_t>(y) * width * 3;
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

struct Decoded {
    png_uint_32 width = 0, height = 0;
    int channels = 0;
};

// True means libpng read the file, not that it is RGB: with fewer than 3 channels, bytes stays
// empty and the caller must look at d.channels.
bool decode(std::FILE* in, Decoded& d, std::vector<unsigned char>& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, in);
    // These bring samples to 8 bits and palette entries to RGB, so a palette picture passes as 3
    // or 4 channels, while a grey one keeps 1 or 2.
    png_read_png(png, info, PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND,
                 nullptr);
    d.width = png_get_image_width(png, info);
    d.height = png_get_image_height(png, info);
    d.channels = png_get_channels(png, info);
    png_bytepp rows = png_get_rows(png, info);
    std::size_t stride = static_cast<std::size_t>(d.width) * static_cast<std::size_t>(d.channels);
    if (d.channels >= 3) {
        bytes.resize(stride * d.height);
        for (png_uint_32 y = 0; y < d.height; ++y) {
            std::copy(rows[y], rows[y] + stride, bytes.begin() + static_cast<long>(y * stride));
        }
    }
    // The rows belong to info and go with it, hence the copy above.
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

void write_png(std::FILE* out, const Image& image) {
    std::vector<unsigned char> rgb = rgb_rows(image);
    std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
    if (!encode(out, image.width, image.height, rgb.data(), rows.data())) {
        throw std::runtime_error("cannot encode the PNG picture");
    }
}

Image read_png(const std::string& path) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"),
                                                       &std::fclose);
    if (!in) throw std::runtime_error("cannot open " + path);
    Decoded d;
    std::vector<unsigned char> bytes;
    if (!decode(in.get(), d, bytes) || d.channels < 3) {
        throw std::runtime_error(path + " is not an RGB PNG picture");
    }
    Image image{static_cast<int>(d.width), static_cast<int>(d.height), {}};
    image.pixels.reserve(static_cast<std::size_t>(d.width) * d.height);
    // One step per pixel, passing over any alpha: 10 20 30 80 in hex becomes 0xff102030.
    for (std::size_t i = 0; i < bytes.size(); i += static_cast<std::size_t>(d.channels)) {
        image.pixels.push_back(0xff000000u | std::uint32_t{bytes[i]} << 16 |
                               std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
    }
    return image;
}

}  // namespace brax
