/*
 * Answers an adapter's install request by searching the System-class devices for a fabric root and
 * building one when none turns up. After the search, the adapter's file queue yields the package
 * folder, from which the driver's folder is worked out, and a new device element is filled in,
 * registered and installed. The helpers hand back Win32 codes, 0 meaning go on; another code ends
 * the run, though 183 from the search counts as success. The converters at the end turn UTF-16
 * into UTF-8 and back, and narrow() feeds the messages.
 */
#include "install/hcasetup/co_installer.h"

#include "common/last_error.h"
#include "install/hcasetup/hcasetup_messages.h"

namespace {

constexpr uint32_t SPFILENOTIFY_QUEUESCAN_EX = 24;

// Whether the first entry of a hardware-ID list is exactly `id`: the
// terminating NUL takes part, so a longer id that merely starts with it is
// another device.
bool first_entry_is(const std::u16string& ids, const std::u16string& id) {
    // The count is the position of the first NUL, or the whole text when there is none.
    // `ABC\0DEF\0\0` gives 3 and matches the id `ABC`; `ABCX\0\0` gives 4 and does not.
    return ids.compare(0, ids.find(u'\0'), id) == 0;
}

// `C:\a\b.sys` becomes `C:\a`; a path without a backslash stays as it is.
void cut_at_last_backslash(std::u16string& path) {
    const size_t at = path.rfind(u'\\');
    if (at != std::u16string::npos) path.resize(at);
}

// Looks for an existing fabric root among all System-class devices: 183 when
// there is one, 0 when there is none, else the failure's code.
uint32_t find_fabric_root(DeviceInstaller& di, DebugOutput& out) {
    out.debug(hcasetup_msg::CHECKING);
    DevList list = 0;
    if (!di.get_system_class_devices(list)) {
        const uint32_t error = di.last_error();
        out.debug(format_text(hcasetup_msg::CLASS_LIST_FAILED, static_cast<int>(error)));
        return error;
    }
    DevElem elem = 0;
    for (uint32_t index = 0; di.enum_device(list, index, elem); ++index) {
        std::u16string ids;
        if (!di.get_hardware_id(list, elem, HARDWARE_ID_BUFFER_BYTES, ids)) {
            out.debug(hcasetup_msg::PROPERTY_FAILED);
            // One unreadable property must not end the search, as a root may stand later in the
            // list. If the skipped device was itself the root, register_device() is left to refuse
            // the duplicate.
            continue;
        }
        if (first_entry_is(ids, FABRIC_ROOT_HARDWARE_ID)) {
            di.destroy_list(list);
            out.debug(hcasetup_msg::ROOT_EXISTS);
            return ERROR_ALREADY_EXISTS_CODE;
        }
    }
    out.debug(hcasetup_msg::ENUM_DEVICE_ENDED);
    di.destroy_list(list);
    return 0;
}

// The folder that the adapter's files are copied from: the source path of the
// last file in the install's queue, cut at its last backslash.
uint32_t package_folder(DeviceInstaller& di, DebugOutput& out, DevList list, DevElem elem, std::u16string& folder) {
    bool has_queue = false;
    if (!di.has_file_queue(list, elem, has_queue)) return di.last_error();
    if (!has_queue) return NO_FILE_QUEUE_ERROR;
    uint32_t result = 0;
    const bool scanned = di.scan_file_queue(
        list, elem,
        [&](uint32_t notification, const std::u16string& source) {
            out.debug(hcasetup_msg::FILE_CALLBACK);
            // Each matching notification overwrites the folder, so the last queued file wins. At
            // most 259 characters are kept, leaving room for a NUL within 260.
            if (notification == SPFILENOTIFY_QUEUESCAN_EX) folder = source.substr(0, MAX_PATH_CHARS - 1);
        },
        result);
    if (!scanned) return di.last_error();
    // The scan call can succeed and still hand back a nonzero result, which stops the install just
    // as a failed call does.
    if (result != 0) return result;
    cut_at_last_backslash(folder);
    out.debug(format_text(hcasetup_msg::PATH, narrow(folder).c_str()));
    return 0;
}

// Where the fabric driver's INF lives: the package folder itself on the old
// systems, else the bus driver's folder beside it in the driver store.
uint32_t driver_folder(DeviceInstaller& di, DebugOutput& out, const std::u16string& package, std::u16string& path) {
    uint32_t major = 0;
    if (!di.os_major_version(major)) {
        out.debug(hcasetup_msg::VERSION_FAILED);
        return di.last_error();
    }
    if (major <= 5) {
        path = package;
        return 0;
    }
    std::u16string parent = package;
    // A package at `S\hca.inf_x` gives the parent `S` and the pattern `S\ib_bus.inf_*`. The search
    // returns a bare name, so the parent goes back in front of it below.
    cut_at_last_backslash(parent);
    std::u16string found;
    if (!di.find_first_file(parent + BUS_INF_PATTERN, found)) {
        // The installer's own code appears only in this message; the caller gets 2 whatever it
        // was.
        out.console(format_text(hcasetup_msg::INVALID_FILE_HANDLE, static_cast<int>(di.last_error())));
        return ERROR_FILE_NOT_FOUND_CODE;
    }
    out.console(format_text(hcasetup_msg::FIRST_FILE, narrow(found).c_str()));
    path = parent + u"\\" + found;
    return 0;
}

// Picks the fabric driver from the element's class driver list; 1168 when the
// list has none.
uint32_t select_driver(DeviceInstaller& di, DebugOutput& out, DevList list, DevElem elem, uint32_t& index) {
    // index is the caller's variable, so on a match it already holds the position
    // set_selected_driver() needs. The loop has no bound of its own and relies on enum_driver()
    // returning false past the end.
    for (index = 0;; ++index) {
        std::u16string description;
        if (!di.enum_driver(list, elem, index, description)) {
            out.debug(format_text(hcasetup_msg::ENUM_DRIVER_ENDED, static_cast<int>(di.last_error())));
            return ERROR_NOT_FOUND_CODE;
        }
        out.debug(format_text(hcasetup_msg::DRIVER_DESCRIPTION, narrow(description).c_str()));
        if (description == FABRIC_DESCRIPTION) {
            out.debug(hcasetup_msg::FOUND_DRIVER);
            return 0;
        }
    }
}

// Works in a device list of its own, apart from the adapter's. The driver path must be set before
// the driver list is built, and a driver must be found and selected before the device is
// registered and installed.
uint32_t create_fabric_root(DeviceInstaller& di, DebugOutput& out, const std::u16string& package) {
    out.debug(hcasetup_msg::CREATING);
    DevList list = 0;
    if (!di.create_system_list(list)) {
        out.debug(hcasetup_msg::CREATE_LIST_FAILED);
        return di.last_error();
    }
    // Both lists belong to this call and go when it returns.
    bool driver_list = false;
    DevElem elem = 0;
    // The way out once the list exists, taken on success too, with no message and code 0. The
    // error argument is evaluated before the body runs, so the cleanup calls cannot change it.
    // elem is captured by reference because it is filled in later.
    auto failed = [&](const char* message, uint32_t error) {
        if (message) out.debug(message);
        if (driver_list) di.destroy_driver_list(list, elem);
        di.destroy_list(list);
        return error;
    };
    if (!di.create_device_info(list, SYSTEM_DEVICE_NAME, FABRIC_DESCRIPTION, elem))
        return failed(hcasetup_msg::CREATE_INFO_FAILED, di.last_error());
    std::u16string ids = FABRIC_ROOT_HARDWARE_ID;
    // The property is a list of strings: the first NUL ends the id, the second ends the list.
    // set_hardware_id() writes exactly what it is given, so both are added here.
    ids.append(2, u'\0');
    if (!di.set_hardware_id(list, elem, ids)) return failed(hcasetup_msg::SET_PROPERTY_FAILED, di.last_error());
    std::u16string driver_path;
    if (const uint32_t error = driver_folder(di, out, package, driver_path)) return failed(nullptr, error);
    if (!di.set_install_params(list, elem, driver_path))
        return failed(hcasetup_msg::SET_PARAMS_FAILED, di.last_error());

    out.debug(hcasetup_msg::SELECT_DRIVER);
    if (!di.build_driver_list(list, elem)) {
        const uint32_t error = di.last_error();
        return failed(format_text(hcasetup_msg::BUILD_DRIVERS_FAILED, static_cast<int>(error)).c_str(), error);
    }
    // Set only after a successful build, so failed() does not destroy a driver list that was never
    // made.
    driver_list = true;
    uint32_t driver = 0;
    if (const uint32_t error = select_driver(di, out, list, elem, driver))
        return failed(hcasetup_msg::NO_DRIVER, error);
    if (!di.set_selected_device(list, elem)) return failed(hcasetup_msg::SELECT_DEVICE_FAILED, di.last_error());
    if (!di.set_selected_driver(list, elem, driver)) return failed(hcasetup_msg::SELECT_DRIVER_FAILED, di.last_error());
    if (!di.register_device(list, elem)) return failed(hcasetup_msg::REGISTER_FAILED, di.last_error());
    if (!di.install_device(list, elem)) return failed(hcasetup_msg::INSTALL_FAILED, di.last_error());
    return failed(nullptr, 0);
}

}  // namespace

// An existing root returns 0, so a second adapter installs normally.
uint32_t ib_co_installer(DeviceInstaller& di, DebugOutput& out, uint32_t install_function, DevList list,
                         DevElem elem) {
    out.debug(format_text(hcasetup_msg::CALLED, static_cast<int>(install_function)));
    if (install_function != INSTALL_DEVICE_FUNCTION) return 0;

    const uint32_t found = find_fabric_root(di, out);
    if (found == ERROR_ALREADY_EXISTS_CODE) return 0;
    if (found != 0) return found;

    std::u16string package;
    if (const uint32_t error = package_folder(di, out, list, elem, package)) return error;
    return create_fabric_root(di, out, package);
}

std::string narrow(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        // The pair D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600, and ++i consumes the low
        // half. A surrogate without its partner stays as it is and takes the three-byte branch.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::u16string widen(const std::string& text) {
    std::u16string out;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. For C3 BC, 0xC3 leaves 3, and (3 << 6) | 0x3C is 0xFC.
        uint32_t c = extra ? byte & (0x3F >> extra) : byte;
        ++i;
        // A sequence cut off by the end of the text yields the bits gathered so far.
        for (int k = 0; k < extra && i < text.size(); ++k, ++i) c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}
