// Images that fwgen builds from the example sources, read by the remote
// burner's image reader and burnt through the simulated fabric server.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "netburn/fw_image.h"
#include "netburn/image_check.h"
#include "tests/support/example_images.h"
#include "tests/support/korva_test_support.h"
#include "tests/support/sim_dir.h"

namespace {

using NetburnFabric = ExampleImageTest;

TEST_F(NetburnFabric, ImagesFwgenWritesReadWithTheirCopies) {
    ASSERT_EQ(fwgen("vt23108_parallel", file("hca.img"), {"-dev_type", "VT23108"}).status, 0);
    FwImage adapter;
    EXPECT_EQ(raised([&] { adapter.Open(file("hca.img")); }), "(nothing raised)");
    EXPECT_EQ(adapter.DeviceType(), 23108);
    EXPECT_TRUE(adapter.Map().entries().empty());
    EXPECT_EQ(adapter.PsAddr(0), 0x10000u);
    EXPECT_EQ(adapter.PsAddr(1), 0x20000u);
    EXPECT_EQ(adapter.SignatureAddr(0), 0x10008u);
    EXPECT_EQ(adapter.ImageAddr(0), 0x30000u);
    EXPECT_FALSE(adapter.FirstImageSectors().empty());

    ASSERT_EQ(fwgen("vt47396_switch", file("sw.img")).status, 0);
    FwImage sw;
    EXPECT_EQ(raised([&] { sw.Open(file("sw.img")); }), "(nothing raised)");
    EXPECT_EQ(sw.DeviceType(), 47396);
    ASSERT_EQ(sw.Map().entries().size(), 4u);
    // Four 32 KB EEPROMs one after the other: the second copy starts in the third.
    EXPECT_EQ(sw.ImageAddr(0), 0u);
    EXPECT_EQ(sw.ImageAddr(1), 0x10000u);
    EXPECT_FALSE(sw.FirstImageSectors().empty());
    EXPECT_EQ(sw.ReplaceFields(0, 0x8000).size(), 3u);  // node GUID, system image GUID, BSN
}

// The images fwgen writes pass the check a burn makes before it writes; one
// data byte changed on a line whose CRC no burn recomputes fails it, as does
// the file cut short.
TEST_F(NetburnFabric, ImagesFwgenWritesPassTheBurnCheckAndDamagedOnesFail) {
    ASSERT_EQ(fwgen("vt23108_parallel", file("hca.img"), {"-dev_type", "VT23108"}).status, 0);
    ASSERT_EQ(fwgen("vt47396_switch", file("sw.img")).status, 0);
    for (const char* name : {"hca.img", "sw.img"}) {
        SCOPED_TRACE(name);
        for (bool failsafe : {true, false}) {
            FwImage good;
            good.Open(file(name));
            EXPECT_EQ(raised([&] { CheckBurnImage(good, failsafe); }), "(nothing raised)");
        }
        std::ifstream in(file(name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        // The last data word of the first copy (the line before its CRC word), which no field covers.
        FwImage image;
        image.Open(file(name));
        const std::string end = "END " + image.Sections().at(image.FirstImageSectors().back()).name;
        const size_t last = size_t(std::find(lines.begin(), lines.end(), end) - lines.begin());
        ASSERT_LT(last, lines.size());
        std::string flipped, cut;
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i];
            if (i == last - 2) line.replace(1, 2, line.compare(1, 2, "5a") == 0 ? "5b" : "5a");
            flipped += line + "\n";
            if (i < last - 1) cut += lines[i] + "\n";
        }
        write_text(file("flipped.img"), flipped);
        write_text(file("cut.img"), cut);
        FwImage bad;
        bad.Open(file("flipped.img"));
        EXPECT_NE(raised([&] { CheckBurnImage(bad, true); }).find("as it would be written, fails the check: "),
                  std::string::npos);
        FwImage incomplete;
        EXPECT_NE(raised([&] { incomplete.Open(file("cut.img")); }).find("cut.img: The file ends inside section "),
                  std::string::npos);
    }
}

// Two switches, each with its own identity, one with both copies and one
// with the first only, get the example's next version through the server; a
// check-only run before it writes nothing.
TEST_F(NetburnFabric, ExampleSwitchImageBurntIntoTwoSwitches) {
    ASSERT_EQ(fwgen("vt47396_switch", file("sw-1.2.img")).status, 0);
    ASSERT_EQ(fwgen("vt47396_switch", file("sw-1.3.img"), {"-FWInfo.FW_VER_MINOR", "3", "-PSID.PSID", "VT_SW_0000002"})
                  .status,
              0);
    const uint64_t guids[] = {0x0002c90000005000, 0x0002c90000006000};
    std::vector<std::string> names;
    std::string targets;
    for (int i = 0; i < 2; ++i) {
        const std::string name = "sw" + std::to_string(i);
        vtsim({"create", name, "--dev-id", "47396", "--eeproms", "0x50:32K,0x51:32K,0x52:32K,0x53:32K", "--fx3",
               "0x50,0x52"});
        const RunResult r = run("eeburn", {"-d", name, "-i", file("sw-1.2.img"), "-nofs", "-y", "-guid",
                                           format_text("0x%llx", static_cast<unsigned long long>(guids[i])),
                                           "-sysguid", format_text("0x%llx", static_cast<unsigned long long>(guids[i] + 3)),
                                           "-bsn", "VT12345R01010100-00" + std::to_string(i + 1), "burn"});
        ASSERT_EQ(r.status, 0) << r.out;
        // A plain burn fills the first copy only; a failsafe one fills the second as well.
        if (i == 1) {
            ASSERT_EQ(run("eeburn", {"-d", name, "-i", file("sw-1.2.img"), "burn"}).status, 0);
        }
        names.push_back(name);
        targets += format_text(i ? ",%llx" : "%llx", static_cast<unsigned long long>(guids[i]));
    }
    auto eeproms = [&] {
        std::vector<std::vector<uint8_t>> all;
        for (const std::string& name : names)
            for (const char* address : {"0x50", "0x51", "0x52", "0x53"}) {
                vtsim({"dump", name, file("dump.bin"), "--eeprom", address});
                all.push_back(read_file(file("dump.bin")));
            }
        return all;
    };
    auto netburn = [&](std::vector<std::string> args) {
        InProcessKorva korva(names);
        args.insert(args.end(), {"-f", file("sw-1.3.img"), "-s", korva.text(), "-g", targets});
        return run("netburn", args);
    };
    const std::string counts =
        "-I- Total devices:   2\n-I- Both valid:      1\n-I- Frst only valid: 1\n-I- Scnd only valid: 0\n";

    const auto before = eeproms();
    RunResult r = netburn({"-c"});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(counts + "-I- BURN SUCCEEDED\n"), std::string::npos) << r.out;
    EXPECT_TRUE(eeproms() == before);

    r = netburn({});
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(counts), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("-I- BURN SUCCEEDED\n"), std::string::npos) << r.out;
    for (int i = 0; i < 2; ++i) {
        r = run("eeburn", {"-d", names[i], "query"});
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out, format_text("\nQuery:\n"
                                     "  Node GUID              0x%016llx\n"
                                     "  System Image GUID      0x%016llx\n"
                                     "  Node Description       Example switch\n"
                                     "  Board Serial Number    VT12345R01010100-00%d\n"
                                     "  PSID                   VT_SW_0000002\n",
                                     static_cast<unsigned long long>(guids[i]),
                                     static_cast<unsigned long long>(guids[i] + 3), i + 1));
        r = run("eeburn", {"-d", names[i], "verify"});
        EXPECT_EQ(r.status, 0) << r.out;
    }
}

}  // namespace
