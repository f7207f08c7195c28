// runsvc on Linux: the service over the POSIX layers.
#include "install/runsvc/ini_profile.h"
#include "install/runsvc/posix_platform.h"
#include "install/runsvc/service.h"

int main(int argc, char** argv) {
    // The monitor thread runs until the process ends, so what it uses is never destroyed.
    auto* processes = new PosixProcesses;
    auto* manager = new PosixServiceManager;
    auto* host = new PosixServiceHost;
    auto* profile = new IniProfile;
    auto* out = new StdioDebugOutput;
    auto* service = new Runsvc(RunsvcBuild{"runsvc", false}, RunsvcPlatform{*processes, *manager, *host, *profile, *out});
    return service->main(std::vector<std::string>(argv + 1, argv + argc));
}
