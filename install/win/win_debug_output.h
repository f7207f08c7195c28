// The debugger output channel of Windows, and the console.
#pragma once

#include <windows.h>

#include <cstdio>

#include "install/common/debug_output.h"
#include "install/hcasetup/co_installer.h"

// Sends debug text to an attached debugger as UTF-16, which fits wchar_t on Windows, and other
// text to the standard streams. Console output is flushed at each call, so it appears at once even
// through a pipe.
class WinDebugOutput : public DebugOutput {
public:
    void debug(const std::string& text) override {
        const std::u16string wide = widen(text);
        OutputDebugStringW(reinterpret_cast<const wchar_t*>(wide.c_str()));
    }
    void console(const std::string& text) override {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
    void error(const std::string& text) override { std::fputs(text.c_str(), stderr); }
};
