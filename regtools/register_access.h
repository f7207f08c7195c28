#pragma once

// "vread <device> <addr> [<i2c_slave>]": prints one CR-space word; exits 4 on
// success, the count of bytes read.
int vread_main(int argc, char** argv);

// "vwrite <device> <addr> <value> [<i2c_slave>]": writes one CR-space word.
int vwrite_main(int argc, char** argv);

// The vopend type code for a device name: 21108 PCI devices take two-byte
// addresses unless reached through their I2C master.
int register_type_code(const char* device);
