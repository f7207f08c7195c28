/*
 * Carries out the co-installer's device steps with SetupAPI calls, turning opaque list and element
 * handles back into the Windows types for each call. Failing calls go through fail(), which stores
 * the Windows error and returns false. Installing a device takes a fixed path: create a list and
 * an element, set its hardware ID and driver path, build the driver list, select a driver, then
 * register and install. Lists and driver lists stay allocated until the caller destroys them.
 */
#include "install/win/win_device_installer.h"

#include "install/hcasetup/co_installer.h"

namespace {

// The System setup class.
const GUID SYSTEM_CLASS = {0x4d36e97d, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
constexpr uint32_t ERROR_FILENAME_EXCED_RANGE_CODE = 206;

HDEVINFO set_of(DevList list) { return reinterpret_cast<HDEVINFO>(list); }
PSP_DEVINFO_DATA data_of(DevElem elem) { return reinterpret_cast<PSP_DEVINFO_DATA>(elem); }
// The cast works because wchar_t has 16 bits on Windows. The pointer belongs to text and is good
// only while that string lives unchanged.
const wchar_t* wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
// Copies up to the first NUL, so the input must be terminated and not null.
std::u16string from_wide(const wchar_t* text) { return std::u16string(reinterpret_cast<const char16_t*>(text)); }

// Takes the caller's callback through SetupAPI's untyped context pointer; it is borrowed for the
// length of one scan.
struct ScanContext {
    const DeviceInstaller::ScanCallback* on_notify;
};

// Every notification is forwarded, with an empty source unless it is an extended queue scan that
// names one. Returning 0 (NO_ERROR) lets the scan go on to the next file, where another value
// would stop it.
UINT CALLBACK scan_callback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR) {
    const auto* ctx = static_cast<ScanContext*>(context);
    std::u16string source;
    if (notification == SPFILENOTIFY_QUEUESCAN_EX && param1) {
        const auto* paths = reinterpret_cast<const FILEPATHS_W*>(param1);
        if (paths->Source) source = from_wide(paths->Source);
    }
    (*ctx->on_notify)(notification, source);
    return 0;
}

}  // namespace

// Must run straight after the failing call, before another Windows call can overwrite the last
// error.
bool WinDeviceInstaller::fail() { return fail_with(GetLastError()); }

bool WinDeviceInstaller::fail_with(uint32_t error) {
    error_ = error;
    return false;
}

bool WinDeviceInstaller::get_system_class_devices(DevList& list) {
    // With flags of 0 the set is not limited to devices that are present now, so it also holds
    // ones that are merely registered.
    const HDEVINFO set = SetupDiGetClassDevsW(&SYSTEM_CLASS, nullptr, nullptr, 0);
    if (set == INVALID_HANDLE_VALUE) return fail();
    list = list_of(set);
    return true;
}

// Callers count index up from 0 until this returns false; past the last device the error is
// ERROR_NO_MORE_ITEMS. Each success stores another element, which elem points to.
bool WinDeviceInstaller::enum_device(DevList list, uint32_t index, DevElem& elem) {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInfo(set_of(list), index, &data)) return fail();
    elements_.push_back(data);
    elem = element_of(&elements_.back());
    return true;
}

bool WinDeviceInstaller::get_hardware_id(DevList list, DevElem elem, uint32_t buffer_bytes, std::u16string& ids) {
    // Rounds an odd byte count up to whole characters, so 5 bytes get a buffer of 3 characters and
    // the API cannot write past it.
    std::u16string buffer((buffer_bytes + 1) / 2, u'\0');
    DWORD type = 0;
    DWORD required = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(set_of(list), data_of(elem), SPDRP_HARDWAREID, &type,
                                           reinterpret_cast<BYTE*>(buffer.data()), buffer_bytes, &required))
        return fail();
    // required counts bytes, terminators included: 10 bytes leave 5 characters. The NULs between
    // and after the IDs therefore stay in the result.
    buffer.resize(std::min<size_t>(buffer.size(), required / 2));
    ids = buffer;
    return true;
}

void WinDeviceInstaller::destroy_list(DevList list) { SetupDiDestroyDeviceInfoList(set_of(list)); }

bool WinDeviceInstaller::has_file_queue(DevList list, DevElem elem, bool& has) {
    SP_DEVINSTALL_PARAMS_W params{};
    params.cbSize = sizeof params;
    if (!SetupDiGetDeviceInstallParamsW(set_of(list), data_of(elem), &params)) return fail();
    // Both null and INVALID_HANDLE_VALUE count as having no queue.
    has = params.FileQueue && params.FileQueue != INVALID_HANDLE_VALUE;
    return true;
}

// Hands FileQueue over unchecked, so has_file_queue should be asked first. result is written only
// when the scan succeeds.
bool WinDeviceInstaller::scan_file_queue(DevList list, DevElem elem, const ScanCallback& on_notify,
                                         uint32_t& result) {
    SP_DEVINSTALL_PARAMS_W params{};
    params.cbSize = sizeof params;
    if (!SetupDiGetDeviceInstallParamsW(set_of(list), data_of(elem), &params)) return fail();
    ScanContext context{&on_notify};
    DWORD scan_result = 0;
    if (!SetupScanFileQueueW(params.FileQueue, SPQ_SCAN_USE_CALLBACKEX, nullptr, scan_callback, &context,
                             &scan_result))
        return fail();
    result = scan_result;
    return true;
}

