// Drives HcaSetup.dll the way the device installer would, for the wine tests.
//   coinst_driver register        registers a fabric root device in the System class
//   coinst_driver call FN SOURCE  installs a device whose file queue copies the file
//                                 SOURCE (a full path) and calls IbCoInstaller(FN, ...)
// Prints what happened and "IbCoInstaller returned N".
#include <windows.h>
#include <setupapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Sets up SetupAPI state by hand so that the co-installer DLL can be exercised without a real
// device installation. One command leaves a registered root device in the System class for later
// runs to find; the other builds an unregistered adapter with a file queue attached and passes it
// to the DLL's entry point. The steps go in order: set, element, queue, install parameters, call.
// Setup failures are printed with their Windows error and end the program with 1.
const GUID SYSTEM_CLASS = {0x4d36e97d, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
// A class of our own for the adapter being installed.
const GUID ADAPTER_CLASS = {0x5e1b2c4d, 0x7a3f, 0x4e21, {0x9b, 0x11, 0x62, 0x0d, 0x3c, 0x4a, 0x8e, 0x55}};
// A hardware ID property is a list closed by an empty string. The written \0 and the literal's own
// terminator give the two NULs, and sizeof counts both.
const wchar_t ROOT_ID[] = L"{94f41ced-78eb-407c-b5df-958040af0fd8}\0";

using CoInstaller = DWORD(CALLBACK*)(DI_FUNCTION, HDEVINFO, PSP_DEVINFO_DATA, PCOINSTALLER_CONTEXT_DATA);

// Has to be called directly after the failing function, before another API call replaces the
// thread's last error.
int failed(const char* what) {
    std::printf("%s failed: %lu\n", what, GetLastError());
    return 1;
}

int register_root() {
    const HDEVINFO set = SetupDiCreateDeviceInfoList(&SYSTEM_CLASS, nullptr);
    if (set == INVALID_HANDLE_VALUE) return failed("SetupDiCreateDeviceInfoList");
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiCreateDeviceInfoW(set, L"SYSTEM", &SYSTEM_CLASS, L"Fabric root", nullptr, DICD_GENERATE_ID, &data))
        return failed("SetupDiCreateDeviceInfo");
    if (!SetupDiSetDeviceRegistryPropertyW(set, &data, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(ROOT_ID),
                                           sizeof ROOT_ID))
        return failed("SetupDiSetDeviceRegistryProperty");
    // An element that is not registered vanishes with its set; registering it lets another process
    // enumerate the device later.
    if (!SetupDiRegisterDeviceInfo(set, &data, 0, nullptr, nullptr, nullptr)) return failed("SetupDiRegisterDeviceInfo");
    std::printf("registered\n");
    return 0;
}

// Exits with 0 once the entry point has been called, whatever it returned, so the DLL's result has
// to be read from the printed line.
int call(DI_FUNCTION function, const char* source) {
    const HMODULE dll = LoadLibraryA("HcaSetup.dll");
    if (!dll) return failed("LoadLibrary");
    const auto entry = reinterpret_cast<CoInstaller>(reinterpret_cast<void*>(GetProcAddress(dll, "IbCoInstaller")));
    if (!entry) return failed("GetProcAddress");

    const HDEVINFO set = SetupDiCreateDeviceInfoList(&ADAPTER_CLASS, nullptr);
    if (set == INVALID_HANDLE_VALUE) return failed("SetupDiCreateDeviceInfoList");
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiCreateDeviceInfoW(set, L"TESTHCA", &ADAPTER_CLASS, L"Test adapter", nullptr, DICD_GENERATE_ID,
                                  &data))
        return failed("SetupDiCreateDeviceInfo");

    const std::string path = source;
    // For C:\src\a.sys this gives C:\src and a.sys. The path must contain a backslash, since
    // without one both parts would be the whole text.
    const size_t slash = path.rfind('\\');
    const std::string folder = path.substr(0, slash), file = path.substr(slash + 1);
    const HSPFILEQ queue = SetupOpenFileQueue();
    if (queue == INVALID_HANDLE_VALUE) return failed("SetupOpenFileQueue");
    // The copy is only queued. Nothing here commits the queue, so it just gives a scan of the
    // queue a source path to report.
    if (!SetupQueueCopyA(queue, folder.c_str(), nullptr, file.c_str(), nullptr, nullptr, "C:\\windows\\temp",
                         file.c_str(), 0))
        return failed("SetupQueueCopy");
    SP_DEVINSTALL_PARAMS_W params{};
    params.cbSize = sizeof params;
    if (!SetupDiGetDeviceInstallParamsW(set, &data, &params)) return failed("SetupDiGetDeviceInstallParams");
    params.FileQueue = queue;
    // DI_NOVCP tells SetupAPI to use the queue supplied in FileQueue instead of one of its own.
    params.Flags |= DI_NOVCP;
    if (!SetupDiSetDeviceInstallParamsW(set, &data, &params)) return failed("SetupDiSetDeviceInstallParams");

    COINSTALLER_CONTEXT_DATA context{};
    const DWORD result = entry(function, set, &data, &context);
    std::printf("IbCoInstaller returned %lu\n", result);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "register") == 0) return register_root();
    // Base 0 lets FN be written in decimal or, with 0x in front, in hexadecimal.
    if (argc == 4 && std::strcmp(argv[1], "call") == 0)
        return call(static_cast<DI_FUNCTION>(std::strtoul(argv[2], nullptr, 0)), argv[3]);
    std::fputs("usage: coinst_driver register | coinst_driver call FUNCTION SOURCE\n", stderr);
    return 64;
}
