// Reading text image files. The line reader and the word helpers are the
// format's lexical rules, shared by every reader; ImgBlockReader is the image
// creator's own reader, which takes the blocks' bytes back (expansion ROM, user
// data) and, with them, their names and positions.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/last_error.h"

// Lines of at most img::MAX_LINE characters, each with its line end when it
// had one; a longer line comes in pieces, each counted as a line.
class ImgLineReader {
public:
    ImgLineReader() = default;
    ~ImgLineReader();
    ImgLineReader(const ImgLineReader&) = delete;
    ImgLineReader& operator=(const ImgLineReader&) = delete;

    // False with errno set when the file cannot be opened.
    bool open(const std::string& path);
    // The next line; false at the end of the file.
    bool next(std::string& line);
    // Number of the line last read, from 1.
    int line_no() const { return line_no_; }

private:
    FILE* file_ = nullptr;
    int line_no_ = 0;
};

// A line whose first character after blanks and tabs is the comment mark or the line end.
bool img_skipped_line(std::string_view line);
// The words of a line, split at any of the separators (empty words dropped).
std::vector<std::string_view> img_words(std::string_view line, std::string_view separators = " \r\n");
// A data word: hexadecimal digits with an optional 0x; its low 8 bits. False
// for any other character or no digit.
bool img_hex_byte(std::string_view word, uint8_t& byte);
// A hexadecimal position or device word (optional 0x, at most 8 digits).
bool img_hex_u32(std::string_view word, uint32_t& value);

struct ImgBlock {
    std::string name;
    uint32_t position = 0;
    uint8_t device = 0;
    std::vector<uint8_t> bytes;
};

class ImgBlockReader : public LastError {
public:
    // The blocks of the file in file order. Lines outside blocks must be
    // comments, empty or START lines; a START line's name, position and device
    // are taken as far as they read; a line beginning with END closes the
    // block; every other word inside a block is a data byte. A file that ends
    // inside a block keeps what it read.
    bool read(const std::string& path, std::vector<ImgBlock>& blocks);
};
