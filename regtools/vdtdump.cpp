/*
 * Identifies a device by its two id words and prints the registers in the table for that id. The
 * main function opens the device and wraps vread4 in a callable; the dump itself sees only that
 * callable and two streams, so it can run without a device. A failed register read does not change
 * the exit status.
 */
#include "regtools/vdtdump.h"

#include <cstdio>

#include "devaccess/device_catalog.h"
#include "regtools/device.h"
#include "regtools/dump_tables.h"
#include "regtools/regtools_messages.h"

namespace {

constexpr int WORD_BYTES = 4;

// A failed read is reported and reads as 0, so that the dump goes on.
uint32_t read_word(const WordReader& read, uint32_t address, FILE* err) {
    unsigned int value = 0;
    const int moved = read(address, value);
    // A partial count is treated like a failure, and its value is dropped.
    if (moved != WORD_BYTES) {
        fprintf(err, regtools_msg::READ_FAILED, address, moved);
        return 0;
    }
    return value;
}

}  // namespace

int choose_dump_table(uint32_t hca_id_word, uint32_t switch_id_word) {
    using devaccess::DeviceKind;
    const devaccess::DeviceInfo* adapter = devaccess::find_device(hca_id_word & 0xFFFF);
    // An adapter row without a table does not end the search; the switch id is tried next.
    if (adapter && adapter->kind != DeviceKind::SWITCH && adapter->dump_table) return adapter->dump_table;
    const devaccess::DeviceInfo* sw = devaccess::find_device(switch_id_word & 0xFFFF);
    return sw && sw->kind == DeviceKind::SWITCH ? sw->dump_table : 0;
}

int vdtdump_main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        fprintf(stderr, regtools_msg::VDTDUMP_USAGE, argv[0]);
        return 2;
    }
    ScopedDevice device(vopen(argv[1]));
    if (!device) {
        fprintf(stderr, regtools_msg::OPEN_FAILED, argv[1]);
        return 1;
    }
    if (argc == 3) vset_i2c_slave(device.get(), static_cast<unsigned char>(unchecked_number(argv[2])));

    // The callable borrows this handle, so the dump must finish before `device` goes out of scope.
    DeviceHandle* handle = device.get();
    return dump_registers([handle](uint32_t address, unsigned int& value) { return vread4(handle, address, &value); },
                          stdout, stderr);
}

int dump_registers(const WordReader& read, FILE* out, FILE* err) {
    // An unreadable id becomes 0, which lets a switch be identified although its adapter id
    // address fails.
    const uint32_t hca_id = read_word(read, cr::ADAPTER_ID, err) & 0xFFFF;
    const uint32_t switch_id = read_word(read, cr::SWITCH_ID, err) & 0xFFFF;
    const int table = choose_dump_table(hca_id, switch_id);
    if (table == 0) {
        fprintf(err, regtools_msg::UNEXPECTED_ID, hca_id, switch_id);
        return 1;
    }
    for (const uint32_t address : dump_table(table))
        fprintf(out, regtools_msg::REGISTER_LINE, address, read_word(read, address, err));
    return 0;
}
