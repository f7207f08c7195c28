/*
 * Carries out the flash maintenance commands on the device and source held in the command context.
 * Each command first turns its positional parameters into numbers, then calls the flash or the
 * source, and on failure prints its own message and returns false, so a caller has only the status
 * to handle. Words are big-endian on the command line and in the flash. Parameters are checked
 * before the flash is touched, so a malformed one changes nothing.
 */
#include "fwburn/flash_commands.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/be_words.h"
#include "common/numbers.h"
#include "fwburn/flash/cfi_flash.h"
#include "fwburn/image/file_image.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/flash/flash_messages.h"
#include "fwburn/messages.h"

namespace fwburn {

namespace {

// Selects which message number_param prints for a malformed parameter; the parsing is the same for
// all four.
enum class ParamKind { ADDRESS, LENGTH, SIZE, DATA };

// Reads parameter `index` as an unsigned number with a base prefix; a missing
// or malformed parameter prints its message and fails.
bool number_param(const CommandContext& ctx, size_t index, const char* name, ParamKind kind, uint32_t& out) {
    if (index >= ctx.params.size()) {
        printf(fwburn_msg::MISSED_CMD_PARAM, name, ctx.name);
        return false;
    }
    const char* text = ctx.params[index].c_str();
    // An empty parameter is a slip (an unset shell variable), not address 0.
    if (*text && parse_u32(text, out)) return true;
    switch (kind) {
        case ParamKind::ADDRESS: printf(fwburn_msg::INVALID_ADDRESS, text); break;
        case ParamKind::LENGTH: printf(fwburn_msg::INVALID_LENGTH, text); break;
        case ParamKind::SIZE: printf(fwburn_msg::INVALID_SIZE, text); break;
        case ParamKind::DATA: printf(fwburn_msg::INVALID_DATA, text); break;
    }
    return false;
}

bool address_param(const CommandContext& ctx, size_t index, uint32_t& out) {
    return number_param(ctx, index, "<ADDR>", ParamKind::ADDRESS, out);
}

bool data_param(const CommandContext& ctx, size_t index, uint32_t& out) {
    return number_param(ctx, index, "<DATA>", ParamKind::DATA, out);
}

// Returns false so that a command can end in "write || write_failed(text)", which prints only when
// the write has failed.
bool write_failed(const char* text) {
    printf(fwburn_msg::WRITE_FAILED, text);
    return false;
}

// unique_ptr does not call its deleter for a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

}  // namespace

// Opening with "wb" empties an existing file, even when the read then fails.
bool save_range(ImageSource& source, uint32_t address, uint32_t length, const char* path) {
    std::unique_ptr<FILE, FileCloser> out(fopen(path, "wb"));
    if (!out) {
        fputs(fwburn_msg::CANT_OPEN_OUTPUT, stderr);
        perror(path);
        return false;
    }
    // A length beyond the source fails here, before it is allocated.
    std::vector<uint8_t> bytes;
    if (source.check_read(address, length)) bytes.resize(length);
    // A failed check leaves the vector empty, so the size comparison stops here with the check's
    // error text. For length 0 the sizes agree either way, and read itself decides.
    if (bytes.size() != length || !source.read(address, bytes.data(), length)) {
        printf(fwburn_msg::READ_FAILED, source.err());
        return false;
    }
    // The flush brings out errors of buffered data, such as a full disk, while they can still be
    // reported; the closer ignores the result of fclose.
    if (fwrite(bytes.data(), 1, bytes.size(), out.get()) != bytes.size() || fflush(out.get()) != 0) {
        perror(fwburn_msg::WRITE_ERROR);
        return false;
    }
    return true;
}

bool run_rw(CommandContext& ctx) {
    uint32_t address, word = 0;
    if (!address_param(ctx, 0, address)) return false;
    if (!ctx.flash->read4(address, &word)) {
        printf(fwburn_msg::READ_FAILED, ctx.flash->err());
        return false;
    }
    // read4 gives the bytes in flash order, so they are swapped as needed: 11 12 13 14 prints as
    // 0x11121314.
    printf(fwburn_msg::WORD, be32_to_host(word));
    return true;
}

bool run_rb(CommandContext& ctx) {
    uint32_t address, length;
    if (!address_param(ctx, 0, address) || !number_param(ctx, 1, "<LENGTH>", ParamKind::LENGTH, length))
        return false;
    // With a file name the bytes are saved raw; without one they are printed as words.
    if (ctx.params.size() == 3) return save_range(*ctx.source, address, length, ctx.params[2].c_str());

    std::vector<uint8_t> bytes;
    if (ctx.source->check_read(address, length)) bytes.resize(length);
    if (bytes.size() != length || !ctx.source->read(address, bytes.data(), length)) {
        printf(fwburn_msg::READ_FAILED, ctx.source->err());
        return false;
    }
    // Each step takes four bytes, so length must be a multiple of 4; a flash source refuses
    // others, such as 6, in the read above.
    for (uint32_t i = 0; i < length; i += 4) printf(fwburn_msg::WORD_IN_LINE, get_be32(bytes.data() + i));
    printf("\n");
    return true;
}

bool run_ww(CommandContext& ctx) {
    uint32_t address, data;
    if (!address_param(ctx, 0, address) || !data_param(ctx, 1, data)) return false;
    // write_word keeps the rest of the sector, and neither erases nor programs when the word
    // already holds the value.
    return ctx.flash->write_word(address, data) || write_failed(ctx.flash->err());
}

bool run_wwne(CommandContext& ctx) {
    uint32_t address, data;
    if (!address_param(ctx, 0, address) || !data_param(ctx, 1, data)) return false;
    uint8_t bytes[4];
    put_be32(bytes, data);
    // The first flag keeps the write from erasing, so bits can only be cleared: 0x5a over 0xf0
    // leaves 0x50, and verification fails.
    return ctx.flash->write(address, bytes, 4, true, false) || write_failed(ctx.flash->err());
}

bool run_wb(CommandContext& ctx) {
    if (ctx.params.empty()) {
        printf(fwburn_msg::MISSED_CMD_PARAM, "<IN_FILENAME>", ctx.name);
        return false;
    }
    uint32_t address;
    // The file name comes first here, so the address is parameter 1; it is checked before the file
    // is opened.
    if (!address_param(ctx, 1, address)) return false;
    FileImage input;
    if (!input.open(ctx.params[0].c_str())) {
        printf(fwburn_msg::IMAGE_OPEN_FAILED, input.err());
        return false;
    }
    LastError err;
    return write_with_progress(*ctx.flash, address, input.data().data(), input.get_size(), !ctx.options.silent,
                               err) ||
           write_failed(err.err());
}

bool run_wbne(CommandContext& ctx) {
    uint32_t address, size;
    if (!address_param(ctx, 0, address) || !number_param(ctx, 1, "<SIZE>", ParamKind::SIZE, size)) return false;
    if (size % 4 != 0) {
        printf(fwburn_msg::INVALID_SIZE, ctx.params[1].c_str());
        return false;
    }
    std::vector<uint8_t> bytes;
    // All words are parsed before anything is written. Size counts bytes, so 12 needs three words,
    // and a missing one ends the command. The vector grows word by word, so a huge size runs out
    // of parameters before it takes memory.
    for (uint32_t i = 0; i < size / 4; ++i) {
        uint32_t word;
        if (!data_param(ctx, 2 + i, word)) return false;
        append_be32(bytes, word);
    }
    return ctx.flash->write(address, bytes.data(), size, true, false) || write_failed(ctx.flash->err());
}

bool run_erase(CommandContext& ctx) {
    uint32_t address;
    if (!address_param(ctx, 0, address)) return false;
    // Any address within a sector will do: with 0x10000-byte sectors, 0x7FFF0 erases the one at
    // 0x70000.
    if (!ctx.flash->erase_sector(address & ctx.flash->get_sector_mask())) {
        printf(fwburn_msg::ERASE_FAILED, ctx.flash->err());
        return false;
    }
    return true;
}

bool run_cfi(CommandContext& ctx) {
    CfiRecord record;
    // The cast gives null for a flash that is not a CfiFlash; its report is then built from the
    // geometry already known, so the command works for those devices too.
    if (CfiFlash* cfi = dynamic_cast<CfiFlash*>(ctx.flash)) {
        // The part is asked again, so the report shows what it answers now.
        if (!cfi->requery(record)) {
            printf(fwburn_msg::CFI_FAILED, cfi->err());
            return false;
        }
    } else {
        record = record_from_geometry(ctx.flash->geometry());
    }
    fputs(format_cfi(record).c_str(), stdout);
    return true;
}

}  // namespace fwburn
