#include "fwgen/source/multi_file.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "common/numbers.h"
#include "fwgen/source/source_messages.h"

namespace {

// Both kinds of file are read in large blocks and split here, which keeps
// line reading close to the speed of the raw read.
constexpr size_t BLOCK_SIZE = 256 * 1024;
constexpr size_t STAMP_PREFIX = 7;  // "<!-- VT": tells a plain file from a compressed one
// No source needs a line this long (data lines hold a few bytes, text lines a
// line of XML or Perl); a longer one is refused before it fills the memory, as
// a small compressed file of one endless line would.
constexpr size_t MAX_LINE_CHARS = 1024 * 1024;

}  // namespace

// Lines of a plain or decompressed stream. Every line ends in "\n": a last line
// without one gets it, and "\r\n" reads as "\n" whether or not the file was
// compressed, so that both forms of one source read the same.
class SourceLines {
public:
    virtual ~SourceLines() = default;

    // False at the end of the input or on a read error (then failed()).
    bool next(std::string_view& line) {
        for (;;) {
            char* begin = buf_.get() + pos_;
            auto* nl = static_cast<char*>(std::memchr(begin, '\n', end_ - pos_));
            if (nl) {
                const size_t len = size_t(nl - begin) + 1;
                pos_ += len;
                if (!carry_.empty()) {
                    carry_.append(begin, len);
                    return take_carry(line);
                }
                if (len > 1 && nl[-1] == '\r') {
                    // The buffer is ours: move the line end over the carriage return.
                    nl[-1] = '\n';
                    line = std::string_view(begin, len - 1);
                } else {
                    line = std::string_view(begin, len);
                }
                return true;
            }
            carry_.append(begin, end_ - pos_);
            pos_ = end_ = 0;
            if (carry_.size() > MAX_LINE_CHARS) {
                too_long_ = true;
                return false;
            }
            const long got = fill(buf_.get(), BLOCK_SIZE);
            if (got < 0) {
                failed_ = true;
                return false;
            }
            if (got == 0) {
                if (carry_.empty()) return false;
                carry_ += '\n';
                return take_carry(line);
            }
            end_ = size_t(got);
        }
    }

    bool failed() const { return failed_; }
    // The lines ended at one longer than MAX_LINE_CHARS.
    bool too_long() const { return too_long_; }
    // Why the last fill failed.
    virtual std::string error_text() = 0;

protected:
    // Up to cap bytes into buf; 0 at the end, negative on error.
    virtual long fill(char* buf, size_t cap) = 0;

private:
    bool take_carry(std::string_view& line) {
        const size_t n = carry_.size();
        if (n > 1 && carry_[n - 2] == '\r') carry_.erase(n - 2, 1);
        held_.swap(carry_);
        carry_.clear();
        line = held_;
        return true;
    }

    std::unique_ptr<char[]> buf_{new char[BLOCK_SIZE]};
    size_t pos_ = 0;
    size_t end_ = 0;
    std::string carry_;  // start of a line that crossed a block boundary
    std::string held_;   // the line last returned from carry_
    bool failed_ = false;
    bool too_long_ = false;
};

namespace {

class PlainLines : public SourceLines {
public:
    explicit PlainLines(int fd) : fd_(fd) {}
    ~PlainLines() override { ::close(fd_); }
    std::string error_text() override { return std::strerror(errno_); }

protected:
    long fill(char* buf, size_t cap) override {
        for (;;) {
            const ssize_t n = ::read(fd_, buf, cap);
            if (n >= 0) return long(n);
            if (errno != EINTR) {
                errno_ = errno;
                return -1;
            }
        }
    }

private:
    int fd_;
    int errno_ = 0;
};

class GzipLines : public SourceLines {
public:
    explicit GzipLines(gzFile file) : file_(file) {}
    ~GzipLines() override { gzclose(file_); }
    std::string error_text() override {
        int code = Z_OK;
        const char* text = gzerror(file_, &code);
        return code == Z_ERRNO ? std::strerror(errno) : text;
    }

protected:
    long fill(char* buf, size_t cap) override {
        const int n = gzread(file_, buf, unsigned(cap));
        if (n != 0) return n;
        // A truncated or corrupt stream ends like a complete one; only the
        // stream's error state tells them apart.
        int code = Z_OK;
        gzerror(file_, &code);
        return code == Z_OK ? 0 : -1;
    }

private:
    gzFile file_;
};

// Reads up to n bytes, retrying short reads; the count read, or -1.
ssize_t read_head(int fd, char* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
        const ssize_t r = ::read(fd, buf + got, n - got);
        if (r == 0) break;
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        got += size_t(r);
    }
    return ssize_t(got);
}

}  // namespace

