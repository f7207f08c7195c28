// The EEPROM device that every operation of the switch burner works on: the
// switch's EEPROMs (Eeprom) or a text image file (EepromImageFile). Offsets
// are inside one EEPROM given by its I2C address; linear addresses go through
// the convertor of the image whose boot section was read last.
#pragma once

#include <cstdint>
#include <vector>

#include "common/last_error.h"
#include "swimage/address_convertor.h"

namespace eeburn {

class EepromBase : public LastError {
public:
    virtual ~EepromBase() = default;

    // Attaches to a device or file; the base class has nothing to attach to.
    virtual bool open(const char* name);
    virtual bool close() { return true; }
    // Appends size bytes from offset of the EEPROM at i2cAddress to out.
    virtual bool read(uint8_t i2cAddress, uint32_t offset, uint32_t size, std::vector<uint8_t>& out) = 0;
    // The same for a linear address, piece by piece through the convertor.
    virtual bool readLinear(uint32_t address, uint32_t size, std::vector<uint8_t>& out);

    // Not owned; null for none.
    virtual void setConvertor(const swimage::AddressConvertor* convertor) { conv_ = convertor; }
    virtual const swimage::AddressConvertor* convertor() const { return conv_; }

    // I2C addresses of the EEPROMs holding the primary and secondary copy; 0 = not known.
    virtual uint8_t primaryAddress() const { return primary_; }
    virtual uint8_t secondaryAddress() const { return secondary_; }
    virtual void setPrimaryAddress(uint8_t a) { primary_ = a; }
    virtual void setSecondaryAddress(uint8_t a) { secondary_ = a; }

protected:
    // The pieces of a linear range; fails without a convertor or outside its table.
    bool linearSegments(uint32_t address, uint32_t size, std::vector<swimage::EepromSegment>& out);

private:
    const swimage::AddressConvertor* conv_ = nullptr;
    uint8_t primary_ = 0;
    uint8_t secondary_ = 0;
};

}  // namespace eeburn
