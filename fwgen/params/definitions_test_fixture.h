// Reads firmware sources into a fresh store per read, with run settings of
// its own and what the reading printed collected.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "fwgen/source/multi_file.h"
#include "fwgen/params/captured_stdout.h"
#include "common/message_sink.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/run_settings.h"
#include "tests/support/sim_dir.h"

// A firmware source whose definitions start with a source element that
// renumbers the lines: line 10 declares Auto.prepVerion, line 11 the enum
// color, and the body starts at line 12. The executable boot2.exe holds 16
// bytes loaded at 0x1000. The preparation version is hidden.
inline std::string firmware_source(const std::string& body, const std::string& prep) {
    return "<!-- VT23108 Firmware image\n"
           "<section name=\"FWParameters\">\n"
           "<FWParameters><source file=\"defs.xml\" line=\"10\"/>\n"
           "<group name=\"Auto\"><param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" hidden=\"1\" def=\"" +
           prep +
           "\"/></group>\n"
           "<enum name=\"color\" red=\"1\" green=\"2\"/>\n" +
           body +
           "\n</FWParameters>\n"
           "</section>\n"
           "<bsection name=\"boot2.exe\" beg=\"0x1000\" start=\"0x1000\" crstart=\"BOOT2\">\n"
           "00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 \n"
           "</bsection>\n";
}

class DefinitionsTest : public ::testing::Test {
protected:
    // Reads the definitions into a fresh store; what they print is kept in out_.
    bool read(const std::string& body, const std::string& prep = "1.0") {
        return read_file(firmware_source(body, prep));
    }
    bool read_file(const std::string& text, const char* perl_path = nullptr) {
        write_text(dir_.file("fw.fw"), text);
        return read_path(dir_.file("fw.fw"), perl_path);
    }
    bool read_path(const std::string& path, const char* perl_path = nullptr) {
        db_ = std::make_unique<ParamDb>(settings_, output_);
        source_ = std::make_unique<MultiFile>(23108);
        EXPECT_TRUE(source_->read(path)) << source_->err();
        bool ok = false;
        out_ = captured_stdout([&] { ok = db_->read_definitions(*source_, perl_path); });
        return ok;
    }
    // The parameter of that name; the test stops (as failed) when there is none.
    Param& param(const std::string& full_name) {
        Param* p = db_->find(full_name);
        if (!p) throw std::runtime_error("no parameter " + full_name);
        return *p;
    }

    RunSettings settings_;
    // Standard output, where the interpreter prints too: out_ takes both in order.
    MessageSink output_;
    TempDir dir_;
    std::unique_ptr<MultiFile> source_;
    std::unique_ptr<ParamDb> db_;
    std::string out_;
};
