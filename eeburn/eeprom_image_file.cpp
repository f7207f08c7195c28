/*
 * Turns a text image file into byte arrays, one per I2C address, and serves reads from them.
 * open() parses the START to END blocks into sections_ first, and then place() lays them into
 * eeproms_ in file order, so a later block can overwrite bytes of an earlier one. A syntax error
 * therefore stops the load before a byte is placed, while a failure in place() leaves the blocks
 * before it in the arrays. read() depends on a load that succeeded. write_img_block() emits the
 * block form that open() parses.
 */
#include "eeburn/eeprom_image_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "eeburn/device_messages.h"

namespace {

// An empty token would pass the loop untested, so it is refused first. The x of a 0x prefix is no
// hex digit, which makes "0x02" a bad token.
bool hex_digits(const std::string& token) {
    if (token.empty()) return false;
    for (char c : token)
        if (!isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// The low 8 bits of a hexadecimal token: its last two digits, whatever its length.
uint8_t low_byte(const std::string& token) {
    const std::string tail = token.size() > 2 ? token.substr(token.size() - 2) : token;
    // The tail has at most two digits, so the value fits a byte: "1234" gives 0x34 and "1" gives
    // 0x01.
    return uint8_t(strtoul(tail.c_str(), nullptr, 16));
}

}  // namespace

bool EepromImageFile::open(const char* path) {
    const std::string p = path;
    const size_t dot = p.rfind('.');
    const std::string extension = dot == std::string::npos ? "" : p.substr(dot);
    // This return comes before the clearing below, so a refused extension leaves an earlier load
    // in place. The comparison is case-sensitive.
    if (extension != ".img" && extension != ".eeprom") return fail(MSG_UNSUPPORTED_FORMAT, extension.c_str());
    path_ = p;
    eeproms_.clear();
    sections_.clear();

    std::ifstream in(p);
    if (!in) return fail("%s", strerror(errno));
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string text = whole.str();

    // Outside a block the file reads line by line; inside one, token by token.
    int count = 0;
    // Both loops advance this one position; next_token() captures it by reference and leaves it
    // just behind the token it returned.
    size_t pos = 0;
    auto next_token = [&](std::string& token) {
        const size_t begin = text.find_first_not_of(" \t\r\n\f\v", pos);
        if (begin == std::string::npos) {
            pos = text.size();
            return false;
        }
        const size_t end = text.find_first_of(" \t\r\n\f\v", begin);
        token = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        pos = end == std::string::npos ? text.size() : end;
        ++count;
        return true;
    };
    while (pos < text.size()) {
        const size_t eol = text.find('\n', pos);
        const std::string line = text.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
        pos = eol == std::string::npos ? text.size() : eol + 1;
        ++count;
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#' || line[first] == '\r') continue;
        std::istringstream words(line);
        std::string keyword, name, offset_text, address_text;
        words >> keyword;
        if (keyword != "START") continue;
        words >> name >> offset_text >> address_text;
        char* end1 = nullptr;
        char* end2 = nullptr;
        const unsigned long offset = strtoul(offset_text.c_str(), &end1, 16);
        const unsigned long address = strtoul(address_text.c_str(), &end2, 16);
        // strtoul() leaves its end pointer on the terminating zero for an empty string too, so
        // missing words need their own tests beside the ones for trailing characters.
        if (name.empty() || offset_text.empty() || address_text.empty() || *end1 || *end2 || offset > 0xFFFFFFFFul ||
            address > 0xFF)
            return fail(MSG_BAD_START_LINE, path, count);
        EepromSection block{name, uint8_t(address), uint32_t(offset), 0, 0, {}};
        for (;;) {
            std::string token;
            if (!next_token(token)) return fail(MSG_UNEXPECTED_EOF, path, count);
            if (token == "END") {
                std::string end_name;
                if (!next_token(end_name)) return fail(MSG_MISSING_END_NAME);
                if (end_name != name) return fail(MSG_WRONG_END_NAME, name.c_str(), end_name.c_str());
                break;
            }
            if (!hex_digits(token)) return fail(MSG_BAD_HEX_TOKEN, token.c_str());
            block.bytes.push_back(low_byte(token));
        }
        // The rest of the END line is not a line of its own.
        const size_t eol2 = text.find('\n', pos);
        pos = eol2 == std::string::npos ? text.size() : eol2 + 1;
        sections_.push_back(std::move(block));
    }
    if (sections_.empty()) return fail(MSG_NO_SECTIONS);
    setPrimaryAddress(sections_.front().i2cAddress);
    // File order matters here: place() compares each block with what the earlier blocks have
    // already filled.
    for (const EepromSection& block : sections_)
        if (!place(block)) return false;
    return true;
}

bool EepromImageFile::place(const EepromSection& block) {
    std::vector<uint8_t>& d = eeproms_[block.i2cAddress];
    // A gap is filled with zeros. With 4 bytes present and a block at offset 6, the array grows to
    // 6 and the block is then appended.
    if (d.size() < block.offset) d.resize(block.offset, 0);
    if (d.size() == block.offset) {
        d.insert(d.end(), block.bytes.begin(), block.bytes.end());
        return true;
    }
    // A block that starts inside the data must also end inside it: 2 bytes at offset 1 of a 2-byte
    // array need 3 and are refused. The sum is taken in 64 bits so that it cannot wrap.
    if (uint64_t(block.offset) + block.bytes.size() > d.size())
        return fail(MSG_BLOCK_PAST_END, block.name.c_str(), block.i2cAddress, block.offset,
                    uint32_t(block.bytes.size()), uint32_t(d.size()));
    std::copy(block.bytes.begin(), block.bytes.end(), d.begin() + block.offset);
    return true;
}

bool EepromImageFile::read(uint8_t i2cAddress, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) {
    const auto it = eeproms_.find(i2cAddress);
    if (it == eeproms_.end()) return fail(MSG_NO_SUCH_DEVICE, size, offset, i2cAddress);
    const std::vector<uint8_t>& d = it->second;
    if (uint64_t(offset) + size > d.size()) return fail(MSG_BEYOND_DEVICE, size, offset, i2cAddress, uint32_t(d.size()));
    // The bytes are appended, so what the caller already has in out stays in front of them.
    out.insert(out.end(), d.begin() + offset, d.begin() + offset + size);
    return true;
}

void write_img_block(FILE* file, const char* name, uint32_t offset, uint8_t i2cAddress, const uint8_t* bytes,
                     size_t size) {
    fprintf(file, "START %s %08x %02x\n", name, offset, i2cAddress);
    for (size_t i = 0; i < size; ++i) {
        fprintf(file, " %02x", bytes[i]);
        if (i % 4 == 3) fputc('\n', file);
    }
    // Closes a line of fewer than four bytes; with a multiple of four the loop has already ended
    // the line.
    if (size % 4) fputc('\n', file);
    fprintf(file, "END %s\n\n", name);
}
