// The SPI flash gateway of the 24204/25204 adapters:
// - 0xF0404: instruction in bits 24-31, 3-byte flash address in bits 0-23;
// - 0xF0408..0xF0414: up to 16 data bytes, first byte in bits 31-24 of 0xF0408;
// - 0xF0418 bits 30-31: the device (chip select) of the next operation;
// - writing 0xF0400 with bit 30 set runs one chip-select cycle: bit 0 read
//   (else write) data phase, bit 4 no data phase, bit 5 no address phase, bit 6
//   instruction from 0xF0404 (else the read instruction 0x03), bits 8-10 log2 of
//   the data bytes; bit 30 reads back set until done (one poll), and read data
//   appears in the data registers only then.
#include "sim/gateways.h"
#include "sim/spi_chip.h"

namespace sim::gateways {

namespace {

constexpr uint32_t GO = 0x40000000;
constexpr uint32_t GATEWAY_POLLS = 1;

}  // namespace

uint32_t spi_read_ctrl(Device& d) {
    SpiGatewayState& g = d.state().v.spi_gateway;
    uint32_t& reg = d.reg(cr::SPI_CTRL);
    const uint32_t value = reg;
    if (d.state().faults.gateway_stuck) return value | GO;
    if (g.busy_polls > 0 && --g.busy_polls == 0) {
        reg &= ~GO;
        if (g.pending_read)
            for (uint32_t i = 0; i < 4; ++i) d.reg(cr::SPI_DATA + 4 * i) = g.pending_data[i];
        g.pending_read = 0;
    }
    return value;
}

void spi_write_ctrl(Device& d, uint32_t value) {
    SpiGatewayState& g = d.state().v.spi_gateway;
    if (g.busy_polls > 0) return;
    uint32_t& reg = d.reg(cr::SPI_CTRL);
    reg = value;
    if (!(value & GO) || d.state().faults.gateway_stuck) return;

    const uint32_t instr_addr = d.reg(cr::SPI_INSTRUCTION);
    uint8_t tx[4 + 16];
    int tx_len = 0;
    tx[tx_len++] = (value & 0x40) ? uint8_t(instr_addr >> 24) : 0x03;
    if (!(value & 0x20)) {
        tx[tx_len++] = uint8_t(instr_addr >> 16);
        tx[tx_len++] = uint8_t(instr_addr >> 8);
        tx[tx_len++] = uint8_t(instr_addr);
    }
    int data_len = (value & 0x10) ? 0 : 1 << ((value >> 8) & 7);
    if (data_len > 16) data_len = 16;  // the gateway holds four data words
    const bool reading = value & 1;
    uint8_t rx[16] = {};
    if (!reading) {
        for (int i = 0; i < data_len; ++i)
            tx[tx_len++] = uint8_t(d.reg(cr::SPI_DATA + 4 * (i / 4)) >> (24 - 8 * (i % 4)));
    }
    const uint32_t cs = d.reg(cr::SPI_BANK) >> 30;
    spi::transaction(d, cs, tx, tx_len, rx, reading ? data_len : 0);
    if (reading) {
        for (uint32_t i = 0; i < 4; ++i) {
            uint32_t word = d.reg(cr::SPI_DATA + 4 * i);
            if (int(4 * i) < data_len) {
                word = 0;
                for (int k = 0; k < 4; ++k) word = (word << 8) | (int(4 * i + k) < data_len ? rx[4 * i + k] : 0);
            }
            g.pending_data[i] = word;
        }
        g.pending_read = 1;
    }
    g.busy_polls = GATEWAY_POLLS;
}

}  // namespace sim::gateways
