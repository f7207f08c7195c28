/* The device access interface: the tools' only door to hardware. A device is
 * named like "/dev/vdt/vt23108_pci_cr0"; offsets are byte addresses in the
 * device's CR-space or, for I2C devices, register addresses inside the slave. */
#ifndef VTCR_H
#define VTCR_H

#ifdef __cplusplus
extern "C" {
#endif

/* errno values of I2C failures, beside the ordinary errno codes. The others
 * used: ENOENT for a device that does not exist, EMEDIUMTYPE for a device file
 * that is damaged or of another version, EINVAL for an unaligned or
 * out-of-range offset or a bad argument, EIO while the device has no power,
 * ERANGE when vdevices' buffer is too small; on real hardware also EACCES
 * without permission, EPERM when the kernel refuses access, EBUSY for a device
 * held by a kernel driver, ENODEV for a device that is gone or not in this
 * run's choice of devices, EOPNOTSUPP for a transfer the device cannot do.
 * vtcr_strerror gives the cause and remedy of a real-hardware failure. */
#define VTCR_EI2C_NACK 1400    /* "I2C: received NACK from slave" */
#define VTCR_EI2C_PENDING 1401 /* "I2C: Pending Interrupt Not does no become low" */
#define VTCR_EI2C_TIMEOUT 1402 /* "I2C: Operation has been timed out" */

/* Windows' C runtime has no code for a damaged medium; it gets Linux's number. */
#include <errno.h>
#ifndef EMEDIUMTYPE
#define EMEDIUMTYPE 124
#endif

/* Type codes of vopend: the width of the register address sent to an I2C slave. */
#define VTCR_ADDR_2BYTES 0
#define VTCR_ADDR_4BYTES 1
#define VTCR_ADDR_1BYTE 2
#define VTCR_ADDR_NONE 3

/* Device kinds: DeviceHandle.kind, and bit (1 << kind) of vdevices' mask. */
#define VTCR_KIND_ADAPTER_CR 0  /* an adapter's CR-space (words big-endian on the bus) */
#define VTCR_KIND_SWITCH_CR 1   /* a switch's CR-space */
#define VTCR_KIND_I2C_ADAPTER 2 /* an I2C bus: words and bytes of the slave chosen */
#define VTCR_KIND_PCI_BAR 3     /* the first memory BAR of a PCI device outside the family: words only,
                                   in the bus's own (little-endian) byte order */

/* Owned by the library from an open until vclose. */
typedef struct DeviceHandle {
    int kind;                    /* 0, 1, 6: CR-space with its own I2C master; 2 and others: I2C adapter */
    unsigned char slave_address; /* I2C slave of the next transfer */
    int remote_link;             /* -1 for a local device */
    void* impl;                  /* the backend's own state */
} DeviceHandle;

DeviceHandle* vopen(const char* name);
DeviceHandle* vopend(const char* name, int type_code);
void vclose(DeviceHandle* handle);

/* Return the bytes moved: 4 on success, below 0 on error with errno set. */
int vread4(DeviceHandle* handle, unsigned int offset, unsigned int* value);
int vwrite4(DeviceHandle* handle, unsigned int offset, unsigned int value);

/* Return length on success. */
int vread64(DeviceHandle* handle, unsigned int offset, void* buffer, int length);
int vwrite64(DeviceHandle* handle, unsigned int offset, const void* buffer, int length);

void vset_i2c_slave(DeviceHandle* handle, unsigned char slave);

/* Fills buffer with NUL-terminated names back to back; returns their count,
 * below 0 on error (errno set). */
int vdevices(char* buffer, int buffer_size, int kind_mask);

/* The path this host knows the device by, the same whichever of its names
 * opened it: where the tools keep their record of who is using the device.
 * Null when the backend has none. Valid while the handle is open. */
const char* vdevice_path(DeviceHandle* handle);

/* 1 when the name opens a simulated device in this run, else 0. Which
 * devices a run reaches is chosen by $VTCR_DEVICES: unset or "sim" for the
 * simulator's, "real" for the machine's. */
int vdevice_simulated(const char* name);

/* The text for an errno value, including the I2C codes above. */
const char* vtcr_strerror(int err);

#ifdef __cplusplus
}
#endif

#endif
