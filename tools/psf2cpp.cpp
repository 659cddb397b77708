// Build-time font converter: two PSF console fonts (8x16 and 8x8) in, the C++ glyph tables out.
//
// Usage: psf2cpp FONT16.psf[.gz] FONT8.psf[.gz] OUT.cpp
// Reads PSF1 and PSF2 fonts, gzip-compressed or plain, and places each glyph by its ISO 8859-1
// code through the font's Unicode table, so the tables do not depend on the font's glyph order.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

struct Font {
    int height = 0;
    std::array<Bytes, 256> glyphs;  // by ISO 8859-1 code; empty where the font has none
};

// The whole file, inflated if it is gzip-compressed (zlib reads plain files as they are).
Bytes read_file(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error("cannot open " + path);
    Bytes data;
    std::uint8_t chunk[16384];
    int n = 0;
    while ((n = gzread(file, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
    int err = Z_OK;
    const char* message = gzerror(file, &err);
    const bool failed = n < 0 || err != Z_OK;  // a cut-short gzip stream ends in Z_BUF_ERROR
    const std::string reason = failed ? message : "";
    gzclose(file);
    if (failed) throw std::runtime_error("cannot read " + path + ": " + reason);
    return data;
}

std::uint32_t le32(const Bytes& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// The code points a font's Unicode table gives each glyph (single characters only; the
// sequences after the start-of-sequence marker name combined forms and are skipped).
using CodeLists = std::vector<std::vector<std::uint32_t>>;

// Places each glyph at the ISO 8859-1 codes that name it; the first glyph named wins.
void place_glyphs(Font& font, const Bytes& data, std::size_t glyph_base, std::size_t glyph_size,
                  const CodeLists& codes) {
    for (std::size_t g = 0; g < codes.size(); ++g) {
        for (std::uint32_t cp : codes[g]) {
            const bool latin1 = (cp >= 0x20 && cp <= 0x7e) || (cp >= 0xa0 && cp <= 0xff);
            if (!latin1 || !font.glyphs[cp].empty()) continue;
            const auto first =
                data.begin() + static_cast<std::ptrdiff_t>(glyph_base + g * glyph_size);
            font.glyphs[cp].assign(first, first + static_cast<std::ptrdiff_t>(glyph_size));
        }
    }
}

// Without a Unicode table only ASCII can be trusted to sit at its own position: the upper
// half of a console font is often another code page.
CodeLists ascii_by_position(std::size_t count) {
    CodeLists codes(count);
    for (std::uint32_t cp = 0x20; cp <= 0x7e && cp < count; ++cp) codes[cp].push_back(cp);
    return codes;
}

// PSF1 table: per glyph, 16-bit little-endian code points, 0xFFFE starts sequences,
// 0xFFFF ends the glyph's entry.
CodeLists psf1_codes(const Bytes& d, std::size_t at, std::size_t count, const std::string& path) {
    CodeLists codes(count);
    for (std::size_t g = 0; g < count; ++g) {
        bool in_sequences = false;
        for (;;) {
            if (at + 2 > d.size()) throw std::runtime_error(path + ": Unicode table cut short");
            const std::uint32_t u = d[at] | d[at + 1] << 8;
            at += 2;
            if (u == 0xffff) break;
            if (u == 0xfffe) in_sequences = true;
            if (!in_sequences) codes[g].push_back(u);
        }
    }
    return codes;
}

// One UTF-8 character starting at d[at]; advances `at`.
std::uint32_t utf8_char(const Bytes& d, std::size_t& at, const std::string& path) {
    const std::uint8_t lead = d[at++];
    int extra = lead < 0x80 ? 0 : lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc0 ? 1 : -1;
    if (extra < 0) throw std::runtime_error(path + ": bad UTF-8 in the Unicode table");
    std::uint32_t cp = extra == 0 ? lead : lead & (0x3fu >> extra);
    for (; extra > 0; --extra) {
        if (at >= d.size() || (d[at] & 0xc0) != 0x80)
            throw std::runtime_error(path + ": bad UTF-8 in the Unicode table");
        cp = cp << 6 | (d[at++] & 0x3fu);
    }
    return cp;
}

// PSF2 table: per glyph, UTF-8 characters, 0xFE starts sequences, 0xFF ends the entry.
CodeLists psf2_codes(const Bytes& d, std::size_t at, std::size_t count, const std::string& path) {
    CodeLists codes(count);
    for (std::size_t g = 0; g < count; ++g) {
        bool in_sequences = false;
        for (;;) {
            if (at >= d.size()) throw std::runtime_error(path + ": Unicode table cut short");
            if (d[at] == 0xff) {
                ++at;
                break;
            }
            if (d[at] == 0xfe) {
                in_sequences = true;
                ++at;
                continue;
            }
            const std::uint32_t cp = utf8_char(d, at, path);
            if (!in_sequences) codes[g].push_back(cp);
        }
    }
    return codes;
}

Font parse_psf1(const Bytes& d, const std::string& path) {
    if (d.size() < 4) throw std::runtime_error(path + ": PSF1 header cut short");
    const std::uint8_t mode = d[2];
    Font font;
    font.height = d[3];
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    const std::size_t size = static_cast<std::size_t>(font.height);
    if (size == 0) throw std::runtime_error(path + ": PSF1 glyph height 0");
    const std::size_t table = 4 + count * size;
    if (d.size() < table) throw std::runtime_error(path + ": glyph data cut short");
    const bool has_table = (mode & 0x06) != 0;
    place_glyphs(font, d, 4, size,
                 has_table ? psf1_codes(d, table, count, path) : ascii_by_position(count));
    return font;
}

Font parse_psf2(const Bytes& d, const std::string& path) {
    if (d.size() < 32) throw std::runtime_error(path + ": PSF2 header cut short");
    const std::uint32_t header = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    const std::uint32_t size = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8)
        throw std::runtime_error(path + ": glyphs are " + std::to_string(width) +
                                 " pixels wide, 8 needed");
    if (height == 0 || height > 64 || size != height || count == 0 || count > 65536)
        throw std::runtime_error(path + ": implausible PSF2 header");
    const std::size_t table = header + std::size_t{count} * size;
    if (header < 32 || d.size() < table) throw std::runtime_error(path + ": glyph data cut short");
    Font font;
    font.height = static_cast<int>(height);
    place_glyphs(font, d, header, size,
                 (flags & 1) ? psf2_codes(d, table, count, path) : ascii_by_position(count));
    return font;
}

Font load_font(const std::string& path, int want_height) {
    const Bytes d = read_file(path);
    Font font;
    if (d.size() >= 2 && d[0] == 0x36 && d[1] == 0x04) {
        font = parse_psf1(d, path);
    } else if (d.size() >= 4 && le32(d, 0) == 0x864ab572u) {
        font = parse_psf2(d, path);
    } else {
        throw std::runtime_error(path + ": not a PSF font");
    }
    if (font.height != want_height)
        throw std::runtime_error(path + ": glyphs are " + std::to_string(font.height) +
                                 " pixels high, " + std::to_string(want_height) + " needed");
    if (font.glyphs['A'].empty()) throw std::runtime_error(path + ": no glyph for 'A'");
    return font;
}

void write_table(std::ofstream& out, const char* name, const Font& font) {
    out << "const std::uint8_t " << name << "[256][" << font.height << "] = {\n";
    for (int code = 0; code < 256; ++code) {
        out << "    {";
        const Bytes& g = font.glyphs[code];
        for (int row = 0; row < font.height; ++row) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", g.empty() ? 0 : g[row]);
            out << (row ? ", " : "") << hex;
        }
        out << "},  // " << code << "\n";
    }
    out << "};\n\n";
}

// A code is printable when both fonts have a glyph for it, so text looks alike in both modes.
void write_printable(std::ofstream& out, const Font& f16, const Font& f8) {
    out << "const bool printable[256] = {\n";
    for (int code = 0; code < 256; ++code) {
        const bool yes = !f16.glyphs[code].empty() && !f8.glyphs[code].empty();
        out << (code % 16 == 0 ? "    " : " ") << (yes ? "true" : "false") << ",";
        if (code % 16 == 15) out << "\n";
    }
    out << "};\n\n";
}

void write_source(const std::string& path, const Font& f16, const Font& f8,
                  const std::string& from16, const std::string& from8) {
    std::ofstream out(path);
    if (!out) throw std::runtime_error("cannot write " + path);
    out << "// Generated by psf2cpp from " << from16 << " and " << from8 << "; do not edit.\n"
        << "#include \"services/font.h\"\n\nnamespace brax::font {\n\n";
    write_table(out, "glyphs16", f16);
    write_table(out, "glyphs8", f8);
    write_printable(out, f16, f8);
    out << "}  // namespace brax::font\n";
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s FONT16.psf[.gz] FONT8.psf[.gz] OUT.cpp\n", argv[0]);
        return 2;
    }
    try {
        const Font f16 = load_font(argv[1], 16);
        const Font f8 = load_font(argv[2], 8);
        write_source(argv[3], f16, f8, argv[1], argv[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "psf2cpp: %s\n", e.what());
        std::remove(argv[3]);
        return 1;
    }
    return 0;
}
