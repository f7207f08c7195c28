// runsvc on Linux: the service over the POSIX layers.
#include "install/runsvc/ini_profile.h"
#include "install/runsvc/posix_platform.h"
#include "install/runsvc/service.h"

int main(int argc, char** argv) {
    // The monitor thread runs until the process ends, so what it uses is never destroyed;
    // held in statics, it stays reachable to the end (no leak for a leak checker).
    static auto* processes = new PosixProcesses;
    static auto* manager = new PosixServiceManager;
    static auto* host = new PosixServiceHost;
    static auto* profile = new IniProfile;
    static auto* out = new StdioDebugOutput;
    static auto* service = new Runsvc(RunsvcBuild{"runsvc", false}, RunsvcPlatform{*processes, *manager, *host, *profile, *out});
    return service->main(std::vector<std::string>(argv + 1, argv + argc));
}
