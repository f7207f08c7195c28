// FwImage: an image read from a text image file for burning through the
// server: its sections at linear addresses, the device map, where each image
// copy, its pointer sector and its signature lie, the fields each device's own
// values replace and the CRC words to recompute.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "netburn/device_map.h"

struct FwSection {
    std::string name;
    uint32_t address = 0;  // linear
    std::vector<uint8_t> bytes;
};

struct ReplaceField {
    uint32_t address = 0;
    uint32_t size = 0;
    int type = 0;  // FieldType
};

struct ReplaceCrc {
    uint32_t first = 0;  // first byte covered
    uint32_t length = 0;
    uint32_t crc_address = 0;
};

// What kind of memory an image's device type has: adapter flash or switch EEPROMs.
enum class DeviceKind { UNKNOWN, ADAPTER, SWITCH };
DeviceKind KindOfType(int device_type);
// The device type that a part name ("VT25204") stands for in images, or 0.
int TypeOfPartName(const std::string& name);

class FwImage {
public:
    static constexpr uint32_t UNSET = 0xFFFFFFFF;

    // Reads an .img file; raises on any fault of the file.
    void Open(const std::string& path, bool write = false);

    const std::string& Path() const { return path_; }
    int DeviceType() const { return device_type_; }
    const DeviceMap& Map() const { return map_; }
    const std::map<uint32_t, FwSection>& Sections() const { return sections_; }
    FwSection& Section(uint32_t address) { return sections_.at(address); }
    // The section that starts at an address; raises the pointer sector message when none does.
    const FwSection& SectionAt(uint32_t address) const;

    uint32_t PsAddr(int index) const { return Field(ps_, "Ps Addr", index); }
    uint32_t ImageAddr(int index) const { return Field(image_, "Image Addr", index); }
    uint32_t SignatureAddr(int index) const { return Field(signature_, "Signature Addr", index); }

    // Section addresses from image 0's up to, not including, image 1's.
    std::vector<uint32_t> FirstImageSectors() const;
    std::vector<ReplaceField> ReplaceFields(uint32_t address, uint32_t size) const;
    const std::vector<ReplaceField>& Fields() const { return fields_; }
    std::vector<ReplaceCrc> ReplaceCrcs(uint32_t address, uint32_t size) const;
    uint32_t TotalSize() const;

    // A device's value of a replace field; false when it cannot be had.
    using FieldValue = std::function<bool(const ReplaceField&, std::vector<uint8_t>&)>;
    // The bytes of the section at `from` as a device gets them: every replace
    // field its value (SIGNATURE the image signature, the rest as the lookup
    // gives), every replace CRC word the CRC of its now filled range. False
    // when a lookup failed.
    bool FillSection(uint32_t from, std::vector<uint8_t>& bytes, const FieldValue& value) const;
    // The listing printed after loading.
    void PrintStatus() const;

    // Building an image in code (the one-off image of an image move).
    void SetPath(const std::string& path) { path_ = path; }
    void AddSection(const std::string& name, uint32_t address, std::vector<uint8_t> bytes);
    void SetPs(int index, uint32_t address) { ps_[index] = address; }
    void SetImage(int index, uint32_t address) { image_[index] = address; }
    void SetSignature(int index, uint32_t address);
    void AddReplaceCrc(const ReplaceCrc& crc) { crcs_.push_back(crc); }

private:
    uint32_t Field(const uint32_t (&values)[2], const char* name, int index) const;
    void ReadImg();
    void Directive(const std::vector<std::string>& words, int line);
    uint32_t Linear(const std::string& offset, const std::string& device, int line);

    std::string path_;
    std::map<uint32_t, FwSection> sections_;
    std::vector<uint32_t> order_;  // section addresses in file order
    DeviceMap map_;
    uint32_t ps_[2] = {UNSET, UNSET};
    uint32_t image_[2] = {UNSET, UNSET};
    uint32_t signature_[2] = {UNSET, UNSET};
    std::vector<ReplaceField> fields_;
    std::vector<ReplaceCrc> crcs_;
    int device_type_ = 0;
    bool map_used_ = false;  // an address has been placed through the device map
};
