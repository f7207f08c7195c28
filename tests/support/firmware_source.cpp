/*
 * Generates benchmark input: one function appends random bytes as hex text to a string, the other
 * writes a finished string to disk twice, plain and compressed.
 */
#include "tests/support/firmware_source.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/sim_dir.h"

void append_random_bsection(std::string& text, const std::string& open_tag, size_t lines, std::mt19937& rng,
                            size_t limit) {
    static const char HEXDIGITS[] = "0123456789abcdef";
    text += open_tag;
    // The limit is tested only before a line, and a started line is finished (49 characters), so
    // the text can end past it.
    for (size_t line = 0; line < lines && text.size() < limit; ++line) {
        for (int b = 0; b < 16; ++b) {
            const unsigned v = rng() & 0xFF;
            text += HEXDIGITS[v >> 4];
            text += HEXDIGITS[v & 15];
            text += ' ';
        }
        text += '\n';
    }
    text += "</bsection>\n";
}

void write_plain_and_gzip(const std::string& text, const std::string& plain, const std::string& gzip) {
    write_text(plain, text);
    gzFile f = gzopen(gzip.c_str(), "wb");
    // gzclose flushes the last compressed data, so a full disk may show only there.
    if (!f || gzwrite(f, text.data(), unsigned(text.size())) != int(text.size()) || gzclose(f) != Z_OK) {
        std::fprintf(stderr, "cannot write %s\n", gzip.c_str());
        std::exit(1);
    }
}
