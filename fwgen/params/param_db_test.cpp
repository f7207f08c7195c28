/*
 * Checks the store's lookups, the order its maps iterate in, and the clearing of sources. The
 * tests use the fixture's store and group, declare parameters in it, and compare printed text
 * where a warning would show.
 */
#include "fwgen/params/param_db.h"

#include <gtest/gtest.h>

#include "fwgen/params/param_test_fixture.h"

namespace {

TEST_F(ParamTest, LooksParametersUpByFullNameAndRefname) {
    Param& size = declare("size", ParamRepr::UNS, "FW_SIZE");
    Param& other = declare("other", ParamRepr::UNS);
    // Neither the group nor its parameter is entered for lookup by these calls, so the finds below
    // must miss them.
    ParamGroup* hidden = db_.create_group("HIDDEN", "d", 1);
    Param* never = db_.create_param(*hidden, "never", "d", 1);
    never->refname = "NEVER";

    EXPECT_EQ(db_.find("FW.size"), &size);
    EXPECT_EQ(db_.find("size"), nullptr);
    EXPECT_EQ(db_.find_refname("FW_SIZE"), &size);
    EXPECT_EQ(db_.find_refname("FW.size"), nullptr);
    EXPECT_EQ(db_.find("HIDDEN.never"), nullptr);
    EXPECT_EQ(db_.find_refname("NEVER"), nullptr);
    EXPECT_EQ(db_.find_group("HIDDEN"), nullptr);
    EXPECT_EQ(group_->list, (std::vector<Param*>{&size, &other}));
    EXPECT_EQ(db_.refnames().size(), 1u);

    EXPECT_TRUE(db_.require("FW.other"));
    EXPECT_FALSE(db_.require("FW.nope"));
    EXPECT_STREQ(db_.err(), "Parameter FW.nope does not exist.");
}

TEST_F(ParamTest, MapsIterateInByteOrder) {
    for (const char* name : {"b", "a", "B", "_x"}) declare(name, ParamRepr::UNS);
    std::vector<std::string> keys;
    for (const auto& [key, param] : db_.names()) keys.push_back(key);
    // B is 0x42, _ is 0x5F and a is 0x61, so this is not alphabetical order.
    EXPECT_EQ(keys, (std::vector<std::string>{"FW.B", "FW._x", "FW.a", "FW.b"}));
}

TEST_F(ParamTest, ClearSourcesCoversEveryGeo) {
    Param& p = declare("p", ParamRepr::UNS);
    p.allow_geo = true;
    ASSERT_TRUE(p.assign("1", "file \"a.ini\"", 2, 0x10, true));
    ASSERT_TRUE(p.assign("2", "Perl", -1, DEFAULT_GEO, false));
    db_.clear_sources();
    for (size_t i = 0; i < p.values.size(); ++i) EXPECT_EQ(p.values.value_at(i).source, "");
    // The earlier source at this GEO id is now empty, so reassigning prints no warning.
    ASSERT_TRUE(p.assign("3", "file \"b.ini\"", 5, 0x10, true));
    EXPECT_EQ(take_printed(), "");
}

}  // namespace
