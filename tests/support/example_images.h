// A test fixture that builds images with fwgen from the example firmware
// sources and their board files (examples/NAME.fw and examples/NAME.ini).
#pragma once

#include <string>
#include <vector>

#include "tests/support/sim_dir.h"

class ExampleImageTest : public SimDirTest {
protected:
    RunResult fwgen(const std::string& example, const std::string& out, std::vector<std::string> more = {}) {
        const std::string examples = std::string(FWSUITE_SOURCE_DIR) + "/examples/";
        std::vector<std::string> args = {"-fw", examples + example + ".fw", "-conf", examples + example + ".ini",
                                         "-wrimage", out};
        args.insert(args.end(), more.begin(), more.end());
        return run("fwgen", args);
    }
};
