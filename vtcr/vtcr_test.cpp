/*
 * Drives the C interface against simulated devices that each test creates through vtsim, then
 * checks return values together with errno. The tests cover name lookup, refused accesses,
 * listing, I2C transfers and device state that outlives a process. For that last group a forked
 * child opens the device itself and reports through its exit status, so whatever the parent sees
 * afterwards has come through the simulated device and not through shared memory.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "devaccess/vtcr.h"
#include "tests/support/sim_dir.h"

namespace {

class VtcrTest : public SimDirTest {};

TEST_F(VtcrTest, NamesResolveWithOrWithoutThePrefixAndUnknownNamesAreMissing) {
    vtsim({"create", "vt23108_pci_cr0", "--dev-id", "23108", "--flash", "amd-4m"});
    for (const char* name : {"vt23108_pci_cr0", "/dev/vdt/vt23108_pci_cr0"}) {
        DeviceHandle* h = vopen(name);
        ASSERT_NE(h, nullptr) << name;
        EXPECT_EQ(h->kind, 0);
        EXPECT_EQ(h->remote_link, -1);
        unsigned int id = 0;
        EXPECT_EQ(vread4(h, 0xF0014, &id), 4);
        // Only the low 16 bits are compared with the device id; the upper half of the word is left
        // unchecked.
        EXPECT_EQ(id & 0xFFFF, 23108u);
        vclose(h);
    }
    // Path tricks, an empty name after the prefix and a hidden name must look just like a missing
    // device. The second entry names a device that exists, so it would open if the dots were
    // followed.
    for (const char* name : {"nothere", "/dev/vdt/../vt23108_pci_cr0", "/dev/vdt/", "a/b", ".hidden"}) {
        errno = 0;
        EXPECT_EQ(vopen(name), nullptr) << name;
        EXPECT_EQ(errno, ENOENT) << name;
    }
}

TEST_F(VtcrTest, DamagedDeviceFileIsRefusedNotOpened) {
    write_text(file("broken.vtdev"), "not a device");
    errno = 0;
    EXPECT_EQ(vopen("broken"), nullptr);
    EXPECT_EQ(errno, EMEDIUMTYPE);
}

TEST_F(VtcrTest, AccessErrorsSetErrnoAndReturnBelowZero) {
    vtsim({"create", "a", "--dev-id", "25208"});
    DeviceHandle* h = vopen("a");
    ASSERT_NE(h, nullptr);
    unsigned int v;
    errno = 0;
    // Offset 3 is not a multiple of four.
    EXPECT_LT(vread4(h, 0x3, &v), 0);
    EXPECT_EQ(errno, EINVAL);
    // Cleared before each call, so an EINVAL left by the previous check cannot satisfy the next
    // one.
    errno = 0;
    EXPECT_LT(vwrite4(h, 0x200000, 0), 0);
    EXPECT_EQ(errno, EINVAL);
    errno = 0;
    EXPECT_LT(vread4(nullptr, 0, &v), 0);
    EXPECT_EQ(errno, EINVAL);
    vclose(h);
}

TEST_F(VtcrTest, DevicesAreListedSortedAndFilteredByKind) {
    // Created out of order, so the sorted result below cannot come from creation order.
    vtsim({"create", "sw", "--dev-id", "47396"});
    vtsim({"create", "hca", "--dev-id", "23108"});
    vtsim({"create", "i2c0", "--dev-id", "47396", "--access", "i2c"});
    char buffer[1024];
    ASSERT_EQ(vdevices(buffer, sizeof(buffer), -1), 3);
    EXPECT_STREQ(buffer, "/dev/vdt/hca");
    // Names are packed with their terminators: "/dev/vdt/hca" takes 12 + 1 = 13 bytes, and
    // "/dev/vdt/i2c0" takes 13 + 1 = 14, which puts the third name at 27.
    EXPECT_STREQ(buffer + 13, "/dev/vdt/i2c0");
    EXPECT_STREQ(buffer + 27, "/dev/vdt/sw");
    ASSERT_EQ(vdevices(buffer, sizeof(buffer), 1 << 2), 1);
    EXPECT_STREQ(buffer, "/dev/vdt/i2c0");
    errno = 0;
    // Twenty bytes hold the first name, but the second would end at 27, so the call fails instead
    // of returning a short list.
    EXPECT_LT(vdevices(buffer, 20, -1), 0);
    EXPECT_EQ(errno, ERANGE);
}

TEST_F(VtcrTest, I2cAdapterMovesBytesWithTheOpenedAddressWidth) {
    vtsim({"create", "i2c0", "--dev-id", "47396", "--access", "i2c", "--eeproms", "0x50:8K", "--fx3", "0x0a,0x57"});
    DeviceHandle* regs = vopend("i2c0", 1);
    ASSERT_NE(regs, nullptr);
    EXPECT_EQ(regs->kind, 2);
    vset_i2c_slave(regs, 0x6C);
    unsigned int fx3 = 0;
    ASSERT_EQ(vread4(regs, 0x60010, &fx3), 4);
    EXPECT_EQ((fx3 >> 8) & 0x7F, 0x0Au);
    // Rebuilds the second --fx3 address from split fields: 0x57 needs 3 in bits 16-17, giving 6
    // after the shift, and 1 in bit 26, so 0x50 | 6 | 1 = 0x57.
    EXPECT_EQ(0x50 | (((fx3 >> 16) & 3) << 1) | ((fx3 >> 26) & 1), 0x57u);
    vclose(regs);

    // The same adapter is opened again with type code 0 for the EEPROM, where the register access
    // above used 1.
    DeviceHandle* ee = vopend("/dev/vdt/i2c0", 0);
    ASSERT_NE(ee, nullptr);
    ee->slave_address = 0x50;
    const unsigned char data[3] = {0x0A, 0x0B, 0x0C};
    ASSERT_EQ(vwrite64(ee, 0x10, data, 3), 3);
    unsigned char back[3] = {};
    ASSERT_EQ(vread64(ee, 0x10, back, 3), 3);
    EXPECT_EQ(memcmp(back, data, 3), 0);
    // No EEPROM was created at 0x52, so nothing acknowledges the address.
    ee->slave_address = 0x52;
    errno = 0;
    EXPECT_LT(vread64(ee, 0x10, back, 3), 0);
    EXPECT_EQ(errno, VTCR_EI2C_NACK);
    EXPECT_STREQ(vtcr_strerror(errno), "I2C: received NACK from slave");
    vclose(ee);
    EXPECT_STREQ(vtcr_strerror(VTCR_EI2C_TIMEOUT), "I2C: Operation has been timed out");
    EXPECT_STREQ(vtcr_strerror(VTCR_EI2C_PENDING), "I2C: Pending Interrupt Not does no become low");
}

// One semaphore read in a child process; its exit status is the value read.
int semaphore_in_child(const char* name) {
    const pid_t pid = fork();
    if (pid == 0) {
        DeviceHandle* h = vopen(name);
        unsigned int v = 99;
        // 99 marks a failed open or read, distinct from the 0 and 1 the test expects. _exit ends
        // the child without running the test framework's exit handlers inherited from the parent.
        if (!h || vread4(h, 0xF03FC, &v) != 4) _exit(99);
        _exit(int(v));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(VtcrTest, SemaphoreIsSharedBetweenProcesses) {
    vtsim({"create", "hca", "--dev-id", "23108", "--flash", "amd-1m"});
    EXPECT_EQ(semaphore_in_child("hca"), 0);
    // The first child took the semaphore and exited without writing it back, so the second reads
    // 1. Writing 0 from the parent frees it for the third.
    EXPECT_EQ(semaphore_in_child("hca"), 1);
    DeviceHandle* h = vopen("hca");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(vwrite4(h, 0xF03FC, 0), 4);
    vclose(h);
    EXPECT_EQ(semaphore_in_child("hca"), 0);
}

TEST_F(VtcrTest, PowerCutSurvivesTheProcessThatWasCut) {
    vtsim({"create", "hca", "--dev-id", "24204", "--flash", "spi-1m"});
    vtsim({"fault", "hca", "power-cut-after", "0"});
    const pid_t pid = fork();
    if (pid == 0) {
        // Write enable and a sector erase: the erase is cut.
        DeviceHandle* h = vopen("hca");
        vwrite4(h, 0xF0404, 0x06000000);
        vwrite4(h, 0xF0400, 0x40000070);
        unsigned int v;
        vread4(h, 0xF0400, &v);
        vwrite4(h, 0xF0404, 0xD8000000);
        // The child exits 0 only if the erase command fails with EIO, which hands the errno check
        // over to the parent.
        _exit(vwrite4(h, 0xF0400, 0x40000050) < 0 && errno == EIO ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_EQ(WEXITSTATUS(status), 0);
    DeviceHandle* h = vopen("hca");
    ASSERT_NE(h, nullptr);
    unsigned int v;
    errno = 0;
    // A fresh handle in another process still gets EIO, so the cut is kept with the device.
    EXPECT_LT(vread4(h, 0xF0014, &v), 0);
    EXPECT_EQ(errno, EIO);
    vtsim({"fault", "hca", "power-on"});
    // The handle opened during the outage works again without being reopened.
    EXPECT_EQ(vread4(h, 0xF0014, &v), 4);
    vclose(h);
}

}  // namespace
