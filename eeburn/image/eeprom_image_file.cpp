/*
 * Loads a text image file into one byte array per I2C address and answers reads from those arrays.
 * open() works in two passes: it parses the whole text into sections_, noting the device type on
 * the way, and then hands the blocks to place() in file order. Because place() judges a block by
 * what is already in its EEPROM's array, the order of the blocks decides whether one is appended,
 * overwrites or is refused. The writer at the end leaves the block format to append_img_block().
 */
#include "eeburn/image/eeprom_image_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "imgfile/img_reader.h"
#include "imgfile/img_records.h"
#include "imgfile/img_writer.h"
#include "eeburn/image/image_messages.h"

namespace eeburn {

namespace {

constexpr const char* SPACE = " \t\r\n\f\v";
// Offsets inside one EEPROM are 16-bit: a block past them would only make the
// file's array grow (a START offset of 0x40000000 asked for a gigabyte).
constexpr uint64_t EEPROM_SPACE = 0x10000;

// Data words are bare hexadecimal digits.
bool hex_digits(const std::string& token) {
    if (token.empty()) return false;
    for (char c : token)
        if (!isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The low 8 bits of a hexadecimal token: its last two digits, whatever its length.
uint8_t low_byte(const std::string& token) {
    const std::string tail = token.size() > 2 ? token.substr(token.size() - 2) : token;
    return uint8_t(strtoul(tail.c_str(), nullptr, 16));
}

// "VT" and the device id in decimal, as the image creator names the device; 0 for any other name.
uint32_t device_type_number(std::string_view name) {
    constexpr std::string_view PREFIX = "VT";
    // At most five digits may follow the prefix, so the number stays below 100000 and cannot
    // overflow: "VT47396" gives 47396, while "VT" alone gives 0.
    if (name.size() <= PREFIX.size() || name.size() > PREFIX.size() + 5 || name.substr(0, PREFIX.size()) != PREFIX)
        return 0;
    uint32_t id = 0;
    for (char c : name.substr(PREFIX.size())) {
        if (!isdigit(static_cast<unsigned char>(c))) return 0;
        id = id * 10 + uint32_t(c - '0');
    }
    return id;
}

}  // namespace

bool EepromImageFile::open(const char* path) {
    const std::string p = path;
    const size_t dot = p.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : p.substr(dot);
    if (extension != ".img" && extension != ".eeprom")
        return fail(eeburn_image_msg::UNSUPPORTED_FORMAT, extension.c_str());
    path_ = p;
    eeproms_.clear();
    sections_.clear();
    // Reset with the rest, or a file without a DEVICE_TYPE line would keep the id of the file
    // loaded before it.
    device_type_ = 0;

    std::ifstream in(p);
    if (!in) return fail("%s", strerror(errno));
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();

    // Outside a block the file reads line by line; inside one, word by word,
    // whatever lines the words stand on. Both count towards the position that
    // an unexpected end names.
    int count = 0;
    size_t pos = 0;
    auto next_word = [&](std::string& word) {
        const size_t begin = text.find_first_not_of(SPACE, pos);
        if (begin == std::string::npos) {
            pos = text.size();
            return false;
        }
        // find_first_of() gives npos for a word that ends the text; the minimum turns that into
        // the text's size, so the length and the new position need no special case.
        const size_t end = std::min(text.find_first_of(SPACE, begin), text.size());
        word = text.substr(begin, end - begin);
        pos = end;
        ++count;
        return true;
    };
    while (pos < text.size()) {
        const size_t eol = std::min(text.find('\n', pos), text.size());
        // The line and the words cut from it are views into text, which stays unchanged until
        // open() returns.
        const std::string_view line(text.data() + pos, eol - pos);
        pos = std::min(eol + 1, text.size());
        ++count;
        if (img_skipped_line(line)) continue;
        const std::vector<std::string_view> words = img_words(line, SPACE);
        // With several such lines the last one counts, and a name that device_type_number() does
        // not accept sets the id back to 0.
        if (words.size() >= 2 && words[0] == img::DEVICE_TYPE) device_type_ = device_type_number(words[1]);
        if (words.empty() || words[0] != img::START) continue;
        uint32_t offset = 0, address = 0;
        if (words.size() < 4 || !img_hex_u32(words[2], offset) || !img_hex_u32(words[3], address) || address > 0xFF)
            return fail(eeburn_image_msg::BAD_START_LINE, path, count);
        // The name is copied out of the view because the block ends up in sections_, which
        // outlives text.
        EepromSection block{std::string(words[1]), uint8_t(address), offset, 0, 0, {}};
        for (;;) {
            std::string word;
            if (!next_word(word)) return fail(eeburn_image_msg::UNEXPECTED_EOF, path, count);
            if (word == img::END) {
                std::string end_name;
                if (!next_word(end_name)) return fail(eeburn_image_msg::MISSING_END_NAME);
                if (end_name != block.name)
                    return fail(eeburn_image_msg::WRONG_END_NAME, block.name.c_str(), end_name.c_str());
                break;
            }
            if (!hex_digits(word)) return fail(eeburn_image_msg::BAD_HEX_TOKEN, word.c_str());
            block.bytes.push_back(low_byte(word));
        }
        // What is left of the END line is no line of its own.
        pos = std::min(text.find('\n', pos), text.size());
        // Steps over the newline itself; at the end of the text pos stays there and the outer loop
        // ends.
        if (pos < text.size()) ++pos;
        sections_.push_back(std::move(block));
    }
    if (sections_.empty()) return fail(eeburn_image_msg::NO_SECTIONS);
    setPrimaryAddress(sections_.front().i2cAddress);
    for (const EepromSection& block : sections_)
        if (!place(block)) return false;
    return true;
}

bool EepromImageFile::place(const EepromSection& block) {
    // Checked before eeproms_ is touched, so a refused block creates no entry and grows no array.
    // One byte at 0xffff ends exactly at 0x10000 and passes; one byte at 0x10000 does not.
    if (uint64_t(block.offset) + block.bytes.size() > EEPROM_SPACE)
        return fail(eeburn_image_msg::BLOCK_PAST_EEPROM, block.name.c_str(), block.i2cAddress, block.offset,
                    uint32_t(block.bytes.size()));
    std::vector<uint8_t>& d = eeproms_[block.i2cAddress];
    // Zeros fill the gap up to the block, after which the sizes are equal and the block is
    // appended below.
    if (d.size() < block.offset) d.resize(block.offset, 0);
    if (d.size() == block.offset) {
        d.insert(d.end(), block.bytes.begin(), block.bytes.end());
        return true;
    }
    // Only a block that starts inside the existing data gets here. It may replace bytes but not
    // extend the array, so 2 bytes at offset 1 of a 2-byte array are refused.
    if (uint64_t(block.offset) + block.bytes.size() > d.size())
        return fail(eeburn_image_msg::BLOCK_PAST_END, block.name.c_str(), block.i2cAddress, block.offset,
                    uint32_t(block.bytes.size()), uint32_t(d.size()));
    std::copy(block.bytes.begin(), block.bytes.end(), d.begin() + block.offset);
    return true;
}

bool EepromImageFile::read(uint8_t i2cAddress, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) {
    const auto it = eeproms_.find(i2cAddress);
    if (it == eeproms_.end()) return fail(eeburn_image_msg::NO_SUCH_DEVICE, size, offset, i2cAddress);
    const std::vector<uint8_t>& d = it->second;
    // The sum is made in 64 bits, so a large offset cannot wrap past the test; a range that ends
    // exactly at the array's size is accepted.
    if (uint64_t(offset) + size > d.size())
        return fail(eeburn_image_msg::BEYOND_DEVICE, size, offset, i2cAddress, uint32_t(d.size()));
    out.insert(out.end(), d.begin() + offset, d.begin() + offset + size);
    return true;
}

void write_img_block(FILE* file, const char* name, uint32_t offset, uint8_t i2cAddress, const uint8_t* bytes,
                     size_t size) {
    std::string block;
    append_img_block(block, name, offset, i2cAddress, bytes, size);
    fputs(block.c_str(), file);
}

}  // namespace eeburn
