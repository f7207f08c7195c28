// RomInterface: the remote burner's view of the non-volatile memory of the
// devices a KORVA server reaches. It checks the server, learns its device
// table, keeps the set of active devices (the targets of the next request)
// and turns reads, writes, erases and field queries into request texts.
// A device that fails is reported on its own failure line and leaves the
// active set for good; the others go on.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "imgfile/field_type.h"
#include "korva/requests.h"
#include "netburn/client_socket.h"
#include "netburn/device_map.h"

// Where the server is: type code (1 I2C, 2 PCI, 3 PPC, 4 IB), host and port.
struct ServerDesc {
    int type = 0;
    std::string host;
    unsigned port = 0;
    // "IB:host:port" and the like.
    std::string printed() const;
};

using GuidSet = std::set<uint64_t>;
// Per-device contents of a range.
using DeviceData = std::map<uint64_t, std::vector<uint8_t>>;

class RomInterface {
public:
    // The minimum interface version a server must offer.
    static constexpr double REQUIRED_VERSION = 2.2;

    struct Device {
        uint64_t node_guid = 0;
        uint64_t sys_guid = 0;
        std::vector<uint64_t> port_guids;
        unsigned ports = 0;
        unsigned tcp_port = 0;
        std::string text7, text9;
    };

    // The display name and the kind named in requests ("Flash", "I2c").
    RomInterface(std::string display_name, std::string kind, unsigned chunk_log2);
    virtual ~RomInterface();

    // Connects to "TYPE:HOST:PORT", checks the server's limit and version and
    // loads its device table. The socket layer sets the per-byte wait.
    void Init(const std::string& server, const korva::SocketLayer& layer = korva::SocketLayer());
    void Close();

    virtual void Start();
    virtual void Stop();
    void LoadDevices();

    // Reads a linear range of every active device; devices that fail drop out.
    DeviceData Read(uint32_t address, uint32_t size);
    // The same in pieces, each handed over as it arrives (offset in the range),
    // so that many devices' contents are never held at once.
    using PieceSink = std::function<void(uint64_t guid, uint32_t offset, const std::vector<uint8_t>& bytes)>;
    void ReadPieces(uint32_t address, uint32_t size, const PieceSink& take);
    // Reads a range back from every active device and fails each one whose
    // contents differ from what was written.
    void CompareReadBack(uint32_t address, const std::vector<uint8_t>& wrote);
    // Writes the same data to every active device; verify reads it back.
    virtual void Write(uint32_t address, const std::vector<uint8_t>& data, bool verify);
    void WriteNoVerify(uint32_t address, const std::vector<uint8_t>& data) { Write(address, data, false); }
    virtual void Erase(uint32_t address);
    void BurnImage(const std::string& image_text);
    virtual uint32_t GetSectorSize();
    // The memory size of each active device (the "size" attribute); a device
    // whose answer is no number is reported and dropped. Empty for interfaces
    // whose server tells no sizes.
    virtual std::map<uint64_t, uint32_t> GetMemorySizes();
    // A device's VSD; asked of the server for every active device at once by
    // FetchVsds, or else for the one device.
    std::string GetVsd(uint64_t guid);
    void FetchVsds();
    std::string BSNGet(uint64_t guid);
    // The device's value of a field (FieldType) as the image holds it. False when
    // the device failed on the way (it has been reported and dropped).
    virtual bool GetField(uint64_t guid, int type, std::vector<uint8_t>& out);

    void SetAddressConvertor(const DeviceMap* map) { convertor_ = map; }
    // Makes one device the only active one; RestoreActive undoes it.
    void SetOneActive(uint64_t guid) { SetActiveGroup({guid}); }
    void SetActiveGroup(const GuidSet& guids);
    void RestoreActive();
    void SetActiveDevices(const GuidSet& guids);
    const GuidSet& ActiveDevices() const { return active_; }
    GuidSet TableGuids() const;
    const std::map<uint64_t, Device>& DeviceTable() const { return devices_; }
    // The part name ("VT23108") that begins the device's record text; empty
    // when the server does not give one.
    std::string PartName(uint64_t guid) const;
    // The devices reported failed so far.
    const GuidSet& FailedDevices() const { return failed_; }

