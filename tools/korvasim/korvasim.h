// korvasim's command line: reads the options and devices, starts the server
// and serves until SIGTERM.
#pragma once

#include <string>
#include <vector>

#include "common/last_error.h"
#include "tools/korvasim/korva_server.h"

struct KorvasimSetup {
    std::vector<ServedDevice> devices;
    ServerOptions options;
    bool help = false;
    bool version = false;
};

// Parses the arguments (without the program name).
bool parse_korvasim_args(const std::vector<std::string>& args, KorvasimSetup& out, LastError& err);
// Runs korvasim; returns the exit status.
int korvasim_main(const std::vector<std::string>& args);
