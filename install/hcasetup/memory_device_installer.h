// A device installer in memory that behaves as the system's does where the
// co-installer can tell: absent devices are listed, a too small property
// buffer fails, a duplicate root device is refused at registration, and any
// operation can be made to fail with a chosen code.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "install/hcasetup/device_installer.h"

struct MemoryDevice {
    std::u16string class_name;    // u"System", u"Net", ...
    std::u16string hardware_ids;  // the property's wide characters, NULs included
    std::u16string description;
    std::u16string driver_path;   // where its driver was taken from
    std::u16string driver;        // the installed driver's description; empty when not installed
};

class MemoryDeviceInstaller : public DeviceInstaller {
public:
    // The machine.
    std::vector<MemoryDevice> devices;                                   // registered, present or not
    std::vector<std::u16string> directory_entries;                       // full paths that exist
    std::map<std::u16string, std::vector<std::u16string>> driver_folders;  // folder -> its drivers' descriptions
    uint32_t os_major = 10;
    // The adapter's installation: its file queue (absent when has_queue is false).
    bool has_queue = true;
    std::vector<std::u16string> queued_sources;
    uint32_t scan_result = 0;
    // Operation name (as in this interface) -> the error it fails with.
    std::map<std::string, uint32_t> failures;

    // Device information lists still open.
    size_t open_lists() const { return lists_.size(); }

    uint32_t last_error() const override { return error_; }
    bool get_system_class_devices(DevList& list) override;
    bool enum_device(DevList list, uint32_t index, DevElem& elem) override;
    bool get_hardware_id(DevList list, DevElem elem, uint32_t buffer_bytes, std::u16string& ids) override;
    void destroy_list(DevList list) override;
    bool has_file_queue(DevList list, DevElem elem, bool& has) override;
    bool scan_file_queue(DevList list, DevElem elem, const ScanCallback& on_notify, uint32_t& result) override;
    bool create_system_list(DevList& list) override;
    bool create_device_info(DevList list, const std::u16string& name, const std::u16string& description,
                            DevElem& elem) override;
    bool set_hardware_id(DevList list, DevElem elem, const std::u16string& ids) override;
    bool os_major_version(uint32_t& major) override;
    bool find_first_file(const std::u16string& pattern, std::u16string& name) override;
    bool set_install_params(DevList list, DevElem elem, const std::u16string& driver_path) override;
    bool build_driver_list(DevList list, DevElem elem) override;
    bool enum_driver(DevList list, DevElem elem, uint32_t index, std::u16string& description) override;
    void destroy_driver_list(DevList list, DevElem elem) override;
    bool set_selected_device(DevList list, DevElem elem) override;
    bool set_selected_driver(DevList list, DevElem elem, uint32_t index) override;
    bool register_device(DevList list, DevElem elem) override;
    bool install_device(DevList list, DevElem elem) override;

private:
    struct Element {
        MemoryDevice device;
        size_t registered_as = SIZE_MAX;  // index in devices once registered
        bool has_driver_list = false;
        std::vector<std::u16string> drivers;
        int selected_driver = -1;
    };
    struct List {
        std::vector<Element> elements;
    };

    bool failing(const char* operation);
    bool fail_with(uint32_t error);
    Element* element(DevList list, DevElem elem);

    uint32_t error_ = 0;
    DevList next_list_ = 1;
    std::map<DevList, List> lists_;
};