MultiFile::MultiFile(int32_t device) : stamp_(format_text("<!-- VT%d Firmware image", device)), device_(device) {}

bool MultiFile::read(const std::string& path) {
    sections_.clear();
    has_open_ = false;
    path_ = path;

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(fwgen_source_msg::ERR_OPEN, path.c_str(), std::strerror(errno));
    char head[STAMP_PREFIX];
    const bool plain = read_head(fd, head, STAMP_PREFIX) == ssize_t(STAMP_PREFIX) &&
                       std::memcmp(head, stamp_.data(), STAMP_PREFIX) == 0;
    if (plain) {
        if (::lseek(fd, 0, SEEK_SET) != 0) {
            const int e = errno;
            ::close(fd);
            return fail(fwgen_source_msg::ERR_OPEN, path.c_str(), std::strerror(e));
        }
        PlainLines in(fd);
        if (!read_lines(in)) return false;
        if (in.failed()) return fail(fwgen_source_msg::ERR_READ, path.c_str(), in.error_text().c_str());
        return true;
    }
    ::close(fd);

    errno = 0;
    gzFile gz = gzopen(path.c_str(), "rb");
    if (!gz) {
        const char* why = errno ? std::strerror(errno) : zError(Z_MEM_ERROR);
        return fail(fwgen_source_msg::ERR_OPEN_COMPRESSED, path.c_str(), why);
    }
    gzbuffer(gz, BLOCK_SIZE);
    GzipLines in(gz);
    if (!read_lines(in)) return false;
    if (in.failed())
        return fail(fwgen_source_msg::ERR_READ_COMPRESSED, path.c_str(), in.error_text().c_str());
    return true;
}

// False on a fault in the content; a failing read only ends the lines, and the
// caller reports it.
bool MultiFile::read_lines(SourceLines& in) {
    std::string_view line;
    if (!in.next(line) && in.failed()) return true;
    if (!line.starts_with(std::string_view(stamp_).substr(0, STAMP_PREFIX)))
        return fail(fwgen_source_msg::ERR_INVALID_FORMAT, path_.c_str());
    const std::string_view found = line.substr(0, line.size() - 1);
    if (found != stamp_) {
        return fail(fwgen_source_msg::ERR_BAD_STAMP, stamp_.c_str() + STAMP_PREFIX,
                    std::string(found.substr(STAMP_PREFIX)).c_str());
    }
    // The stamp line is line 1; it lies outside every section, so it needs no
    // further look.
    int32_t n = 2;
    for (; in.next(line); ++n) {
        if (line.starts_with("<section")) {
            if (!open_section(n, line, false)) return false;
        } else if (line.starts_with("<bsection")) {
            if (!open_section(n, line, true)) return false;
        } else if (line.starts_with("</section>")) {
            if (!close_section(n, false)) return false;
        } else if (line.starts_with("</bsection>")) {
            if (!close_section(n, true)) return false;
        } else if (!has_open_) {
            // Comments between sections.
        } else if (!open_.binary) {
            open_.lines.emplace_back(line);
        } else if (!append_data_line(line, bytes_)) {
            return fail(fwgen_source_msg::ERR_BINARY_FORMAT, path_.c_str(), n);
        }
    }
    if (in.too_long())
        return fail(fwgen_source_msg::ERR_LINE_TOO_LONG, path_.c_str(), n, MAX_LINE_CHARS);
    // A section still open at the end is dropped.
    has_open_ = false;
    return true;
}

