/*
 * Writes, verifies, queries and dumps the two copies of a switch's EEPROM image. A burn checks the
 * file and the copies on the device, merges the board's own fields into the file's image and then
 * hands it to burnCopy, once per copy to write. burnCopy keeps a copy invalid through a spoiled
 * PLL word until verifyImage has read it back. Linear addresses pass through the convertor set on
 * the device, so that has to be the table of the image being written.
 */
#include "eeburn/burn/switch_burner.h"

#include <cerrno>
#include <cstring>

#include "common/question.h"
#include "eeburn/image/image_placement.h"
#include "swimage/switch_layout.h"
#include "eeburn/burn/burn_messages.h"
#include "eeburn/burn/burn_progress.h"
#include "eeburn/image/image_messages.h"

namespace eeburn {

using namespace swimage;

namespace {

// Every check and read phase counts against the longest copy a scan follows.
constexpr uint32_t PHASE_TOTAL = SCAN_LIMIT;
// Added to the PLL checksum byte while a copy is written, so that it reads as
// invalid until its PLL word goes last.
constexpr uint8_t PLL_SPOIL = 10;

uint32_t total_size(const std::vector<EepromSection>& sections) {
    uint32_t total = 0;
    for (const EepromSection& s : sections) total += uint32_t(s.bytes.size());
    return total;
}

// Attaches a progress line to a device that can report one, for a scope.
class Attached {
public:
    // A device that is no Eeprom fails the cast, and then constructor and destructor do nothing.
    // Declare the BurnProgress before the Attached: locals are destroyed in reverse order, so the
    // pointer is cleared while the line still exists.
    Attached(EepromBase& device, BurnProgress& progress) : eeprom_(dynamic_cast<Eeprom*>(&device)) {
        if (eeprom_) eeprom_->setProgress(&progress);
    }
    ~Attached() {
        if (eeprom_) eeprom_->setProgress(nullptr);
    }

private:
    Eeprom* eeprom_;
};

// Closes a file written with stdio; false when anything written was lost.
bool close_written(FILE* file) {
    // Buffered data can still fail on its way out, so the flush comes before the error check.
    // fclose stands first in the return so that the file is closed even when ok is already false.
    const bool ok = fflush(file) == 0 && !ferror(file);
    return fclose(file) == 0 && ok;
}

std::string text_of(const EepromImage& image, uint32_t id) {
    const auto it = image.fields.find(id);
    if (it == image.fields.end()) return "";
    std::string text;
    LastError ignored;
    fieldToText(it->second.bytes, id, text, ignored);
    return text;
}

}  // namespace

bool SwitchBurner::ask(const char* question, bool def) {
    QuestionMode mode;
    mode.assume_yes = yes_;
    mode.yes_echo = def ? "y" : "n";
    mode.yes_mode_answer = def;
    return ask_question(question, mode, *this, in_, out_);
}

bool SwitchBurner::scan_phase(Eeprom& device, const char* label, uint8_t a, EepromImage& image, bool upToJump) {
    BurnProgress progress(label, out_);
    progress.reset(PHASE_TOTAL);
    bool ok;
    {
        Attached attached(device, progress);
        ok = scan(device, a, image, nullptr, upToJump, *this);
    }
    progress.finish(ok ? "OK" : err_text());
    return ok;
}

// Nothing is written before the burnCopy calls at the end, so a refusal or an answered no up to
// there leaves the EEPROMs as they were.
bool SwitchBurner::burn(Eeprom& device, EepromImageFile& file, const UserFields& fields, bool failsafe) {
    EepromImage file_image;
    if (!scan(file, file.primaryAddress(), file_image, nullptr, false, *this))
        return fail(eeburn_burn_msg::BAD_FILE_IMAGE, file.path().c_str(), err());
    if (!check_eeprom_table(file_image.convertor, *this) || !check_image_blocks(file, file_image.convertor, *this))
        return fail(eeburn_burn_msg::BAD_FILE_IMAGE, file.path().c_str(), err());
    // From the first look at the copies to the last write, no other burner on
    // this host may write the switch.
    if (!device.lock()) return fail_text(device.err_text());
    if (!check_switch_eeproms(device, file, file_image.convertor, *this)) return false;

    EepromImage eeprom_image;
    const bool primary_ok =
        scan_phase(device, eeburn_burn_msg::LABEL_CHECK_PRIMARY, device.primaryAddress(), eeprom_image, !failsafe);
    bool secondary_ok = false;
    // The secondary is looked at when the primary fails, so with a valid primary secondary_ok
    // stays false without saying anything about that copy.
    if (!primary_ok) {
        // The failed scan may have left sections and fields of the primary behind, which must not
        // mix with the secondary's.
        eeprom_image.clear();
        secondary_ok =
            scan_phase(device, eeburn_burn_msg::LABEL_CHECK_SECONDARY, device.secondaryAddress(), eeprom_image, !failsafe);
    }
    if (!primary_ok && !secondary_ok) {
        if (failsafe) return fail(eeburn_burn_msg::BOTH_INVALID, device.primaryAddress(), device.secondaryAddress());
        device.setConvertor(&file_image.convertor);
    }

    if (!getSpecialFields(file_image, *this)) return fail(eeburn_burn_msg::FILE_FIELDS_FAILED, err());
    // A burn without failsafe goes on when the device's fields cannot be read; carry_fields can
    // then fall back to the user's values or the file's.
    if (!getSpecialFields(eeprom_image, *this) && failsafe) return fail(eeburn_burn_msg::EEPROM_FIELDS_FAILED, err());

    const std::string old_psid = text_of(eeprom_image, FIELD_PSID);
    const std::string new_psid = text_of(file_image, FIELD_PSID);
    if (old_psid != new_psid) {
        fprintf(out_, eeburn_burn_msg::REPLACE_PSID, old_psid.c_str(), new_psid.c_str());
        if (!ask(eeburn_burn_msg::QUESTION_OK, true)) return false;
    }
    if (!carry_fields(file_image, eeprom_image, fields, failsafe)) return false;

    // The secondary copy starts at offset 0 of its EEPROM. With EEPROMs 50 to 53 of 0x8000 bytes
    // each and the secondary at 52, that is linear address 0x10000.
    const uint32_t secondary_base = file_image.convertor.toLinear(0, device.secondaryAddress());
    if (secondary_base == AddressConvertor::NO_ADDRESS)
        return fail(eeburn_burn_msg::CANT_MAP_SECONDARY, device.secondaryAddress());
    if ((primary_ok || secondary_ok) && !check_same_table(file_image.convertor, eeprom_image.convertor, *this))
        return false;
    // A primary copy that reached past the secondary base would run into the secondary one.
    // Without failsafe just the primary is written, so the limit is not applied.
    if (failsafe && !check_copy_room(total_size(file_image.sections), secondary_base, file_image.convertor, *this))
        return false;

    // The copies are written as the image's own table lays them out, which is
    // how the switch will read them.
    device.setConvertor(&file_image.convertor);
    if (!failsafe) return burnCopy(device, file_image, 0);
    // The copy that is not relied on goes first; the other stays intact meanwhile.
    if (!primary_ok) return burnCopy(device, file_image, 0) && burnCopy(device, file_image, secondary_base);
    // On a failure && stops after the first copy, so the valid primary keeps its old contents.
    return burnCopy(device, file_image, secondary_base) && burnCopy(device, file_image, 0);
}

// Chooses the value of each board field. A failsafe burn needs the field on the device and
// replaces it with the user's value after a question; otherwise the user's value wins, then the
// device's, and with neither the file's own stays. The PSID is not in the list, so the file's is
// the one burnt.
bool SwitchBurner::carry_fields(EepromImage& file_image, const EepromImage& eeprom_image, const UserFields& fields,
                                bool failsafe) {
    for (uint32_t id : {FIELD_SYSTEM_IMAGE_GUID, FIELD_NODE_DESCRIPTION, FIELD_NODE_GUID, FIELD_BOARD_SERIAL_NUMBER}) {
        const auto user = fields.find(id);
        const auto current = eeprom_image.fields.find(id);
        const std::vector<uint8_t>* value = nullptr;
        if (failsafe) {
            if (current == eeprom_image.fields.end()) return fail(eeburn_burn_msg::CANT_READ_FIELD, field_label(id).c_str());
            value = &current->second.bytes;
            if (user != fields.end()) {
                std::string old_text, new_text;
                fieldToText(current->second.bytes, id, old_text, *this);
                fieldToText(user->second, id, new_text, *this);
                fprintf(out_, eeburn_burn_msg::REPLACE_FIELD, field_label(id).c_str(), old_text.c_str(), new_text.c_str());
                if (!ask(eeburn_burn_msg::QUESTION_OK, true)) return false;
                value = &user->second;
            }
        } else if (user != fields.end()) {
            value = &user->second;
        } else if (current != eeprom_image.fields.end()) {
            value = &current->second.bytes;
        }
        if (value && !replaceField(file_image, id, *value, *this)) return false;
    }
    // Done once after the loop, since the CRC has to match the bytes of all replaced fields.
    return updateSpecialCrc(file_image, *this);
}

// Needs a first section of at least 4 bytes and a convertor on the device. The image is changed
// during the write and whole again before any return, because burn() passes the same image for the
// second copy.
bool SwitchBurner::burnCopy(Eeprom& device, EepromImage& image, uint32_t base) {
    std::vector<uint8_t>& pll = image.sections.front().bytes;
    const std::vector<uint8_t> saved(pll.begin(), pll.begin() + 4);
    // The sum wraps at 256, so the spoiled byte differs from the real one whatever its value: 0xFA
    // becomes 0x04.
    pll[3] = uint8_t(pll[3] + PLL_SPOIL);

    BurnProgress progress(base == 0 ? eeburn_burn_msg::LABEL_BURN_PRIMARY : eeburn_burn_msg::LABEL_BURN_SECONDARY, out_);
    progress.reset(total_size(image.sections));
    {
        Attached attached(device, progress);
        // A write that went wrong shows in the verification that follows.
        for (const EepromSection& s : image.sections) device.writeLinear(base + s.linear, s.bytes);
    }
    // The read-back follows the switch, not the writes: the copy starts at
    // offset 0 of the EEPROM the switch boots it from and goes on as the
    // copy's own table says.
    const uint8_t boot_eeprom = base == 0 ? device.primaryAddress() : device.secondaryAddress();
    // start minus the first section's linear address is the base for the read-back. If that
    // section lies at 0x8000 and start is 0, the unsigned base wraps, and adding 0x8000 brings it
    // back to 0, so the read still begins where the switch boots.
    const uint32_t start = image.convertor.toLinear(0, boot_eeprom);
    const AddressConvertor* written_with = device.convertor();
    device.setConvertor(&image.convertor);
    const bool verified =
        start != AddressConvertor::NO_ADDRESS &&
        verifyImage(device, image.sections, true, start - image.sections.front().linear,
                    base == 0 ? eeburn_burn_msg::LABEL_VERIFY_PRIMARY : eeburn_burn_msg::LABEL_VERIFY_SECONDARY);
    device.setConvertor(written_with);
    // The restore waits for the verification, because the device holds the spoiled byte and the
    // comparison has to expect it.
    std::copy(saved.begin(), saved.end(), pll.begin());
    if (start == AddressConvertor::NO_ADDRESS) return fail(eeburn_image_msg::NOT_IN_TABLE, boot_eeprom);
    if (!verified) return false;
    if (!device.writeLinear(base, saved)) return fail(eeburn_burn_msg::PLL_WRITE_FAILED, device.err());
    // The PLL word makes the copy bootable; a write that did not take leaves it as it was.
    std::vector<uint8_t> back;
    if (!device.read(boot_eeprom, 0, uint32_t(saved.size()), back)) return fail_text(device.err_text());
    for (uint32_t i = 0; i < saved.size(); ++i)
        if (back[i] != saved[i]) return fail(eeburn_burn_msg::DEVICE_MISMATCH, boot_eeprom, i, saved[i], back[i]);
    return true;
}

// Stops at the first read error or differing byte. In linear mode base + s.linear is unsigned and
// may wrap, which burnCopy relies on; otherwise base is unused and the sections' own positions
// count.
bool SwitchBurner::verifyImage(EepromBase& device, const std::vector<EepromSection>& sections, bool linear,
                               uint32_t base, const char* label) {
    BurnProgress progress(label, out_);
    progress.reset(total_size(sections));
    Attached attached(device, progress);
    for (const EepromSection& s : sections) {
        std::vector<uint8_t> back;
        const uint32_t size = uint32_t(s.bytes.size());
        const bool ok = linear ? device.readLinear(base + s.linear, size, back)
                               : device.read(s.i2cAddress, s.offset, size, back);
        if (!ok) return fail_text(device.err_text());
        for (uint32_t i = 0; i < size; ++i) {
            if (back[i] == s.bytes[i]) continue;
            if (linear) return fail(eeburn_burn_msg::LINEAR_MISMATCH, base + s.linear + i, s.bytes[i], back[i]);
            return fail(eeburn_burn_msg::DEVICE_MISMATCH, s.i2cAddress, s.offset + i, s.bytes[i], back[i]);
        }
    }
    return true;
}

// True means that the pass ran. Whether the bytes took is told by verifyImage, which run_bb calls
// next.
bool SwitchBurner::burnBlock(Eeprom& device, EepromImageFile& file) {
    if (!device.lock()) return fail_text(device.err_text());
    BurnProgress progress(eeburn_burn_msg::LABEL_BURN_BLOCK, out_);
    progress.reset(total_size(file.sections()));
    Attached attached(device, progress);
    for (const EepromSection& s : file.sections()) device.write(s.i2cAddress, s.offset, s.bytes);
    return true;
}

bool SwitchBurner::verifyCommand(EepromBase& device, uint8_t primary, uint8_t secondary, bool print,
                                 SwitchVerify* record) {
    FILE* table = print ? out_ : nullptr;
    // A copy's scan, into the record when there is one.
    auto scan_copy = [&](uint8_t a, EepromImage& image, CopyCheck* check) {
        const bool ok = scan(device, a, image, table, false, *this, check ? &check->rows : nullptr);
        if (check) {
            check->scanned = true;
            check->i2cAddress = a;
            check->ok = ok;
            if (!ok) check->error = err_text();
        }
        return ok;
    };
    if (print) fputs(eeburn_burn_msg::PRIMARY_TITLE, out_);
    EepromImage image1;
    // A failing primary ends the command here only when nothing tells where the secondary is: no
    // convertor on the device and no address given.
    if (!scan_copy(primary, image1, record ? &record->primary : nullptr) && !device.convertor() && secondary == 0)
        return false;
    // The secondary is taken to begin at half the total size: with four EEPROMs of 0x8000 bytes
    // from 50 up, 0x20000 / 2 = 0x10000 is offset 0 of EEPROM 52.
    if (secondary == 0) secondary = image1.convertor.toDevice(image1.convertor.total() / 2).i2cAddress;
    if (print) fputs(eeburn_burn_msg::SECONDARY_TITLE, out_);
    EepromImage image2;
    return scan_copy(secondary, image2, record ? &record->secondary : nullptr);
}

// Uses the primary copy when it scans, else the secondary. q names the secondary only after it has
// scanned, and found is set before the fields are read, so a caller can tell a missing image from
// a field that failed.
bool SwitchBurner::queryRecord(EepromBase& device, uint8_t primary, uint8_t secondary, SwitchQuery& q) {
    EepromImage image1, image2;
    EepromImage* used = &image1;
    q.i2cAddress = primary;
    if (!scan(device, primary, image1, nullptr, false, *this)) {
        if (!device.convertor() && secondary == 0) return false;
        if (secondary == 0) secondary = image1.convertor.toDevice(image1.convertor.total() / 2).i2cAddress;
        if (!scan(device, secondary, image2, nullptr, true, *this)) return fail(eeburn_burn_msg::NO_VALID_IMAGE);
        used = &image2;
        q.secondary = true;
        q.i2cAddress = secondary;
    }
    q.found = true;
    if (!getSpecialFields(*used, *this)) return false;
    for (uint32_t id : {FIELD_NODE_GUID, FIELD_SYSTEM_IMAGE_GUID, FIELD_NODE_DESCRIPTION, FIELD_BOARD_SERIAL_NUMBER,
                        FIELD_PSID}) {
        const auto it = used->fields.find(id);
        std::string text;
        if (it == used->fields.end() ? !fieldToText({}, 0, text, *this) : !fieldToText(it->second.bytes, id, text, *this))
            return false;
        q.fields.emplace_back(id, text);
    }
    return true;
}

bool SwitchBurner::query(EepromBase& device, uint8_t primary, uint8_t secondary) {
    SwitchQuery q;
    const bool ok = queryRecord(device, primary, secondary, q);
    // The rows gathered before a failure are printed too; the error line follows from the caller.
    if (q.found) fputs(eeburn_burn_msg::QUERY_TITLE, out_);
    for (const auto& [id, text] : q.fields) fprintf(out_, eeburn_burn_msg::QUERY_ROW, field_label(id).c_str(), text.c_str());
    return ok;
}

// Both copies are scanned and dumped even when one is bad, so the file holds what could be read;
// the incomplete result is reported after the file is closed.
bool SwitchBurner::readImage(Eeprom& device, const char* path) {
    EepromImage image1, image2;
    const bool ok1 = scan_phase(device, eeburn_burn_msg::LABEL_READ_PRIMARY, device.primaryAddress(), image1, false);
    const bool ok2 = scan_phase(device, eeburn_burn_msg::LABEL_READ_SECONDARY, device.secondaryAddress(), image2, false);
    FILE* file = fopen(path, "w");
    if (!file) return fail(eeburn_burn_msg::CANT_WRITE_FILE, path, strerror(errno));
    fputs(eeburn_burn_msg::WRITING_FILE, out_);
    dumpImage(file, image1, true);
    dumpImage(file, image2, true);
    if (!close_written(file)) return fail(eeburn_burn_msg::FILE_WRITE_FAILED, path, strerror(errno));
    if (!ok1 || !ok2) return fail(eeburn_burn_msg::IMAGE_NOT_FULL);
    return true;
}

bool SwitchBurner::readBlock(Eeprom& device, uint8_t i2cAddress, uint32_t offset, uint32_t size, const char* path) {
    EepromImage image;
    image.sections.push_back({eeburn_burn_msg::READ_BLOCK_NAME, i2cAddress, offset, 0, 0, {}});
    // The read comes before fopen, so a failed read leaves an existing file at path untouched.
    if (!device.read(i2cAddress, offset, size, image.sections.back().bytes))
        return fail(eeburn_burn_msg::READ_FAILED, device.err());
    FILE* file = fopen(path, "w");
    if (!file) return fail(eeburn_burn_msg::CANT_WRITE_FILE, path, strerror(errno));
    dumpImage(file, image, false);
    if (!close_written(file)) return fail(eeburn_burn_msg::FILE_WRITE_FAILED, path, strerror(errno));
    return true;
}

}  // namespace eeburn
