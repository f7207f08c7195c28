// The device installer of Windows (SetupAPI) behind the co-installer's layer.
#pragma once

#include <windows.h>
#include <setupapi.h>

#include <deque>

#include "install/hcasetup/device_installer.h"

// Puts SetupAPI behind the DeviceInstaller interface, where a DevList is an HDEVINFO and a DevElem
// is a pointer to an SP_DEVINFO_DATA. Elements passed in by the system stay the system's, while
// enumerated and created ones are kept in this object and are valid until it is destroyed. Methods
// that return bool give false on failure and leave the reason in last_error().
class WinDeviceInstaller : public DeviceInstaller {
public:
    // An element that the system handed in.
    static DevElem element_of(PSP_DEVINFO_DATA data) { return reinterpret_cast<DevElem>(data); }
    static DevList list_of(HDEVINFO set) { return reinterpret_cast<DevList>(set); }

    // Successful calls do not reset the value, so it means something only right after a method
    // returned false.
    uint32_t last_error() const override { return error_; }
    bool get_system_class_devices(DevList& list) override;
    bool enum_device(DevList list, uint32_t index, DevElem& elem) override;
    bool get_hardware_id(DevList list, DevElem elem, uint32_t buffer_bytes, std::u16string& ids) override;
    // Frees the Windows set but not the stored elements. Their handles must no longer be used with
    // that list.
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
    bool fail();
    bool fail_with(uint32_t error);
    // Elements this installer created or enumerated; their addresses stay put.
    std::deque<SP_DEVINFO_DATA> elements_;
    uint32_t error_ = 0;
};
