// The C interface over the backends: handles, byte counts and errno.
#include "devaccess/vtcr.h"

#include <cerrno>
#include <cstring>

#include "vtcr/backend.h"

namespace {

vtcr::Backend* backend_of(DeviceHandle* handle) {
    return handle ? static_cast<vtcr::Backend*>(handle->impl) : nullptr;
}

int failed(int err) {
    errno = err;
    return -1;
}

}  // namespace

extern "C" {

DeviceHandle* vopend(const char* name, int type_code) {
    const int width = vtcr::address_width_of(type_code);
    if (!name || width < 0) {
        errno = EINVAL;
        return nullptr;
    }
    int err = 0;
    std::unique_ptr<vtcr::Backend> backend = vtcr::open_simulated(name, width, err);
    if (!backend) {
        errno = err;
        return nullptr;
    }
    DeviceHandle* handle = new DeviceHandle;
    handle->kind = backend->kind();
    handle->slave_address = 0;
    handle->remote_link = backend->remote_link();
    handle->impl = backend.release();
    return handle;
}

DeviceHandle* vopen(const char* name) { return vopend(name, 1); }

void vclose(DeviceHandle* handle) {
    if (!handle) return;
    delete backend_of(handle);
    delete handle;
}

int vread4(DeviceHandle* handle, unsigned int offset, unsigned int* value) {
    vtcr::Backend* backend = backend_of(handle);
    if (!backend || !value) return failed(EINVAL);
    uint32_t v = 0;
    const int err = backend->read4(handle->slave_address, offset, v);
    if (err) return failed(err);
    *value = v;
    return 4;
}

int vwrite4(DeviceHandle* handle, unsigned int offset, unsigned int value) {
    vtcr::Backend* backend = backend_of(handle);
    if (!backend) return failed(EINVAL);
    const int err = backend->write4(handle->slave_address, offset, value);
    return err ? failed(err) : 4;
}

int vread64(DeviceHandle* handle, unsigned int offset, void* buffer, int length) {
    vtcr::Backend* backend = backend_of(handle);
    if (!backend || length < 0 || (length > 0 && !buffer)) return failed(EINVAL);
    const int err = backend->read_bytes(handle->slave_address, offset, static_cast<uint8_t*>(buffer), length);
    return err ? failed(err) : length;
}

int vwrite64(DeviceHandle* handle, unsigned int offset, const void* buffer, int length) {
    vtcr::Backend* backend = backend_of(handle);
    if (!backend || length < 0 || (length > 0 && !buffer)) return failed(EINVAL);
    const int err = backend->write_bytes(handle->slave_address, offset, static_cast<const uint8_t*>(buffer), length);
    return err ? failed(err) : length;
}

void vset_i2c_slave(DeviceHandle* handle, unsigned char slave) {
    if (handle) handle->slave_address = slave;
}

int vdevices(char* buffer, int buffer_size, int kind_mask) {
    if (!buffer || buffer_size < 0) return failed(EINVAL);
    int used = 0;
    int count = 0;
    for (const vtcr::DeviceEntry& entry : vtcr::list_simulated()) {
        if (entry.kind < 0 || entry.kind > 30 || !(kind_mask & (1 << entry.kind))) continue;
        const int need = int(entry.name.size()) + 1;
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

const char* vtcr_strerror(int err) {
    switch (err) {
    case VTCR_EI2C_NACK: return "I2C: received NACK from slave";
    case VTCR_EI2C_PENDING: return "I2C: Pending Interrupt Not does no become low";
    case VTCR_EI2C_TIMEOUT: return "I2C: Operation has been timed out";
    default: return strerror(err);
    }
}

}  // extern "C"
