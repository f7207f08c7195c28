// HcaSetup.dll: the co-installer entry point that the device installer calls.
#include <windows.h>
#include <setupapi.h>

#include "install/hcasetup/co_installer.h"
#include "install/win/win_debug_output.h"
#include "install/win/win_device_installer.h"

// Passes a co-installer call on to ib_co_installer, with the set and element recast as opaque
// handles. The installer and output objects live for one call, so no error or element carries over
// to the next.
extern "C" __declspec(dllexport) DWORD CALLBACK IbCoInstaller(DI_FUNCTION install_function, HDEVINFO set,
                                                              PSP_DEVINFO_DATA data, PCOINSTALLER_CONTEXT_DATA) {
    WinDeviceInstaller installer;
    WinDebugOutput out;
    return ib_co_installer(installer, out, install_function, WinDeviceInstaller::list_of(set),
                           WinDeviceInstaller::element_of(data));
}
