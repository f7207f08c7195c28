// A small adapter firmware source with every parameter an adapter image
// reads, and a builder that takes it through the image creator's steps.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fwgen/image/image_test_fixture.h"
#include "fwgen/image/timage.h"

// Each field is a setting that a test can change before the text is rendered. definitions() and
// sections() build their text from the current fields on each call, so changes made after a call
// do not reach text already returned.
struct AdapterSource {
    uint32_t device = 25208;
    bool boot0 = true;
    bool boot3 = false;
    bool macs = true;
    uint32_t sector_kb = 64;
    uint32_t size_idx = 3;   // 4 MB
    uint32_t log2_ptr = 4;   // inside failsafe.exe
    uint32_t boot0_words = 7;
    uint32_t major = 2, minor = 3, subminor = 4;
    // The contents of the cr_init section, one distinct pattern per word so that a swapped or
    // shifted word shows up in the image.
    std::vector<uint32_t> cr_words = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    std::string extra_defs;  // more groups
    std::vector<std::string> omit;  // "GROUP.name" of parameters left out

    // The built-in parameters all pass through here, which is what makes omit work for them. The
    // match is exact on group, dot and name: "FW.link" drops that line, and the empty string
    // returned lets the surrounding concatenation carry on. Parameters in extra_defs are not
    // filtered.
    std::string param(const std::string& group, const std::string& name, const std::string& attributes) const {
        for (const std::string& o : omit)
            if (o == group + "." + name) return "";
        return "  <param name=\"" + name + "\" " + attributes + "/>\n";
    }
    std::string dummy(const std::string& group, const std::string& name, const std::string& def) const {
        return param(group, name, "type=\"dummy\" def=\"" + def + "\"");
    }
    // The length attribute is the field's size in characters and may exceed the text: PSID
    // declares 16 for the 12 characters of VT_TEST_0001. A refname is written just when one is
    // given.
    std::string text(const std::string& group, const std::string& name, int length, const std::string& def,
                     const std::string& refname = "") const {
        return param(group, name,
                     (refname.empty() ? "" : "refname=\"" + refname + "\" ") +
                         "type=\"dummy\" repr=\"ascii\" length=\"" + std::to_string(length) + "\" def=\"" + def + "\"");
    }

    // Groups come out in the order Auto, FW, PLL, IB, ADAPTER, with extra_defs after the last
    // closing tag, so extra text must bring its own group tags. Most entries are dummies, but
    // link, early and max_links cover the main CR-space, the boot2 CR-space and a value patched
    // into boot2.exe.
    std::string definitions() const {
        std::string d = "<group name=\"Auto\">\n" +
                        param("Auto", "prepVerion", "type=\"dummy\" repr=\"ascii\" length=\"8\" hidden=\"1\" def=\"1.0\"") +
                        dummy("Auto", "boot0_load", "0x400") + "</group>\n<group name=\"FW\">\n" +
                        dummy("FW", "_Is_Flash", "1") + dummy("FW", "_Flash_SectorSize", std::to_string(sector_kb)) +
                        dummy("FW", "_Flash_nBanks", "1") + dummy("FW", "_Flash_SizeIdx", std::to_string(size_idx)) +
                        text("FW", "_RevisionID", 8, "0xa1") + dummy("FW", "_IS_RevisionID", "2") +
                        dummy("FW", "_log2_sector_sz_ptr", std::to_string(log2_ptr)) +
                        dummy("FW", "Major Rev ID", std::to_string(major)) +
                        dummy("FW", "Minor Rev ID", std::to_string(minor)) +
                        dummy("FW", "SubMinor rev ID", std::to_string(subminor)) +
                        dummy("FW", "failsafe_enable", "1") + dummy("FW", "failsafe_zebra_size", "5") +
                        param("FW", "link", "type=\"crspace\" addr=\"0xf0100\" bitoffs=\"0\" size=\"8\" def=\"5\"") +
                        param("FW", "early", "type=\"crspace\" boot2=\"1\" addr=\"0xf0200\" bitoffs=\"0\" size=\"32\" def=\"7\"") +
                        param("FW", "max_links", "type=\"c\" exe=\"boot2.exe\" addr=\"0x1004\" def=\"0x4444\"") +
                        "</group>\n<group name=\"PLL\">\n" + dummy("PLL", "PLL0", "0x100") +
                        dummy("PLL", "PLL1", "0x101") + dummy("PLL", "PLL2", "0x102") + dummy("PLL", "PLL3", "0x103") +
                        "</group>\n<group name=\"IB\">\n";
        const char* guids[] = {"nodeguid", "port1guid", "port2guid", "systemimageguid"};
        for (int i = 0; i < 4; ++i) {
            d += dummy("IB", std::string(guids[i]) + "_63_32", "0x0002c901");
            // The index is appended as a digit of text, not added: nodeguid gets 0x10000 and
            // systemimageguid 0x10003. The four GUIDs thus differ in their low halves while
            // sharing the high half.
            d += dummy("IB", std::string(guids[i]) + "_31_0", "0x1000" + std::to_string(i));
        }
        // Clearing macs leaves out all four halves together; use omit to drop a single one.
        if (macs)
            for (const char* m : {"port1mac_47_32", "port1mac_31_0", "port2mac_47_32", "port2mac_31_0"})
                d += dummy("IB", m, "0x77");
        // The device id here and the one given to the reader both come from device, so changing
        // that field keeps them in step.
        d += "</group>\n<group name=\"ADAPTER\">\n" + dummy("ADAPTER", "adapter_dev_id", std::to_string(device)) +
             dummy("ADAPTER", "vsd_vendor_id", "0x15b3") + text("ADAPTER", "PSID", 16, "VT_TEST_0001", "PSID") +
             text("ADAPTER", "adapter_vsd", 208, "Test board") + "</group>\n";
        return d + extra_defs;
    }

