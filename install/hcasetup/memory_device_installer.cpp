/*
 * Plays the system's device installation calls on plain containers. Device lists hold copies of
 * the machine's devices, and changes reach the machine through register_device and install_device.
 * A caller opens a list, works on its elements through one-based handles, and to install a driver
 * goes through set_install_params, build_driver_list and set_selected_driver before
 * install_device. Each operation that can fail first looks in failures for a forced error; error_
 * keeps the code of the latest failure, which a later success does not reset.
 */
#include "install/hcasetup/memory_device_installer.h"

#include "install/hcasetup/co_installer.h"

namespace {

constexpr uint32_t ERROR_INVALID_HANDLE_CODE = 6;
constexpr uint32_t ERROR_INVALID_PARAMETER_CODE = 87;
constexpr uint32_t ERROR_NO_DRIVER_SELECTED_CODE = 0xE0000203;

// Hardware IDs are one string with a NUL after each entry, so "A\0B\0" gives "A". Without a NUL,
// find returns npos and the whole string is the entry.
std::u16string first_entry(const std::u16string& ids) { return ids.substr(0, ids.find(u'\0')); }

}  // namespace

// True means the caller must return false at once: fail_with stores the code and returns false,
// which the negation turns round. With failures holding enum_device -> 5, error_ becomes 5 and
// enum_device stops before it touches its output.
bool MemoryDeviceInstaller::failing(const char* operation) {
    const auto it = failures.find(operation);
    return it != failures.end() && !fail_with(it->second);
}

bool MemoryDeviceInstaller::fail_with(uint32_t error) {
    error_ = error;
    return false;
}

// Handle 0 is no element and handle 1 is elements[0]. The pointer leads into the list's vector, so
// it must not be kept across a create_device_info or destroy_list on the same list.
MemoryDeviceInstaller::Element* MemoryDeviceInstaller::element(DevList list, DevElem elem) {
    const auto it = lists_.find(list);
    if (it == lists_.end() || elem == 0 || elem > it->second.elements.size()) return nullptr;
    return &it->second.elements[elem - 1];
}

bool MemoryDeviceInstaller::get_system_class_devices(DevList& list) {
    if (failing("get_system_class_devices")) return false;
    List snapshot;
    for (size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].class_name != u"System") continue;
        Element e;
        e.device = devices[i];
        // Keeping the index lets install_device work on a listed device that needs no registering.
        // It stays right as long as devices is neither reordered nor shortened.
        e.registered_as = i;
        snapshot.elements.push_back(e);
    }
    // List numbers are not reused, so the handle of a destroyed list is refused instead of
    // reaching a newer list.
    list = next_list_++;
    lists_[list] = snapshot;
    return true;
}

bool MemoryDeviceInstaller::enum_device(DevList list, uint32_t index, DevElem& elem) {
    if (failing("enum_device")) return false;
    const auto it = lists_.find(list);
    if (it == lists_.end()) return fail_with(ERROR_INVALID_HANDLE_CODE);
    if (index >= it->second.elements.size()) return fail_with(ERROR_NO_MORE_ITEMS_CODE);
    // Handles are the index plus one, which is what element() undoes; index 0 gives handle 1.
    elem = index + 1;
    return true;
}

bool MemoryDeviceInstaller::get_hardware_id(DevList list, DevElem elem, uint32_t buffer_bytes, std::u16string& ids) {
    if (failing("get_hardware_id")) return false;
    const Element* e = element(list, elem);
    if (!e) return fail_with(ERROR_INVALID_HANDLE_CODE);
    // The buffer is counted in bytes and a character takes two: the four characters of "AB\0\0"
    // need 8, so 7 fails and leaves ids untouched.
    if (e->device.hardware_ids.size() * 2 > buffer_bytes) return fail_with(ERROR_INSUFFICIENT_BUFFER_CODE);
    ids = e->device.hardware_ids;
    return true;
}

