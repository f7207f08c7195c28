// The device installer as the co-installer sees it. The Windows implementation
// passes each call to the system's device installation library; the in-memory
// one behaves the same way for the logic tests. Every operation that can fail
// returns false and leaves its Win32 error code for last_error().
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A device information list and one element of it, as the installer knows them.
using DevList = uintptr_t;
using DevElem = uintptr_t;

class DeviceInstaller {
public:
    virtual ~DeviceInstaller() = default;

    virtual uint32_t last_error() const = 0;

    // All devices of the System class, absent ones included.
    virtual bool get_system_class_devices(DevList& list) = 0;
    // The element at index; false (error 259, no more items) past the end.
    virtual bool enum_device(DevList list, uint32_t index, DevElem& elem) = 0;
    // The hardware-ID property as the wide characters it holds, NULs included,
    // read into a buffer of buffer_bytes bytes.
    virtual bool get_hardware_id(DevList list, DevElem elem, uint32_t buffer_bytes, std::u16string& ids) = 0;
    virtual void destroy_list(DevList list) = 0;

    // Whether the install parameters of the device being installed carry a file queue.
    virtual bool has_file_queue(DevList list, DevElem elem, bool& has_queue) = 0;
    // Scans that file queue with the extended callback, calling on_notify with
    // each notification code and the queued file's source path; scan_result is
    // the scan's own result.
    using ScanCallback = std::function<void(uint32_t notification, const std::u16string& source)>;
    virtual bool scan_file_queue(DevList list, DevElem elem, const ScanCallback& on_notify, uint32_t& scan_result) = 0;

    // An empty list for the System class.
    virtual bool create_system_list(DevList& list) = 0;
    // A new element of the System class named `name` with a generated instance id.
    virtual bool create_device_info(DevList list, const std::u16string& name, const std::u16string& description,
                                    DevElem& elem) = 0;
    // Sets the hardware-ID property to exactly these wide characters.
    virtual bool set_hardware_id(DevList list, DevElem elem, const std::u16string& ids) = 0;
    virtual bool os_major_version(uint32_t& major) = 0;
    // The name of the first directory entry matching pattern (a path whose last
    // part may hold '*').
    virtual bool find_first_file(const std::u16string& pattern, std::u16string& name) = 0;
    // New install parameters with no flags and this driver path.
    virtual bool set_install_params(DevList list, DevElem elem, const std::u16string& driver_path) = 0;
    virtual bool build_driver_list(DevList list, DevElem elem) = 0;
    // The description of the class driver at index; false (259) past the end.
    virtual bool enum_driver(DevList list, DevElem elem, uint32_t index, std::u16string& description) = 0;
    virtual void destroy_driver_list(DevList list, DevElem elem) = 0;
    virtual bool set_selected_device(DevList list, DevElem elem) = 0;
    virtual bool set_selected_driver(DevList list, DevElem elem, uint32_t index) = 0;
    // Registers the element, refusing it when a duplicate exists.
    virtual bool register_device(DevList list, DevElem elem) = 0;
    virtual bool install_device(DevList list, DevElem elem) = 0;
};
