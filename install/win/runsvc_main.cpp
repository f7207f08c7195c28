// runsvc1/2/3.exe: the service over the Windows layers. Each build gets its
// default service name and start type from the build.
#include "install/runsvc/service.h"
#include "install/win/win_debug_output.h"
#include "install/win/win_service_platform.h"

int main(int argc, char** argv) {
    // The monitor thread runs until the process ends, so what it uses is never destroyed.
    auto* processes = new WinProcesses;
    auto* manager = new WinServiceManager;
    auto* host = new WinServiceHost;
    auto* profile = new WinProfile;
    auto* out = new WinDebugOutput;
    auto* service = new Runsvc(RunsvcBuild{RUNSVC_NAME, RUNSVC_AUTO_START != 0},
                               RunsvcPlatform{*processes, *manager, *host, *profile, *out});
    return service->main(std::vector<std::string>(argv + 1, argv + argc));
}