void MemoryDeviceInstaller::destroy_list(DevList list) { lists_.erase(list); }

bool MemoryDeviceInstaller::has_file_queue(DevList, DevElem, bool& has) {
    if (failing("has_file_queue")) return false;
    // There is one queue for the whole machine, so the list and element are not looked at.
    has = has_queue;
    return true;
}

bool MemoryDeviceInstaller::scan_file_queue(DevList, DevElem, const ScanCallback& on_notify, uint32_t& result) {
    if (failing("scan_file_queue")) return false;
    constexpr uint32_t SPFILENOTIFY_QUEUESCAN_EX = 24;
    // Sources go to the callback in order and what it returns is not looked at; the result comes
    // from scan_result alone.
    for (const auto& source : queued_sources) on_notify(SPFILENOTIFY_QUEUESCAN_EX, source);
    result = scan_result;
    return true;
}

bool MemoryDeviceInstaller::create_system_list(DevList& list) {
    if (failing("create_system_list")) return false;
    list = next_list_++;
    lists_[list] = List{};
    return true;
}

bool MemoryDeviceInstaller::create_device_info(DevList list, const std::u16string& name,
                                               const std::u16string& description, DevElem& elem) {
    if (failing("create_device_info")) return false;
    const auto it = lists_.find(list);
    if (it == lists_.end()) return fail_with(ERROR_INVALID_HANDLE_CODE);
    // The name has to be non-empty but is not kept. What identifies the device later is the
    // hardware ID from set_hardware_id, which register_device compares.
    if (name.empty()) return fail_with(ERROR_INVALID_PARAMETER_CODE);
    Element e;
    e.device.class_name = u"System";
    e.device.description = description;
    it->second.elements.push_back(e);
    elem = it->second.elements.size();
    return true;
}

bool MemoryDeviceInstaller::set_hardware_id(DevList list, DevElem elem, const std::u16string& ids) {
    if (failing("set_hardware_id")) return false;
    Element* e = element(list, elem);
    if (!e) return fail_with(ERROR_INVALID_HANDLE_CODE);
    e->device.hardware_ids = ids;
    return true;
}

bool MemoryDeviceInstaller::os_major_version(uint32_t& major) {
    if (failing("os_major_version")) return false;
    major = os_major;
    return true;
}

bool MemoryDeviceInstaller::find_first_file(const std::u16string& pattern, std::u16string& name) {
    if (failing("find_first_file")) return false;
    const size_t slash = pattern.rfind(u'\\');
    // For "C:\drv\oem*" the folder is "C:\drv\" with its backslash, the mask "oem*" and the prefix
    // "oem". A pattern without a backslash gets an empty folder.
    const std::u16string folder = pattern.substr(0, slash == std::u16string::npos ? 0 : slash + 1);
    const std::u16string mask = pattern.substr(folder.size());
    const std::u16string prefix = mask.substr(0, mask.find(u'*'));
    const bool wild = mask.find(u'*') != std::u16string::npos;
    for (const auto& entry : directory_entries) {
        if (entry.compare(0, folder.size(), folder) != 0) continue;
        const std::u16string leaf = entry.substr(folder.size());
        // A backslash left in the leaf means the entry lies in a subfolder, which a search of this
        // folder does not report.
        if (leaf.find(u'\\') != std::u16string::npos) continue;
        if (wild ? leaf.compare(0, prefix.size(), prefix) == 0 : leaf == mask) {
            name = leaf;
            return true;
        }
    }
    return fail_with(ERROR_FILE_NOT_FOUND_CODE);
}

bool MemoryDeviceInstaller::set_install_params(DevList list, DevElem elem, const std::u16string& driver_path) {
    if (failing("set_install_params")) return false;
    Element* e = element(list, elem);
    if (!e) return fail_with(ERROR_INVALID_HANDLE_CODE);
    // A path of exactly MAX_PATH_CHARS is refused too, since the terminating NUL needs a place in
    // the system's buffer.
    if (driver_path.size() >= MAX_PATH_CHARS) return fail_with(ERROR_INVALID_PARAMETER_CODE);
    e->device.driver_path = driver_path;
    return true;
}

