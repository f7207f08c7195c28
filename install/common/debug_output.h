// Where the installation helpers report: the debugger output channel and, on a
// few paths, the console.
#pragma once

#include <cstdio>
#include <string>

class DebugOutput {
public:
    virtual ~DebugOutput() = default;
    // One message to the debugger output channel.
    virtual void debug(const std::string& text) = 0;
    // One message to the console (standard output).
    virtual void console(const std::string& text) = 0;
    // One message to standard error: why a program run from the console failed.
    virtual void error(const std::string& text) = 0;
};

// Keeps what was said, for the logic tests.
class MemoryDebugOutput : public DebugOutput {
public:
    void debug(const std::string& text) override { debug_text += text; }
    void console(const std::string& text) override { console_text += text; }
    void error(const std::string& text) override { error_text += text; }

    std::string debug_text;
    std::string console_text;
    std::string error_text;
};

// Debugger output to standard error and console text to standard output, where
// no debugger channel exists.
class StdioDebugOutput : public DebugOutput {
public:
    void debug(const std::string& text) override { std::fputs(text.c_str(), stderr); }
    void console(const std::string& text) override {
        std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
    }
    void error(const std::string& text) override { std::fputs(text.c_str(), stderr); }
};