    // Drops devices from the active set for good.
    void DropDevices(const GuidSet& guids);
    // Reads a range of every active device and returns those for which the
    // check holds.
    GuidSet ReadCheck(uint32_t address, uint32_t size, const std::function<bool(const std::vector<uint8_t>&)>& check);
    // Compares what a device gave back with what was written to it at address;
    // the first word that differs fails the device.
    void CompareReadBack(uint64_t guid, uint32_t address, const std::vector<uint8_t>& wrote,
                         const std::vector<uint8_t>& got);
    // Reports a device's failure on its own line and drops it; raises when no
    // device is left.
    void DeviceError(uint64_t guid, const std::string& text);

    const std::string& DisplayName() const { return display_name_; }
    unsigned MultiMax() const { return multi_max_; }
    double Version() const { return version_; }
    const ServerDesc& Server() const { return server_; }
    unsigned ChunkLog2() const { return chunk_log2_; }

protected:
    // The request up to and including the GUIDs of the active devices.
    std::string GenBaseRequest(int op);
    // Appends the address part of an address-bearing request.
    void AddAddress(std::string& request, int op, uint32_t address, uint32_t size);
    // Runs a multi-device operation on the active devices in groups of at
    // most the server's limit.
    void InGroups(const std::function<void()>& op);
    DeviceData ReadOnce(uint32_t address, uint32_t size);
    // Sends a request and returns the response, which may carry up to
    // data_per_device characters of data for each active device.
    std::string Transact(const std::string& request, size_t data_per_device = 0);
    AnswerBounds Bounds(size_t data_per_device) const;
    // The per-device elements of a multi-device response (empty for an
    // all-error or ACK response); devices whose element is an error are
    // reported and dropped; their elements come back empty.
    std::map<uint64_t, std::string> SplitResponse(const std::string& response, bool ack_means_all);
    const Device* FindDevice(uint64_t guid) const;

private:
    std::string display_name_;
    std::string kind_;
    unsigned chunk_log2_;
    ServerDesc server_;
    std::unique_ptr<ClientSocket> socket_;
    unsigned multi_max_ = 1;
    int answer_wait_ms_ = korva::SocketLayer::DEFAULT_ANSWER_WAIT_MS;
    double version_ = 0;
    std::map<uint64_t, Device> devices_;  // by node GUID
    std::map<uint64_t, uint64_t> owner_;   // node and port GUIDs to node GUID
    GuidSet active_;
    GuidSet failed_;
    std::vector<GuidSet> saved_;
    const DeviceMap* convertor_ = nullptr;
    std::map<uint64_t, std::string> vsds_;
};

// Host adapter flash: has sectors and erases.
class RemoteFlashInterface : public RomInterface {
    uint32_t sector_size_ = 0;

public:
    explicit RemoteFlashInterface(unsigned chunk_log2) : RomInterface("Remote Flash", korva::KIND_FLASH, chunk_log2) {}
    void Erase(uint32_t address) override;
    // Asked of the server once, for one active device, then remembered.
    uint32_t GetSectorSize() override;
    bool GetField(uint64_t guid, int type, std::vector<uint8_t>& out) override;
};

// Switch EEPROMs over I2C: every write is verified; no start, stop or erase.
class RemoteI2cInterface : public RomInterface {
public:
    explicit RemoteI2cInterface(unsigned chunk_log2) : RomInterface("Remote I2C", korva::KIND_I2C, chunk_log2) {}
    void Start() override {}
    void Stop() override {}
    void Write(uint32_t address, const std::vector<uint8_t>& data, bool verify) override;
    uint32_t GetSectorSize() override;
    std::map<uint64_t, uint32_t> GetMemorySizes() override { return {}; }
};