bool MemoryDeviceInstaller::build_driver_list(DevList list, DevElem elem) {
    if (failing("build_driver_list")) return false;
    Element* e = element(list, elem);
    if (!e) return fail_with(ERROR_INVALID_HANDLE_CODE);
    const auto it = driver_folders.find(e->device.driver_path);
    // A folder without drivers still builds a list, an empty one; the caller finds out when
    // enum_driver reports no more items at index 0.
    e->drivers = it == driver_folders.end() ? std::vector<std::u16string>{} : it->second;
    e->has_driver_list = true;
    return true;
}

bool MemoryDeviceInstaller::enum_driver(DevList list, DevElem elem, uint32_t index, std::u16string& description) {
    if (failing("enum_driver")) return false;
    Element* e = element(list, elem);
    if (!e) return fail_with(ERROR_INVALID_HANDLE_CODE);
    // A list that was not built ends an enumeration just as a list that has run out does.
    if (!e->has_driver_list || index >= e->drivers.size()) return fail_with(ERROR_NO_MORE_ITEMS_CODE);
    description = e->drivers[index];
    return true;
}

void MemoryDeviceInstaller::destroy_driver_list(DevList list, DevElem elem) {
    if (Element* e = element(list, elem)) {
        e->has_driver_list = false;
        e->drivers.clear();
    }
}

bool MemoryDeviceInstaller::set_selected_device(DevList list, DevElem elem) {
    if (failing("set_selected_device")) return false;
    // No selection is stored; the call does no more than check the handle.
    return element(list, elem) ? true : fail_with(ERROR_INVALID_HANDLE_CODE);
}

bool MemoryDeviceInstaller::set_selected_driver(DevList list, DevElem elem, uint32_t index) {
    if (failing("set_selected_driver")) return false;
    Element* e = element(list, elem);
    if (!e) return fail_with(ERROR_INVALID_HANDLE_CODE);
    if (!e->has_driver_list || index >= e->drivers.size()) return fail_with(ERROR_INVALID_PARAMETER_CODE);
    e->selected_driver = static_cast<int>(index);
    return true;
}

bool MemoryDeviceInstaller::register_device(DevList list, DevElem elem) {
    if (failing("register_device")) return false;
    Element* e = element(list, elem);
    if (!e) return fail_with(ERROR_INVALID_HANDLE_CODE);
    // Two devices are the same when class and first hardware ID agree, so "A\0B\0" is a duplicate
    // of "A\0C\0". The comparison is exact, case included.
    const std::u16string id = first_entry(e->device.hardware_ids);
    for (const auto& d : devices)
        if (d.class_name == e->device.class_name && first_entry(d.hardware_ids) == id)
            return fail_with(ERROR_DUPLICATE_FOUND_CODE);
    devices.push_back(e->device);
    // The copy just added is the last one, and its index is what install_device needs.
    e->registered_as = devices.size() - 1;
    return true;
}

bool MemoryDeviceInstaller::install_device(DevList list, DevElem elem) {
    if (failing("install_device")) return false;
    Element* e = element(list, elem);
    if (!e) return fail_with(ERROR_INVALID_HANDLE_CODE);
    // SIZE_MAX marks an element made by create_device_info that register_device has not yet
    // accepted; there is no machine device to install on.
    if (e->registered_as == SIZE_MAX) return fail_with(ERROR_INVALID_PARAMETER_CODE);
    if (e->selected_driver < 0) return fail_with(ERROR_NO_DRIVER_SELECTED_CODE);
    // The driver is written to the machine's device, not to the list's copy, so lists already open
    // do not show it.
    devices[e->registered_as].driver = e->drivers[static_cast<size_t>(e->selected_driver)];
    return true;
}
