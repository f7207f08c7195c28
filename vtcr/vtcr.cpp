// The C interface over the backends: handles, byte counts and errno.
#include "devaccess/vtcr.h"

#include <cerrno>
#include <cstring>

#include "vtcr/backend.h"
#include "vtcr/device_choice.h"
#include "vtcr/failure_text.h"
#include "vtcr/real_devices.h"
#include "vtcr/real_names.h"

namespace {

// Folds a null handle and a handle without a backend into one null result, so callers need a
// single check.
vtcr::Backend* backend_of(DeviceHandle* handle) {
    return handle ? static_cast<vtcr::Backend*>(handle->impl) : nullptr;
}

// Sets errno and gives the -1 that the int-returning calls share, so a caller can write return
// failed(err).
int failed(int err) {
    errno = err;
    return -1;
}

// The run's choice decides; a name that can only be hardware is refused in a
// simulated run rather than reaching a board the run did not ask for.
std::unique_ptr<vtcr::Backend> open_backend(const std::string& name, int width, int& err) {
    vtcr::DeviceChoice choice;
    if (!vtcr::device_choice(choice, err)) return nullptr;
    if (choice == vtcr::DeviceChoice::REAL) return vtcr::open_real(name, width, err);
    // Tested only once the choice is known not to be REAL; a real run passes such names straight
    // to open_real.
    if (vtcr::parse_real_name(name).always_real) {
        err = vtcr::fail_with(ENODEV,
                              "%s names real hardware, and this run reaches simulated devices only: set "
                              "VTCR_DEVICES=real to reach it",
                              name.c_str());
        return nullptr;
    }
    return vtcr::open_simulated(name, width, err);
}

}  // namespace

extern "C" {

// Turns a name and an address type into an owned handle. A null name, or a type code that maps to
// a negative width, gives EINVAL before any device is tried; later failures carry the code left in
// err by open_backend. On success the caller must release the handle with vclose.
DeviceHandle* vopend(const char* name, int type_code) {
    // Drops the sentence of an earlier failure, which vtcr_strerror would otherwise prefer over
    // the plain text for a code.
    vtcr::clear_failure_text();
    const int width = vtcr::address_width_of(type_code);
    if (!name || width < 0) {
        errno = EINVAL;
        return nullptr;
    }
    int err = 0;
    std::unique_ptr<vtcr::Backend> backend = open_backend(name, width, err);
    if (!backend) {
        errno = err;
        return nullptr;
    }
    DeviceHandle* handle = new DeviceHandle;
    handle->kind = backend->kind();
    handle->slave_address = 0;
    handle->remote_link = backend->remote_link();
    // Ownership passes to the handle here. This comes last because release() empties the
    // unique_ptr, and kind() and remote_link() are read through it above.
    handle->impl = backend.release();
    return handle;
}

DeviceHandle* vopen(const char* name) { return vopend(name, 1); }

void vclose(DeviceHandle* handle) {
    if (!handle) return;
    // The backend goes first, since its pointer is stored in the handle.
    delete backend_of(handle);
    delete handle;
}

// Returns the byte count 4, or -1 with errno set. The slave address is taken from the handle at
// each call, so a change applies from the next access.
int vread4(DeviceHandle* handle, unsigned int offset, unsigned int* value) {
    vtcr::clear_failure_text();
    vtcr::Backend* backend = backend_of(handle);
    if (!backend || !value) return failed(EINVAL);
    // Reading into a local leaves the caller's value untouched when the backend fails.
    uint32_t v = 0;
    const int err = backend->read4(handle->slave_address, offset, v);
    if (err) return failed(err);
    *value = v;
    return 4;
}

int vwrite4(DeviceHandle* handle, unsigned int offset, unsigned int value) {
    vtcr::clear_failure_text();
    vtcr::Backend* backend = backend_of(handle);
    if (!backend) return failed(EINVAL);
    const int err = backend->write4(handle->slave_address, offset, value);
    return err ? failed(err) : 4;
}

int vread64(DeviceHandle* handle, unsigned int offset, void* buffer, int length) {
    vtcr::clear_failure_text();
    vtcr::Backend* backend = backend_of(handle);
    // A null buffer is accepted only with length 0; that call still goes to the backend and
    // returns 0 on success.
    if (!backend || length < 0 || (length > 0 && !buffer)) return failed(EINVAL);
    const int err = backend->read_bytes(handle->slave_address, offset, static_cast<uint8_t*>(buffer), length);
    return err ? failed(err) : length;
}

int vwrite64(DeviceHandle* handle, unsigned int offset, const void* buffer, int length) {
    vtcr::clear_failure_text();
    vtcr::Backend* backend = backend_of(handle);
    if (!backend || length < 0 || (length > 0 && !buffer)) return failed(EINVAL);
    const int err = backend->write_bytes(handle->slave_address, offset, static_cast<const uint8_t*>(buffer), length);
    return err ? failed(err) : length;
}

void vset_i2c_slave(DeviceHandle* handle, unsigned char slave) {
    if (handle) handle->slave_address = slave;
}

// Packs the names end to end, each with its terminator, and returns how many were written. Bit k
// of kind_mask selects kind k, so 1 << 2 lists kind 2 alone and -1 lists kinds 0 to 30.
int vdevices(char* buffer, int buffer_size, int kind_mask) {
    vtcr::clear_failure_text();
    if (!buffer || buffer_size < 0) return failed(EINVAL);
    vtcr::DeviceChoice choice;
    int err = 0;
    if (!vtcr::device_choice(choice, err)) return failed(err);
    int used = 0;
    int count = 0;
    const std::vector<vtcr::DeviceEntry> entries =
        choice == vtcr::DeviceChoice::REAL ? vtcr::list_real() : vtcr::list_simulated();
    for (const vtcr::DeviceEntry& entry : entries) {
        // The range check comes before the shift, keeping 1 << kind within a positive int.
        if (entry.kind < 0 || entry.kind > 30 || !(kind_mask & (1 << entry.kind))) continue;
        const int need = int(entry.name.size()) + 1;
        // On ERANGE the names already copied stay in the buffer, but no count is returned.
        if (used + need > buffer_size) return failed(ERANGE);
        memcpy(buffer + used, entry.name.c_str(), size_t(need));
        used += need;
        ++count;
    }
    return count;
}

const char* vdevice_path(DeviceHandle* handle) {
    vtcr::Backend* backend = backend_of(handle);
    if (!backend || backend->path().empty()) return nullptr;
    return backend->path().c_str();
}

int vdevice_simulated(const char* name) {
    vtcr::DeviceChoice choice;
    int err = 0;
    if (!name || !vtcr::device_choice(choice, err) || choice != vtcr::DeviceChoice::SIMULATED) return 0;
    if (vtcr::parse_real_name(name).always_real) return 0;
    // Answers by really opening the device; the temporary backend is destroyed at the end of this
    // statement.
    return vtcr::open_simulated(name, 0, err) != nullptr;
}

const char* vtcr_strerror(int err) {
    // A recorded sentence wins over the fixed texts. The VTCR codes need their own cases because
    // strerror knows only the system's.
    if (const char* sentence = vtcr::failure_text(err)) return sentence;
    switch (err) {
    case VTCR_EI2C_NACK: return "I2C: received NACK from slave";
    case VTCR_EI2C_PENDING: return "I2C: Pending Interrupt Not does no become low";
    case VTCR_EI2C_TIMEOUT: return "I2C: Operation has been timed out";
    default: return strerror(err);
    }
}

}  // extern "C"
