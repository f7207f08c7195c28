// Writes a text image file: the empty first line, the header directives, the
// failsafe directives and the blocks, in the form every reader of it expects.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/last_error.h"
#include "imgfile/img_records.h"

class ImgWriter : public LastError {
public:
    // A writer that opens its own file with open().
    ImgWriter() = default;
    // A writer on a file that stays the caller's.
    explicit ImgWriter(FILE* borrowed) : file_(borrowed) {}
    ~ImgWriter();
    ImgWriter(const ImgWriter&) = delete;
    ImgWriter& operator=(const ImgWriter&) = delete;

    // Opens (replacing) the file as text.
    bool open(const std::string& path);
    // Flushes and closes an owned file; false when anything written was lost.
    bool close();
    FILE* file() const { return file_; }

    void empty_line();
    // DEVICE_TYPE, the version lines, the DEVMAP lines and the REPLACE lines,
    // each group followed by an empty line.
    void header(const ImgHeader& header);
    // An adapter's failsafe directives: pointer sector, signature and image
    // position of copy 0 and then copy 1, each followed by an empty line, and
    // one more empty line after both.
    void adapter_failsafe(uint32_t ps0, uint32_t image0, uint32_t ps1, uint32_t image1);
    // A switch's failsafe directives: the EEPROM at which copy 0 and copy 1 begin.
    void switch_failsafe(uint8_t eeprom0, uint8_t eeprom1);
    // One block: START line, the bytes four to a line, END line, empty line.
    void block(const std::string& name, uint32_t position, uint8_t device, const uint8_t* bytes, size_t size);

private:
    void put(const std::string& text);
    FILE* file_ = nullptr;
    bool owned_ = false;
};

// The block form alone, appended to a text: shared by every writer of blocks.
void append_img_block(std::string& out, const std::string& name, uint32_t position, uint8_t device,
                      const uint8_t* bytes, size_t size);
