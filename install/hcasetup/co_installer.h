// The adapter class co-installer: when an adapter is installed, make sure one
// fabric root device exists, creating it with the fabric driver from the
// adapter's driver package when it does not.
#pragma once

#include <cstdint>
#include <string>

#include "install/common/debug_output.h"
#include "install/hcasetup/device_installer.h"

// The hardware id that marks the fabric root, and the description of the
// device and of its driver.
constexpr const char16_t* FABRIC_ROOT_HARDWARE_ID = u"{94f41ced-78eb-407c-b5df-958040af0fd8}";
constexpr const char16_t* FABRIC_DESCRIPTION = u"Vantrel InfiniBand Fabric";
// The bus driver's folder next to the package folder in the driver store.
constexpr const char16_t* BUS_INF_PATTERN = u"\\ib_bus.inf_*";
constexpr const char16_t* SYSTEM_DEVICE_NAME = u"SYSTEM";

// Install function codes and the Win32 codes the co-installer returns itself.
constexpr uint32_t INSTALL_DEVICE_FUNCTION = 2;
constexpr uint32_t ERROR_FILE_NOT_FOUND_CODE = 2;
constexpr uint32_t ERROR_NO_MORE_ITEMS_CODE = 259;
constexpr uint32_t ERROR_INSUFFICIENT_BUFFER_CODE = 122;
constexpr uint32_t ERROR_ALREADY_EXISTS_CODE = 183;
constexpr uint32_t ERROR_NOT_FOUND_CODE = 1168;
constexpr uint32_t NO_FILE_QUEUE_ERROR = 0xE000022B;
constexpr uint32_t ERROR_DUPLICATE_FOUND_CODE = 0xE0000206;

// Paths are cut to this many wide characters, the terminating NUL included.
constexpr size_t MAX_PATH_CHARS = 260;
// The hardware-ID property is read into a buffer of this many bytes.
constexpr uint32_t HARDWARE_ID_BUFFER_BYTES = 256;

// The co-installer entry: acts on the install-device request for the element
// `elem` of `list` and returns a Win32 error code (0 for success).
uint32_t ib_co_installer(DeviceInstaller& installer, DebugOutput& out, uint32_t install_function, DevList list,
                         DevElem elem);

// UTF-8 form of a wide text, for messages.
std::string narrow(const std::u16string& text);
std::u16string widen(const std::string& text);
