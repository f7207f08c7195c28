/*
 * Loads an image file whole into memory and serves bounds-checked reads from that copy. open()
 * must succeed before a read can; it first drops the previous image, so after a failed open
 * nothing is loaded. Both read methods pass through check_read(), which leaves the reason for a
 * refusal as the error text.
 */
#include "fwburn/image/file_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "fwburn/flash/flash_messages.h"
#include "fwburn/image/image_messages.h"
#include "fwburn/image/platform/image_file.h"
#include "hcaimage/prolog_layout.h"

namespace fwburn {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

}  // namespace

bool FileImage::open(const char* name) {
    close();
    int error = 0;
    std::unique_ptr<FILE, FileCloser> file(open_regular_file(name, error));
    if (!file)
        return fail(fwburn_image_msg::ERR_FILE_OPEN, name,
                    error ? strerror(error) : fwburn_image_msg::ERR_NOT_REGULAR_FILE);
    long size = -1;
    if (fseek(file.get(), 0, SEEK_END) == 0) size = ftell(file.get());
    if (size < 0 || fseek(file.get(), 0, SEEK_SET) != 0)
        return fail(fwburn_image_msg::ERR_FILE_SIZE, name, strerror(errno));
    if (size % 4 != 0) return fail(fwburn_image_msg::ERR_FILE_ALIGN, name);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const size_t got = fread(bytes.data(), 1, bytes.size(), file.get());
    if (got != bytes.size()) {
        if (ferror(file.get())) return fail(fwburn_image_msg::ERR_FILE_READ, name, strerror(errno));
        return fail(fwburn_image_msg::ERR_FILE_SHORT_READ, name, int(got), size);
    }
    // The members change once the whole file has been read, so an early return above leaves the
    // closed state that close() set.
    data_ = std::move(bytes);
    opened_ = true;
    return true;
}

void FileImage::close() {
    data_.clear();
    data_.shrink_to_fit();
    opened_ = false;
}

bool FileImage::check_read(uint32_t address, uint32_t length) {
    if (address % 4 != 0) return fail(fwburn_flash_msg::ERR_ADDRESS_ALIGN);
    if (length % 4 != 0) return fail(fwburn_flash_msg::ERR_LENGTH_ALIGN);
    if (!opened_) return fail(fwburn_image_msg::ERR_FILE_NOT_LOADED);
    // The sum is taken in 64 bits: in 32 bits, address 0xFFFFFFFC plus length 8 would wrap to 4
    // and pass.
    if (uint64_t(address) + length > data_.size())
        return fail(fwburn_image_msg::ERR_FILE_LIMITS, length, address, unsigned(data_.size()));
    return true;
}

bool FileImage::read(uint32_t address, void* buffer, uint32_t length, bool) {
    if (!check_read(address, length)) return false;
    // An empty image may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (length) memcpy(buffer, data_.data() + address, length);
    return true;
}

bool FileImage::read4(uint32_t address, uint32_t* word) { return read(address, word, 4); }

uint32_t FileImage::get_sector_size() { return failsafe_sector_size(data_.data(), data_.size()); }

}  // namespace fwburn