    std::string sections() const {
        // The zero word lies at 0x1004, the address of FW.max_links, so placement turns it into
        // 0x4444. The numbered words around it reveal a value written to the wrong place.
        std::string s = bsection("boot2.exe", 0x1000, 0x1010, "BOOT2",
                                 {0xB2000000, 0, 0xB2000002, 0xB2000003, 0xB2000004, 0xB2000005});
        if (boot3) s += bsection("boot2.exe_boot3", 0x2000, 0x2000, "BOOT3", {0xB3, 1, 2, 3});
        if (boot0) {
            std::vector<uint32_t> words;
            // The default of 7 words gives 0xB0000000 to 0xB0000006, 28 bytes in all.
            for (uint32_t i = 0; i < boot0_words; ++i) words.push_back(0xB0000000 + i);
            s += bsection("failsafe.exe", 0x3000, 0x3000, "BOOT0", words);
        }
        s += bsection("cr_init", 0x4000, 0x4010, "0xf0000", cr_words);
        return s;
    }
};

// Takes an adapter source through init, placement and build.
class AdapterImageTest : public ImageTest {
protected:
    // False (error in image_->err()) when the image creator refuses.
    // adjust runs after the definitions are read, before the values are placed.
    bool build(const AdapterSource& src, TImageOptions options = {}, const std::function<void()>& adjust = {}) {
        read_source(src.definitions(), src.sections(), src.device);
        // A fatal assertion inside a helper ends just that helper, so the failure has to be
        // checked here before db_ and source_ are used.
        if (HasFatalFailure()) return false;
        // Overrides any device id in the caller's options, so that the image matches the source
        // just read.
        options.device_id = src.device;
        image_ = std::make_unique<TImage>(options, settings_, out_);
        // A refusal by init is recorded as a test failure, unlike one by the two steps below,
        // which is returned to the caller as false.
        EXPECT_TRUE(image_->init(*db_));
        // Coming after init, adjust can also change values that init has completed.
        if (adjust) adjust();
        // Placement must come first because it patches the section bytes in source_ that build
        // receives. If it fails, build is skipped and error() still gives the reason.
        return image_->apply_parameters(*db_, *source_) && image_->build(*db_, *source_);
    }
    std::string error() const { return image_->err_text(); }

    // Kept after build so that a test can inspect the result or the error; the next build replaces
    // it.
    std::unique_ptr<TImage> image_;
};

// The bytes of the image built from the source, as a binary image file holds
// them; empty (and a test failure) when the image creator refuses.
inline std::vector<uint8_t> adapter_image_bytes(const AdapterSource& src, TImageOptions options,
                                                const std::string& work_dir) {
    const std::string path = work_dir + "/fw.fw";
    write_text(path, "<!-- VT" + std::to_string(src.device) + " Firmware image\n<section name=\"FWParameters\">\n" +
                         "<FWParameters>\n" + src.definitions() + "</FWParameters>\n</section>\n" + src.sections());
    MultiFile source(int32_t(src.device));
    RunSettings settings;
    settings.dev_id = src.device;
    // Declared before the image, which holds references to settings and out, so that both are
    // destroyed after it.
    MessageSink out;
    ParamDb db(settings, out);
    options.device_id = src.device;
    TImage image(options, settings, out);
    // The steps depend on one another in this order, and the short circuit stops at the first that
    // fails.
    if (!source.read(path) || !db.read_definitions(source, nullptr) || !image.init(db) ||
        !image.apply_parameters(db, source) || !image.build(db, source)) {
        // The condition does not tell which object failed, so the error texts of all three are
        // printed. ADD_FAILURE does not leave the function, which is why a return follows.
        ADD_FAILURE() << source.err() << db.err() << image.err();
        return {};
    }
    return image.flash_image();
}