// Makes an empty set tied to the System class, to be filled by create_device_info, unlike
// get_system_class_devices, which returns existing devices.
bool WinDeviceInstaller::create_system_list(DevList& list) {
    const HDEVINFO set = SetupDiCreateDeviceInfoList(&SYSTEM_CLASS, nullptr);
    if (set == INVALID_HANDLE_VALUE) return fail();
    list = list_of(set);
    return true;
}

bool WinDeviceInstaller::create_device_info(DevList list, const std::u16string& name,
                                            const std::u16string& description, DevElem& elem) {
    SP_DEVINFO_DATA data{};
    data.cbSize = sizeof data;
    // DICD_GENERATE_ID makes name the stem of a new unique instance ID; without it, name would
    // have to be a complete instance ID.
    if (!SetupDiCreateDeviceInfoW(set_of(list), wide(name), &SYSTEM_CLASS, wide(description), nullptr,
                                  DICD_GENERATE_ID, &data))
        return fail();
    elements_.push_back(data);
    elem = element_of(&elements_.back());
    return true;
}

bool WinDeviceInstaller::set_hardware_id(DevList list, DevElem elem, const std::u16string& ids) {
    // Sends exactly the characters in ids, two bytes each, and adds no terminator. The caller must
    // include the closing NULs of the list in the string.
    if (!SetupDiSetDeviceRegistryPropertyW(set_of(list), data_of(elem), SPDRP_HARDWAREID,
                                           reinterpret_cast<const BYTE*>(ids.data()),
                                           static_cast<DWORD>(ids.size() * 2)))
        return fail();
    return true;
}

bool WinDeviceInstaller::os_major_version(uint32_t& major) {
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExW(&version)) return fail();
    major = version.dwMajorVersion;
    return true;
}

// Gives the first match only, as a bare file name without the folder from the pattern.
bool WinDeviceInstaller::find_first_file(const std::u16string& pattern, std::u16string& name) {
    WIN32_FIND_DATAW found{};
    const HANDLE h = FindFirstFileW(wide(pattern), &found);
    if (h == INVALID_HANDLE_VALUE) return fail();
    name = from_wide(found.cFileName);
    FindClose(h);
    return true;
}

bool WinDeviceInstaller::set_install_params(DevList list, DevElem elem, const std::u16string& driver_path) {
    SP_DEVINSTALL_PARAMS_W params{};
    params.cbSize = sizeof params;
    // DriverPath holds MAX_PATH (260) characters with its terminator, so 259 is the longest path
    // that fits. The copy adds no NUL; the zeroed structure supplies it.
    if (driver_path.size() >= MAX_PATH) return fail_with(ERROR_FILENAME_EXCED_RANGE_CODE);
    driver_path.copy(reinterpret_cast<char16_t*>(params.DriverPath), driver_path.size());
    if (!SetupDiSetDeviceInstallParamsW(set_of(list), data_of(elem), &params)) return fail();
    return true;
}

bool WinDeviceInstaller::build_driver_list(DevList list, DevElem elem) {
    // The search follows the element's DriverPath, so set_install_params has to come before this
    // call to have an effect.
    if (!SetupDiBuildDriverInfoList(set_of(list), data_of(elem), SPDIT_CLASSDRIVER)) return fail();
    return true;
}

bool WinDeviceInstaller::enum_driver(DevList list, DevElem elem, uint32_t index, std::u16string& description) {
    SP_DRVINFO_DATA_W driver{};
    driver.cbSize = sizeof driver;
    if (!SetupDiEnumDriverInfoW(set_of(list), data_of(elem), SPDIT_CLASSDRIVER, index, &driver)) return fail();
    description = from_wide(driver.Description);
    return true;
}

void WinDeviceInstaller::destroy_driver_list(DevList list, DevElem elem) {
    SetupDiDestroyDriverInfoList(set_of(list), data_of(elem), SPDIT_CLASSDRIVER);
}

bool WinDeviceInstaller::set_selected_device(DevList list, DevElem elem) {
    if (!SetupDiSetSelectedDevice(set_of(list), data_of(elem))) return fail();
    return true;
}

// Looks the driver up again by index, because enum_driver hands out just the description. The
// index must come from the same driver list, not one rebuilt since.
bool WinDeviceInstaller::set_selected_driver(DevList list, DevElem elem, uint32_t index) {
    SP_DRVINFO_DATA_W driver{};
    driver.cbSize = sizeof driver;
    if (!SetupDiEnumDriverInfoW(set_of(list), data_of(elem), SPDIT_CLASSDRIVER, index, &driver)) return fail();
    if (!SetupDiSetSelectedDriverW(set_of(list), data_of(elem), &driver)) return fail();
    return true;
}

bool WinDeviceInstaller::register_device(DevList list, DevElem elem) {
    // SPRDI_FIND_DUPS makes registration fail if the device already exists, instead of adding a
    // second instance.
    if (!SetupDiRegisterDeviceInfo(set_of(list), data_of(elem), SPRDI_FIND_DUPS, nullptr, nullptr, nullptr))
        return fail();
    return true;
}

// Installs the driver chosen with set_selected_driver, so the selection has to be made beforehand.
bool WinDeviceInstaller::install_device(DevList list, DevElem elem) {
    if (!SetupDiInstallDevice(set_of(list), data_of(elem))) return fail();
    return true;
}
