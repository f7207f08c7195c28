// The remote burner's list splitting and error classification of a server's
// response text.
#include <cstdint>
#include <string>

#include "netburn/client_socket.h"
#include "netburn/korva_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        for (const std::string& element : Response::TclSplit(text))
            if (element.size() > text.size()) __builtin_trap();
    } catch (const KorvaError&) {
    }
    try {
        if (Response::isError(text)) Response::errorText(text);
    } catch (const KorvaError&) {
    }
    return 0;
}
