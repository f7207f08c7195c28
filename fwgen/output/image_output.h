// Writing a built image to the file named on the command line, in the chosen
// format. ImageOutput does what every image kind shares (the format keyword,
// the text file with its first line and header); each kind writes its
// failsafe directives and its body.
#pragma once

#include <cstdint>
#include <string>

#include "common/last_error.h"
#include "imgfile/img_records.h"
#include "imgfile/img_writer.h"

class OutputFiles;
class ParamDb;

enum ImageFormat : int {
    FORMAT_IMAGE = 0,   // text image (.img)
    FORMAT_DWORDS = 1,  // word list with comments (switch images)
    FORMAT_BINARY = 2,
};

// The format of a -format keyword, whatever its letter case; nullptr means
// none given (the text image). False for an unknown keyword.
bool lookup_format(const char* keyword, ImageFormat& format);

class ImageOutput : public LastError {
public:
    virtual ~ImageOutput() = default;

    // Writes the image: an unknown keyword fails before any file is touched;
    // the text formats get the empty first line, the header (text image only)
    // and, for failsafe images, the failsafe directives before the body. The
    // files are opened through files, which puts them in place when the run
    // commits it; without it, they are put in place when the write succeeds.
    bool write(const std::string& path, const char* keyword, uint32_t device_id, OutputFiles* files = nullptr);

    bool failsafe = false;
    ImgHeader header;  // records of the build; the device id is set by write

protected:
    virtual void write_failsafe_header(ImgWriter& text) = 0;
    // text is the open text file for formats 0 and 1, nullptr for binary.
    virtual bool write_body(ImgWriter* text, const std::string& path, ImageFormat format) = 0;
    // Opens a binary file of the image for writing (nullptr after the failure
    // is set) and closes it again (false after a write error).
    FILE* open_binary(const std::string& path);
    bool close_binary(FILE* file);

private:
    bool write_files(const std::string& path, ImageFormat format);
    OutputFiles* files_ = nullptr;
};

// The version lines of the header: FWInfo.FW_VER_MAJOR, _MINOR and _SUBMINOR,
// each where the definitions have it.
void fill_version_lines(ParamDb& params, ImgHeader& header);