bool MultiFile::open_section(int32_t n, std::string_view line, bool binary) {
    if (has_open_) return fail(fwgen_source_msg::ERR_NESTED, path_.c_str(), n);
    open_ = SourceSection();
    bytes_.clear();
    if (!get_attr(n, line, "name", open_.name)) return false;
    open_.binary = binary;
    open_.first_line = n + 1;
    if (binary) {
        // All three are read so that the last failing one is the one reported.
        bool ok = get_number_attr(n, line, "beg", open_.beg);
        ok = get_number_attr(n, line, "start", open_.start) && ok;
        if (device_ != SWITCH_DEVICE) ok = get_section_header_cr(n, line, "crstart", open_.crstart) && ok;
        if (!ok) return false;
    }
    has_open_ = true;
    return true;
}

bool MultiFile::close_section(int32_t n, bool binary) {
    if (!has_open_) return fail(fwgen_source_msg::ERR_UNMATCHED_END, path_.c_str(), n);
    if (open_.binary != binary)
        return fail(fwgen_source_msg::ERR_UNMATCHED_TAGS, path_.c_str(), n);
    open_.data.assign(bytes_.begin(), bytes_.end());
    std::string name = open_.name;
    sections_.insert_or_assign(std::move(name), std::move(open_));
    has_open_ = false;
    return true;
}

bool MultiFile::get_attr(int32_t n, std::string_view line, const char* attr, std::string& value) {
    const std::string key = std::string(attr) + "=\"";
    const size_t at = line.find(key);
    if (at == std::string_view::npos)
        return fail(fwgen_source_msg::ERR_ATTR_OMITTED, path_.c_str(), n, attr);
    const size_t from = at + key.size();
    const size_t to = line.find('"', from);
    if (to == std::string_view::npos)
        return fail(fwgen_source_msg::ERR_ATTR_INVALID, path_.c_str(), n, attr);
    value.assign(line.substr(from, to - from));
    return true;
}

bool MultiFile::to_number(int32_t n, const std::string& text, const char* attr, uint32_t& value) {
    if (!parse_u32(text.c_str(), value))
        return fail(fwgen_source_msg::ERR_ATTR_INVALID, path_.c_str(), n, attr);
    return true;
}

bool MultiFile::get_number_attr(int32_t n, std::string_view line, const char* attr, uint32_t& value) {
    std::string text;
    return get_attr(n, line, attr, text) && to_number(n, text, attr, value);
}

bool MultiFile::get_section_header_cr(int32_t n, std::string_view line, const char* attr, uint32_t& value) {
    if (std::strcmp(attr, "crstart") != 0) {
        return fail(fwgen_source_msg::ERR_NOT_CRSTART, attr);
    }
    std::string text;
    if (!get_attr(n, line, attr, text)) return false;
    if (text == "BOOT0") value = CRSTART_BOOT0;
    else if (text == "BOOT2") value = CRSTART_BOOT2;
    else if (text == "BOOT3") value = CRSTART_BOOT3;
    else return to_number(n, text, attr, value);
    return true;
}

const SourceSection* MultiFile::find(const std::string& name) const {
    const auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : &it->second;
}

SourceSection* MultiFile::find(const std::string& name) {
    const auto it = sections_.find(name);
    return it == sections_.end() ? nullptr : &it->second;
}

std::vector<std::string> MultiFile::binary_names() const {
    std::vector<std::string> names;
    for (const auto& [name, s] : sections_)
        if (s.binary) names.push_back(name);
    return names;
}

std::vector<std::string> MultiFile::crspace_names() const {
    std::vector<std::string> names;
    for (const auto& [name, s] : sections_)
        if (s.is_crspace()) names.push_back(name);
    return names;
}
