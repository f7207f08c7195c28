// A store with one group "FW" in which tests declare parameters in a line,
// with run settings of its own and the printed output collected.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/message_sink.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/run_settings.h"

class ParamTest : public ::testing::Test {
protected:
    void SetUp() override {
        group_ = db_.create_group("FW", "defs.xml", 1);
        db_.enter_group(*group_);
    }

    // Declares and enters FW.<name>; the caller sets the rest before assigning.
    Param& declare(const std::string& name, ParamRepr repr, const std::string& refname = "") {
        Param* p = db_.create_param(*group_, name, "defs.xml", 10);
        p->repr = repr;
        p->refname = refname;
        db_.enter_param(*p);
        return *p;
    }
    // A parameter FW.p that is never entered, so that a table can make one per case.
    Param& fresh_p(ParamRepr repr) {
        Param* p = db_.create_param(*group_, "p", "defs.xml", 10);
        p->repr = repr;
        return *p;
    }
    // The enum "color": red 1, green 2, blue 7.
    EnumType& color_enum() {
        EnumType* e = db_.create_enum("color", "defs.xml", 2);
        e->add("red", 1);
        e->add("green", 2);
        e->add("blue", 7);
        db_.enter_enum(*e);
        return *e;
    }
    // Everything printed since the last call.
    std::string take_printed() {
        std::string out;
        out.swap(printed_);
        return out;
    }

    RunSettings settings_;
    std::string printed_;
    MessageSink out_{[this](const char* text) { printed_ += text; }};
    ParamDb db_{settings_, out_};
    ParamGroup* group_ = nullptr;
};
