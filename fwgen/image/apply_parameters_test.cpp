/*
 * Checks how BaseImage places parameter values, without the layout work of a real image. Each test
 * reads small definitions through the fixture, runs apply_parameters on a bare image, and compares
 * the CR-space lists, executable bytes, special areas or messages that result. The rmw lists
 * compared here are flat triples of address, value and mask. read_source must run before the image
 * is applied, since it supplies the definitions and sections that placement works on.
 */
#include <gtest/gtest.h>

#include "fwgen/image/base_image.h"
#include "fwgen/image/image_test_fixture.h"

namespace {

// The shared placement with no layout of its own; switch images keep full
// words out of the read-modify-write list, adapter images do not.
class PlacementImage : public BaseImage {
public:
    // The flag is passed on so that each test can choose how full words are listed.
    PlacementImage(bool rmw_all_words, const RunSettings& settings, MessageSink& out)
        : BaseImage(rmw_all_words, settings, out) {}
    // The tests call apply_parameters directly, so init, build and fw_version exist just to make
    // the class concrete.
    bool init(ParamDb&) override { return true; }
    bool build(ParamDb&, MultiFile&) override { return true; }
    bool fw_version(uint32_t&, uint32_t&, uint32_t&) override { return false; }
};

// Four words covering 0x1000 up to 0x1010. The last one is not zero, so its final byte 0x11 can
// show that a refused value left the executable untouched.
const std::string BOOT2 = bsection("boot2.exe", 0x1000, 0x1000, "BOOT2", {0, 0, 0, 0x11111111});

// Ends with a newline so that parameters declared one after another get different line numbers,
// which the expected messages use.
std::string param(const std::string& name, const std::string& attributes) {
    return "<param name=\"" + name + "\" " + attributes + "/>\n";
}

std::string group(const std::string& name, const std::string& params) {
    return "<group name=\"" + name + "\">\n" + params + "</group>\n";
}

class Placement : public ImageTest {
protected:
    // Takes the image from the test, as the rmw flag differs between tests and the results are
    // read from it afterwards.
    bool apply(PlacementImage& image) { return image.apply_parameters(*db_, *source_); }
};

TEST_F(Placement, SameLocationKeepsTheFirstDeclaredAndWarnsUnlessWarningsAreOff) {
    // Declared in a line each, so the warning's line numbers follow the group order.
    const std::string defs = group("A", param("x", "type=\"crspace\" addr=\"0x100\" bitoffs=\"4\" size=\"4\" def=\"1\"")) +
                             group("B", param("y", "type=\"crspace\" addr=\"0x100\" bitoffs=\"4\" size=\"4\" def=\"2\""));
    for (bool warnings : {true, false}) {
        read_source(defs, BOOT2);
        // The image holds a reference to settings_, so this choice applies to the one built next.
        settings_.warnings = warnings;
        PlacementImage image(false, settings_, out_);
        ASSERT_TRUE(apply(image)) << image.err();
        // A 4-bit field at bit 4 with value 1 gives value 0x10 and mask 0xF0. Had B.y won, the
        // value would be 0x20. The message names the location as 0x40.4 because it counts words:
        // 0x100 / 4 = 0x40.
        EXPECT_EQ(image.main_cr.at(DEFAULT_GEO).rmw, (std::vector<uint32_t>{0x100, 0x10, 0xF0}));
        const Param& x = *db_->find("A.x");
        const Param& y = *db_->find("B.y");
        const std::string expected = "-W- Parameter \"B.y\" " + y.file + ":" + std::to_string(y.line) +
                                     " initializes same CR-SPACE location (0x40.4) as parameter \"A.x\" " + x.file +
                                     ":" + std::to_string(x.line) + "\n";
        EXPECT_EQ(take_printed(), warnings ? expected : "");
    }
}

TEST_F(Placement, OverlappingFieldsAreMergedAndTheLaterOneIsNamedFirst) {
    read_source(group("A", param("lo", "type=\"crspace\" addr=\"0x10\" bitoffs=\"0\" size=\"4\" def=\"0x3\"") +
                               param("hi", "type=\"crspace\" addr=\"0x10\" bitoffs=\"2\" size=\"4\" def=\"0xC\"")),
                BOOT2);
    PlacementImage image(false, settings_, out_);
    ASSERT_TRUE(apply(image)) << image.err();
    // lo covers bits 0 to 3 with 0x3, and hi covers bits 2 to 5 with 0xC << 2 = 0x30. Together
    // they give value 0x33 and mask 0xF | 0x3C = 0x3F. The shared bits 2 and 3 are zero in both
    // fields, so the test does not depend on which one wins there.
    EXPECT_EQ(image.main_cr.at(DEFAULT_GEO).rmw, (std::vector<uint32_t>{0x10, 0x33, 0x3F}));
    const Param& lo = *db_->find("A.lo");
    const Param& hi = *db_->find("A.hi");
    EXPECT_EQ(take_printed(), "-W- Parameter \"A.hi\" 0x4.2 (4)\n                 " + hi.file + ":" +
                                  std::to_string(hi.line) + "\n       overlaps with \"A.lo\" 0x4.0 (4)\n                 " +
                                  lo.file + ":" + std::to_string(lo.line) + "\n");
}

TEST_F(Placement, EveryKindAndReprLandsWhereItBelongs) {
    read_source(
        group("A",
              param("text", "type=\"crspace\" repr=\"ascii\" length=\"6\" addr=\"0x40\" bitoffs=\"0\" size=\"8\" def=\"AB\"") +
                  param("wide", "type=\"crspace\" repr=\"uns64\" addr=\"0x80\" bitoffs=\"0\" size=\"32\" def=\"0x1122334455667788\"") +
                  param("early", "type=\"crspace\" addr=\"0x20\" bitoffs=\"0\" size=\"32\" boot2=\"1\" def=\"5\"") +
                  param("cword", "type=\"c\" exe=\"boot2.exe\" addr=\"0x1004\" def=\"0x12345678\"") +
                  param("ctext", "type=\"c\" repr=\"ascii\" length=\"8\" exe=\"boot2.exe\" addr=\"0x1008\" def=\"abc\"") +
                  param("untagged", "type=\"dummy\" def=\"9\"") +
                  param("tagged", "type=\"dummy\" tag=\"3\" offs=\"4\" def=\"0x01020304\"")),
        bsection("boot2.exe", 0x1000, 0x1000, "BOOT2", {0xAAAAAAAA, 0, 0, 0, 0xBBBBBBBB}));
    // With true, full 32-bit words such as those of wide and early stay in the rmw lists with mask
    // 0xFFFFFFFF.
    PlacementImage image(true, settings_, out_);
    ASSERT_TRUE(apply(image)) << image.err();
    // Six characters fill the first word and the upper half of the second; the
    // 64-bit value is two words, high first.
    EXPECT_EQ(image.main_cr.at(DEFAULT_GEO).rmw,
              (std::vector<uint32_t>{0x40, 0x41420000, 0xFFFFFFFF, 0x44, 0, 0xFFFF0000, 0x80, 0x11223344, 0xFFFFFFFF,
                                     0x84, 0x55667788, 0xFFFFFFFF}));
    // The boot2 attribute alone sends early to the other map; it is absent from the main list
    // above.
    EXPECT_EQ(image.boot2_cr.at(DEFAULT_GEO).rmw, (std::vector<uint32_t>{0x20, 5, 0xFFFFFFFF}));
    // cword is stored with its high byte first at 0x1004, and ctext is padded with zeros to its 8
    // bytes at 0x1008. The 0xAA and 0xBB words on either side must survive.
    EXPECT_EQ(source_->find("boot2.exe")->data,
              (std::vector<uint8_t>{0xAA, 0xAA, 0xAA, 0xAA, 0x12, 0x34, 0x56, 0x78, 'a', 'b', 'c', 0, 0, 0, 0, 0,
                                    0xBB, 0xBB, 0xBB, 0xBB}));
    // Only the tagged dummy makes a special area: its value as a little-endian word at offs.
    ASSERT_EQ(image.special.size(), 1u);
    // The four leading zeros are the gap before offs 4. untagged has no tag, so placement skips
    // it.
    EXPECT_EQ(image.special.at(DEFAULT_GEO).at(3), (std::vector<uint8_t>{0, 0, 0, 0, 4, 3, 2, 1}));
}

TEST_F(Placement, GeoMapsRunInUnsignedOrderWithTheDefaultLast) {
    read_source("<set_default_prop allow_geo=\"1\"/>\n" +
                    group("A", param("x", "type=\"crspace\" addr=\"0x10\" bitoffs=\"0\" size=\"8\" def=\"1\"")),
                BOOT2);
    set("A.x", "3", 0x80000000);
    set("A.x", "2", 0x10);
    PlacementImage image(false, settings_, out_);
    ASSERT_TRUE(apply(image)) << image.err();
    // The values were set for 0x80000000 first and 0x10 second, so the expected order can come
    // just from the map's keys. Signed keys would put 0x80000000, then a negative number, in
    // front.
    std::vector<uint32_t> geos, values;
    for (const auto& [geo, blocks] : image.main_cr) {
        geos.push_back(geo);
        // Element 1 of a triple is its value; each geo has a single field, so one triple is enough
        // to look at.
        values.push_back(blocks.rmw.at(1));
    }
    EXPECT_EQ(geos, (std::vector<uint32_t>{0x10, 0x80000000, DEFAULT_GEO}));
    EXPECT_EQ(values, (std::vector<uint32_t>{2, 3, 1}));
}

TEST_F(Placement, CValuesThatCannotBePlacedFailTheImage) {
    struct Case {
        std::string attributes;
        std::string error;
    };
    // The first case lies within the executable and is refused for its representation alone. The
    // second has a supported representation but would end at 0x1014, past 0x1010.
    const std::vector<Case> cases = {
        {"type=\"c\" repr=\"uns64\" exe=\"boot2.exe\" addr=\"0x1000\" def=\"1\"",
         "Only UNS/INT/ENUM/BOOL/ASCII parameters of C type are supported."},
        // The last word of the executable is 0x100c; eight characters from there would run past it.
        {"type=\"c\" repr=\"ascii\" length=\"8\" exe=\"boot2.exe\" addr=\"0x100c\" def=\"x\"",
         "Parameter A.p (0x8 bytes at 0x100c) does not fit in executable boot2.exe (0x1000-0x1010)."},
    };
    for (const Case& c : cases) {
        // Reads the source afresh for each case, so a byte changed by one cannot affect the next.
        read_source(group("A", param("p", c.attributes)), BOOT2);
        const Param& p = *db_->find("A.p");
        PlacementImage image(true, settings_, out_);
        EXPECT_FALSE(apply(image));
        EXPECT_EQ(image.err_text(), "File: " + p.file + ", Line: " + std::to_string(p.line) + " - " + c.error);
        // In the second case the first four characters would have fitted, turning this byte into
        // 0. Finding 0x11 shows that nothing was written, not even in part.
        EXPECT_EQ(source_->find("boot2.exe")->data.back(), 0x11);
    }
}

}  // namespace
