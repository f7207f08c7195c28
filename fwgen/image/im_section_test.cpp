/*
 * Builds a flash image in memory from the section classes and runs the burner's verify walk over
 * it, so the encodings are checked by the code that reads them. A helper links, seals and copies a
 * chain of sections; the test uses it for two image copies and the invariant sector, and writes
 * the pointer sectors by hand. A second test checks sizes and byte order directly.
 */
#include "fwgen/image/im_section.h"

#include <gtest/gtest.h>

#include <memory>

#include "fwburn/image/memory_source_test.h"
#include "fwburn/image/verify.h"
#include "hcaimage/hca_layout.h"

using namespace fwburn;

namespace {

using Sections = std::vector<std::unique_ptr<ImSection>>;

// Chains the sections from offset 0, seals them and copies them to base.
void place(Sections& sections, uint32_t base, std::vector<uint8_t>& flash) {
    // Two passes are needed: the CRC covers the next link, so the offsets and links must be
    // settled before a section is sealed.
    uint32_t offset = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        sections[i]->set_offset(offset);
        offset += sections[i]->total_size();
        // offset has already moved past this section, so it is where the next one starts; the last
        // gets CHAIN_END. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(sections[i]->SetNext(i + 1 < sections.size() ? offset : CHAIN_END)) << sections[i]->err();
    }
    for (auto& s : sections) {
        s->compute_crc();
        const std::vector<uint8_t> bytes = s->bytes();
        // The offsets were laid out from total_size, so an encoding of another length would
        // overlap its neighbour or leave a gap.
        ASSERT_EQ(bytes.size(), s->total_size()) << s->name;
        std::copy(bytes.begin(), bytes.end(), flash.begin() + base + s->get_offset());
    }
}

std::unique_ptr<ImSection> exe(const char* name, uint32_t words) {
    auto s = std::make_unique<ExeSect>(name, 0x1000, 0x1004);
    for (uint32_t i = 0; i < words * 4; ++i) s->data.push_back(uint8_t(i * 7));
    return s;
}

std::unique_ptr<ImSection> general(uint32_t type, std::vector<uint32_t> words) {
    auto s = std::make_unique<GpSect>("S" + std::to_string(type), type, 0x40);
    s->set_words(words);
    return s;
}

TEST(Sections, EveryKindPassesTheBurnersVerifyWalkAsBuilt) {
    constexpr uint32_t S = 0x1000;
    std::vector<uint8_t> flash(9 * S, 0xFF);

    // One image copy holding every kind and every section type the creator writes.
    Sections copy;
    auto prolog = std::make_unique<PrologSect>("Prolog", false);
    prolog->at(GUID_PTR_OFFSET) = 0x58;
    copy.push_back(std::move(prolog));
    copy.push_back(exe("boot2.exe", 6));
    copy.push_back(exe("boot2.exe_boot3", 4));
    // Three data words each, so a section takes 16 + 12 + 4 = 32 bytes.
    for (uint32_t type : {SECT_CONFIGURATION, SECT_ROM, SECT_USER_DATA, SECT_GUID, SECT_IMAGE_INFO, SECT_DDR,
                          SECT_JUMP_ADDRESSES, SECT_FW_CONFIGURATION})
        copy.push_back(general(type, {type, 0x12345678, 0xFFFF0000 | type}));
    // A section without data is still a valid link in the chain: 16 header bytes and the CRC word.
    copy.push_back(general(SECT_CONFIGURATION, {}));
    place(copy, 3 * S, flash);
    // Offsets count from the start of the copy, so the same sections can be placed again at
    // another base.
    place(copy, 6 * S, flash);

    Sections invariant;
    auto is = std::make_unique<PrologSect>("InvariantSector0", false);
    is->at(IS_SIGNATURE_OFFSET) = FAILSAFE_SIGNATURE;
    invariant.push_back(std::move(is));
    invariant.push_back(exe("failsafe.exe", 8));
    place(invariant, 0, flash);
    // Copies in sectors 3 and 6 get their pointer sectors in sectors 1 and 2, by copy_sector / 3.
    // place can't be used here because PtrSect refuses SetNext.
    for (uint32_t copy_sector : {3u, 6u}) {
        Sections ps;
        auto p = std::make_unique<PtrSect>("PointerSector");
        p->image_position = copy_sector * S;
        p->image_size = 0x200;
        p->vsd = "a board";
        p->psid = "VT_1";
        ps.push_back(std::move(p));
        ps[0]->compute_crc();
        const std::vector<uint8_t> bytes = ps[0]->bytes();
        std::copy(bytes.begin(), bytes.end(), flash.begin() + (copy_sector / 3) * S);
    }

    MemorySource src(flash, S);
    VerifyResult result;
    LastError err;
    // The verify report goes to stdout, and the checks below search the captured text.
    testing::internal::CaptureStdout();
    const bool ok = verify_image(src, result, err);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ok) << err.err() << out;
    for (const char* label : {"(BOOT2) - OK", "(Pointer Sector)- OK", "(Configuration) - OK", "(ROM) - OK",
                              "(User Data) - OK", "(GUID) - OK", "(Image Info) - OK", "(DDR) - OK",
                              "(Jump addresses) - OK", "(FW Configuration) - OK"})
        EXPECT_NE(out.find(label), std::string::npos) << label;
    EXPECT_EQ(out.find("wrong"), std::string::npos) << out;
    // BOOT2 at 0x28 and its successor are both walked as boot stages.
    EXPECT_NE(out.find("/0x00003028-0x0000304f (0x000028)/ (BOOT2) - OK"), std::string::npos) << out;
    // The first stage starts after the 40-byte prolog and takes 12 + 24 + 4 = 0x28 bytes; this one
    // has four words of code, 12 + 16 + 4 = 0x20.
    EXPECT_NE(out.find("/0x00003050-0x0000306f (0x000020)/ (BOOT2) - OK"), std::string::npos) << out;
}

TEST(Sections, EncodingsMatchTheirSizes) {
    PtrSect ps("P");
    EXPECT_EQ(ps.header_size(), 260u);
    EXPECT_EQ(ps.total_size(), 264u);
    EXPECT_FALSE(ps.SetNext(0));
    EXPECT_STREQ(ps.err(), "Internal Error: ImSection::SetNext() not defined for sector P");

    PrologSect old_gen("p", false), new_gen("p", true);
    new_gen.at(GUID_PTR_OFFSET) = 0x1234;
    EXPECT_EQ(old_gen.total_size(), 40u);
    EXPECT_EQ(old_gen.bytes().size(), 40u);
    const std::vector<uint8_t> b = new_gen.bytes();
    // Four signature words and ten prolog words: 14 * 4 = 56 bytes.
    ASSERT_EQ(b.size(), 56u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 4), (std::vector<uint8_t>{'V', 'T', 'F', 'W'}));
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 4, b.end()), (std::vector<uint8_t>{0, 0, 0x12, 0x34}));
}

}  // namespace
