/*
 * Turns the lines of a text image into blocks of bytes. `ImgLineReader` delivers and counts lines,
 * `img_skipped_line` and `img_words` filter and split them, and the hex helpers convert single
 * words. `ImgBlockReader::read` drives them with one state, whether it is inside a block, and
 * stops at the first word that does not fit.
 */
#include "imgfile/img_reader.h"

#include <cerrno>
#include <cstring>

#include "imgfile/img_messages.h"
#include "imgfile/img_records.h"

ImgLineReader::~ImgLineReader() {
    if (file_) std::fclose(file_);
}

// Can be called again on the same reader: the old file is closed and counting restarts. After a
// failed open `file_` is null, and `next` returns false.
bool ImgLineReader::open(const std::string& path) {
    if (file_) std::fclose(file_);
    line_no_ = 0;
    file_ = std::fopen(path.c_str(), "r");
    return file_ != nullptr;
}

bool ImgLineReader::next(std::string& line) {
    // One byte more than the longest line, for the terminator that `fgets` adds.
    char buffer[img::MAX_LINE + 1];
    if (!file_ || !std::fgets(buffer, sizeof buffer, file_)) return false;
    line.assign(buffer);
    ++line_no_;
    return true;
}

bool img_skipped_line(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string_view::npos || line[first] == img::COMMENT || line[first] == '\n' ||
           line[first] == '\r';
}

// The words are views into `line`, so they are valid only while the caller's text stays unchanged.
std::vector<std::string_view> img_words(std::string_view line, std::string_view separators) {
    std::vector<std::string_view> words;
    size_t at = 0;
    while ((at = line.find_first_not_of(separators, at)) != std::string_view::npos) {
        // With no separator left the search gives npos, and the minimum turns that into the end of
        // the line.
        const size_t end = std::min(line.find_first_of(separators, at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Digits after an optional 0x; the value keeps the low 32 bits; digits counts them.
bool scan_hex(std::string_view word, uint32_t& value, size_t& digits) {
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) word.remove_prefix(2);
    value = 0;
    // Leading zeros count too, so `img_hex_u32` refuses 000000001 with its nine digits although
    // the value is 1.
    digits = word.size();
    if (word.empty()) return false;
    for (char c : word) {
        const int d = hex_digit(c);
        if (d < 0) return false;
        // Older digits are shifted out at the top, which is how only the low 32 bits remain.
        value = (value << 4) | uint32_t(d);
    }
    return true;
}

}  // namespace

bool img_hex_byte(std::string_view word, uint8_t& byte) {
    uint32_t value;
    size_t digits;
    if (!scan_hex(word, value, digits)) return false;
    byte = uint8_t(value);
    return true;
}

bool img_hex_u32(std::string_view word, uint32_t& value) {
    size_t digits;
    return scan_hex(word, value, digits) && digits <= 8;
}

bool ImgBlockReader::read(const std::string& path, std::vector<ImgBlock>& blocks) {
    blocks.clear();
    ImgLineReader in;
    if (!in.open(path)) return fail(imgfile_msg::READ_CANT_OPEN, path.c_str(), std::strerror(errno));
    bool inside = false;
    std::string line;
    while (in.next(line)) {
        if (img_skipped_line(line)) continue;
        const std::vector<std::string_view> words = img_words(line);
        if (words.empty()) continue;  // blanks and a carriage return only
        if (!inside) {
            if (words[0] != img::START)
                return fail(imgfile_msg::UNEXPECTED_TOKEN, path.c_str(), in.line_no(), std::string(words[0]).c_str());
            // Added at START, so `blocks.back()` exists for every data line that follows.
            ImgBlock& block = blocks.emplace_back();
            if (words.size() > 1) block.name = words[1];
            if (words.size() > 2) img_hex_u32(words[2], block.position);
            uint32_t device = 0;
            // Goes through a 32-bit value because the word may have up to 8 digits; the device
            // keeps the low 8 bits, and stays 0 when the word does not read.
            if (words.size() > 3 && img_hex_u32(words[3], device)) block.device = uint8_t(device);
            inside = true;
            continue;
        }
        // Tested before the hex conversion, which would refuse END because N is no digit. The rest
        // of the line, such as the name, is not compared.
        if (words[0] == img::END) {
            inside = false;
            continue;
        }
        for (size_t i = 0; i < words.size(); ++i) {
            uint8_t byte;
            // On failure the blocks and bytes read so far stay in `blocks`.
            if (!img_hex_byte(words[i], byte))
                return fail(imgfile_msg::EXPECTING_HEX, path.c_str(), in.line_no(), i == 0 ? imgfile_msg::OR_END : "",
                            std::string(words[i]).c_str());
            blocks.back().bytes.push_back(byte);
        }
    }
    return true;
}
