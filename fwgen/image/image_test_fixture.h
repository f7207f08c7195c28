// Builds images from small firmware sources written by the test: the source
// text is a stamp, the definitions given and the binary sections given; the
// warnings and traces printed meanwhile are collected.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/message_sink.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/run_settings.h"
#include "fwgen/source/multi_file.h"
#include "tests/support/sim_dir.h"

// A binary section with the given words, sixteen bytes to a line.
inline std::string bsection(const std::string& name, uint32_t beg, uint32_t start, const std::string& crstart,
                            const std::vector<uint32_t>& words) {
    char head[160];
    snprintf(head, sizeof head, "<bsection name=\"%s\" beg=\"0x%x\" start=\"0x%x\" crstart=\"%s\">\n", name.c_str(),
             beg, start, crstart.c_str());
    std::string out = head;
    for (size_t i = 0; i < words.size(); ++i) {
        char w[16];
        const uint32_t v = words[i];
        snprintf(w, sizeof w, "%02x %02x %02x %02x ", v >> 24, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
        out += w;
        if (i % 4 == 3 || i + 1 == words.size()) out += "\n";
    }
    return out + "</bsection>\n";
}

class ImageTest : public ::testing::Test {
public:
    // The run's settings: tables of cases change them before an image is made.
    RunSettings settings_;

protected:
    // Reads a source for the device made of the definitions (the inside of the
    // FWParameters element, given the preparation version unless it declares
    // one) and the binary sections; the test fails when either is refused.
    void read_source(const std::string& definitions, const std::string& sections, uint32_t device = 23108) {
        const std::string prep =
            definitions.find("prepVerion") == std::string::npos
                ? "<group name=\"Auto\"><param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" "
                  "hidden=\"1\" def=\"1.0\"/></group>\n"
                : "";
        const std::string text = "<!-- VT" + std::to_string(device) + " Firmware image\n" +
                                 "<section name=\"FWParameters\">\n<FWParameters>\n" + prep + definitions +
                                 "\n</FWParameters>\n</section>\n" + sections;
        write_text(dir_.file("fw.fw"), text);
        settings_.dev_id = device;
        source_ = std::make_unique<MultiFile>(int32_t(device));
        ASSERT_TRUE(source_->read(dir_.file("fw.fw"))) << source_->err();
        db_ = std::make_unique<ParamDb>(settings_, out_);
        ASSERT_TRUE(db_->read_definitions(*source_, nullptr)) << db_->err();
    }
    // Assigns a value as the command line would; the test fails when it is refused.
    void set(const std::string& name, const std::string& value, uint32_t geo = 0xFFFFFFFF) {
        Param* p = db_->find(name);
        ASSERT_NE(p, nullptr) << name;
        ASSERT_TRUE(p->assign(value, "command line", -1, geo, true)) << p->err();
    }
    // Everything printed since the last call.
    std::string take_printed() {
        std::string out;
        out.swap(printed_);
        return out;
    }

    std::string printed_;
    MessageSink out_{[this](const char* text) { printed_ += text; }};
    TempDir dir_;
    std::unique_ptr<MultiFile> source_;
    std::unique_ptr<ParamDb> db_;
};
