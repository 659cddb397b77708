// STUB: replaced by the real converter.
#include <cstdio>
int main(int argc, char** argv) {
    if (argc != 4) return 2;
    FILE* f = std::fopen(argv[3], "w");
    if (!f) return 1;
    std::fputs("#include \"services/font.h\"\nnamespace brax::font {\nconst std::uint8_t glyphs16[256][16] = {};\nconst std::uint8_t glyphs8[256][8] = {};\nconst bool printable[256] = {};\n}\n", f);
    std::fclose(f);
    return 0;
}
