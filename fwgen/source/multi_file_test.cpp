#include "fwgen/source/multi_file.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>

#include "tests/support/sim_dir.h"

namespace {

constexpr int32_t HCA = 23108;
const std::string STAMP = "<!-- VT23108 Firmware image\n";

// Returns void because the ASSERT macros need it. A failed ASSERT leaves this helper only; the
// calling test runs on.
void write_gzip(const std::string& path, const std::string& text) {
    gzFile f = gzopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(gzwrite(f, text.data(), unsigned(text.size())), int(text.size()));
    gzclose(f);
}

// Turns "a\nb" into "a\r\nb", and expects text without carriage returns.
std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Everything the reader keeps, one section a line, for whole-state comparisons.
std::string dump(const MultiFile& mf, const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        const SourceSection* s = mf.find(name);
        // Absence is written into the dump instead of failing, so that a case can expect a section
        // to be missing.
        if (!s) {
            out += name + " missing\n";
            continue;
        }
        out += s->name + (s->binary ? " b" : " t") + std::to_string(s->first_line);
        if (s->binary) {
            char attrs[64];
            snprintf(attrs, sizeof attrs, " %x %x %x:", s->beg, s->start, s->crstart);
            out += attrs;
            for (uint8_t b : s->data) {
                // Padding to two digits keeps bytes apart without separators: 01 f3 gives 01f3,
                // never 1f3.
                snprintf(attrs, sizeof attrs, "%02x", b);
                out += attrs;
            }
        } else {
            for (const auto& l : s->lines) out += "|" + l;
        }
        out += "\n";
    }
    return out;
}

// Helpers write under a fixed default name, so a second call with the same name replaces the first
// file. Paths that must exist side by side need different names.
class MultiFileTest : public ::testing::Test {
protected:
    std::string plain(const std::string& text, const char* name = "fw.txt") {
        write_text(dir_.file(name), text);
        return dir_.file(name);
    }
    std::string gzip(const std::string& text, const char* name = "fw.gz") {
        write_gzip(dir_.file(name), text);
        return dir_.file(name);
    }
    // The error text with the temporary path replaced by "F".
    static std::string error_of(const MultiFile& mf, const std::string& path) {
        std::string e = mf.err();
        // Starts over after each replacement until the path is gone. The path must not be empty,
        // as an empty one is found at 0 for ever.
        for (size_t at; (at = e.find(path)) != std::string::npos;) e.replace(at, path.size(), "F");
        return e;
    }

    TempDir dir_;
};

// Unlike BodyCase and ReadCase, content is the whole file, stamp line included.
struct HeadCase {
    std::string content;
    bool compressed;
    std::string error;
};

// The first seven characters choose the message: a line that lacks "<!-- VT" has an invalid
// format, while one that has it but differs later is a bad stamp, reported without that prefix.
// The rest must match to the line end, so a trailing " -->" is refused. Uncompressed files without
// the prefix take the gzip path, where zlib passes plain data through, and still end with the
// format message.
TEST_F(MultiFileTest, RefusesFilesWithoutTheDevicesStamp) {
    const HeadCase cases[] = {
        {"<!-- VT25208 Firmware image\n", false,
         "Bad FW file stamp. Expected \"23108 Firmware image\", found \"25208 Firmware image\""},
        {"<!-- VT25208 Firmware image\n", true,
         "Bad FW file stamp. Expected \"23108 Firmware image\", found \"25208 Firmware image\""},
        {"<!-- VT23108 Firmware image -->\n", false,
         "Bad FW file stamp. Expected \"23108 Firmware image\", found \"23108 Firmware image -->\""},
        {"<!-- VT\n", false, "Bad FW file stamp. Expected \"23108 Firmware image\", found \"\""},
        {"<!-- vt23108 Firmware image\n", false, "File \"F\" has invalid format."},
        {"<!-- vt23108 Firmware image\n", true, "File \"F\" has invalid format."},
        {"<!-- V\n<!-- VT23108 Firmware image\n", true, "File \"F\" has invalid format."},
        {"", false, "File \"F\" has invalid format."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content + (c.compressed ? " (gzip)" : ""));
        const std::string path = c.compressed ? gzip(c.content) : plain(c.content);
        MultiFile mf(HCA);
        EXPECT_FALSE(mf.read(path));
        EXPECT_EQ(error_of(mf, path), c.error);
    }
}

TEST_F(MultiFileTest, ReportsFilesThatCannotBeRead) {
    MultiFile mf(HCA);
    const std::string missing = dir_.file("none");
    EXPECT_FALSE(mf.read(missing));
    EXPECT_EQ(error_of(mf, missing), "Can't open file \"F\": No such file or directory");

    // A compressed source cut short or damaged must not pass for a shorter one.
    std::string body = STAMP + "<bsection name=\"main\" beg=\"0\" start=\"0\" crstart=\"BOOT0\">\n";
    for (int i = 0; i < 20000; ++i) body += "0" + std::to_string(i % 10) + " a5 5a 3c \n";
    body += "</bsection>\n";
    const std::vector<uint8_t> whole = read_file(gzip(body));
    // Half a stream decompresses into good lines and then stops inside the section. Since an
    // unclosed section is dropped silently, only the stream's error state can reveal the cut.
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + whole.size() / 2);
    std::vector<uint8_t> flipped = whole;
    // A gzip file ends in four bytes of CRC and four of length, so size - 6 is the third CRC byte.
    // The data itself stays intact and would parse.
    flipped[whole.size() - 6] ^= 0x55;  // in the trailing CRC
    for (const auto* bytes : {&cut, &flipped}) {
        write_file(dir_.file("bad.gz"), *bytes);
        EXPECT_FALSE(mf.read(dir_.file("bad.gz")));
        // Searching backwards from position 0 tests for a prefix. What follows it is zlib's own
        // wording, which is not compared.
        EXPECT_EQ(error_of(mf, dir_.file("bad.gz")).rfind("Can't read compressed file \"F\": ", 0), 0u) << mf.err();
    }
}

struct BodyCase {
    const char* what;
    std::string body;  // after the stamp line
    std::string error;
};

TEST_F(MultiFileTest, RejectsMalformedSections) {
    const std::string open_b = "<bsection name=\"m\" beg=\"0\" start=\"0\" crstart=\"BOOT0\">\n";
    const BodyCase cases[] = {
        {"one-digit byte", open_b + "e0 1 \n", "File: F, Line:3 - invalid binary section format"},
        {"four-digit run", open_b + "0001 \n", "File: F, Line:3 - invalid binary section format"},
        {"0x prefix cut at x", open_b + "0x12 \n", "File: F, Line:3 - invalid binary section format"},
        {"crstart before start",
         "<bsection name=\"m\" beg=\"0\" crstart=\"BOOT2\" start=\"0\">\n", "File: F, Line:2 - \"start\" is invalid."},
        {"nested", open_b + "<section name=\"x\">\n", "File: F, Line:3 - nested sections not allowed."},
        {"bsection closed as section", open_b + "</section>\n",
         "File: F, Line:3 - unmatched section/bsection tags"},
        {"section closed as bsection", "<section name=\"x\">\n</bsection>\n",
         "File: F, Line:3 - unmatched section/bsection tags"},
        {"second close", "<section name=\"x\">\n</section>\n</section>\n",
         "File: F, Line:4 - unmatched sections end."},
        {"no name", "<section nam=\"x\">\n", "File: F, Line:2 - \"name\" is omitted."},
        {"name unterminated", "<section name=\"x>\n", "File: F, Line:2 - \"name\" is invalid."},
        {"no beg", "<bsection name=\"m\" start=\"0\" crstart=\"BOOT0\">\n", "File: F, Line:2 - \"beg\" is omitted."},
        {"beg not a number", "<bsection name=\"m\" beg=\"12z\" start=\"0\" crstart=\"BOOT0\">\n",
         "File: F, Line:2 - \"beg\" is invalid."},
        {"last failing attribute wins", "<bsection name=\"m\" beg=\"x\" start=\"0\" crstart=\"boot2\">\n",
         "File: F, Line:2 - \"crstart\" is invalid."},
        {"adapter needs crstart", "<bsection name=\"m\" beg=\"0\" start=\"0\">\n",
         "File: F, Line:2 - \"crstart\" is omitted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = plain(STAMP + c.body);
        MultiFile mf(HCA);
        EXPECT_FALSE(mf.read(path));
        EXPECT_EQ(error_of(mf, path), c.error);
    }
}

// The length check runs each time a block ends without a line end, so the reader gives up on the 2
// MiB line well before its end. The count then still stands at that line, 3.
TEST_F(MultiFileTest, RefusesALineLongerThanAnySourceNeeds) {
    // One endless line compresses to next to nothing; it is refused, not held whole.
    const std::string body =
        STAMP + "<section name=\"x\">\n" + std::string(2 * 1024 * 1024, 'a') + "\n</section>\n";
    for (const std::string& path : {plain(body), gzip(body)}) {
        SCOPED_TRACE(path);
        MultiFile mf(HCA);
        EXPECT_FALSE(mf.read(path));
        EXPECT_EQ(error_of(mf, path), "File: F, Line:3 - line longer than 1048576 characters.");
    }
    // A long line that stays within the bound still reads, whole.
    MultiFile mf(HCA);
    // With its line end the line has 1048576 characters. It spans several blocks, so it also
    // proves that the pieces are joined without loss.
    const std::string line(1024 * 1024 - 1, 'b');
    ASSERT_TRUE(mf.read(gzip(STAMP + "<section name=\"x\">\n" + line + "\n</section>\n"))) << mf.err();
    ASSERT_EQ(mf.find("x")->lines.size(), 1u);
    EXPECT_EQ(mf.find("x")->lines[0], line + "\n");
}

// names lists the sections to dump, in that order, and may include one that must not exist, such
// as the indented tag "u".
struct ReadCase {
    const char* what;
    int32_t device;
    std::string body;  // after the stamp line
    std::vector<std::string> names;
    std::string expected;  // dump()
};

TEST_F(MultiFileTest, ReadsSections) {
    // Covers three notations at once: 0x100 is hexadecimal, 010 is octal and therefore 8, and
    // BOOT3 is stored as 3, which dump() shows as "100 8 3".
    const std::string b = "<bsection name=\"m\" beg=\"0x100\" start=\"010\" crstart=\"BOOT3\">\n";
    const ReadCase cases[] = {
        {"byte lines", HCA, b + "e0 00 01 f3 \n\tA5\t5a \n</bsection>\n", {"m"}, "m b3 100 8 3:e00001f3a55a\n"},
        {"comment after the bytes", HCA, b + "e0 01 ;c0 ff ee\n</bsection>\n", {"m"}, "m b3 100 8 3:e001\n"},
        {"last pair without separator", HCA, b + "e0 01\n12 34;x\n</bsection>\n", {"m"}, "m b3 100 8 3:e0011234\n"},
        {"each binary section holds only its own bytes", HCA,
         b + "e0 00 01 f3 \n</bsection>\n<bsection name=\"n\" beg=\"0\" start=\"0\" crstart=\"BOOT0\">\na5 \n</bsection>\n",
         {"m", "n"}, "m b3 100 8 3:e00001f3\nn b6 0 0 0:a5\n"},
        {"blank and comment-only lines", HCA, b + "\n; all comment 12\n   \n</bsection>\n", {"m"}, "m b3 100 8 3:\n"},
        {"text lines keep their ends, indented tags are content", HCA,
         "<section name=\"t\">\n  <section name=\"u\">\n  </section>\n\n</section>\n", {"t", "u"},
         "t t3|  <section name=\"u\">\n|  </section>\n|\n\nu missing\n"},
        {"comments between sections, first line counted from the stamp", HCA,
         "comment\n  </section>\n<section name=\"t\">\nx\n</section>\n", {"t"}, "t t5|x\n\n"},
        {"redefined section", HCA, "<section name=\"t\">\nold\n</section>\n<section name=\"t\">\nnew\n</section>\n",
         {"t"}, "t t6|new\n\n"},
        {"unclosed section dropped", HCA, "<section name=\"t\">\nx\n", {"t"}, "t missing\n"},
        {"last line without line end", HCA, "<section name=\"t\">\nx\n</section>", {"t"}, "t t3|x\n\n"},
        {"switch needs no crstart", MultiFile::SWITCH_DEVICE,
         "<bsection name=\"boot\" beg=\"0\" start=\"4\">\n01 02 \n</bsection>\n", {"boot"}, "boot b3 0 4 0:0102\n"},
        {"crstart codes and addresses", HCA,
         "<bsection name=\"a\" beg=\"0\" start=\"0\" crstart=\"BOOT0\">\n</bsection>\n"
         "<bsection name=\"b\" beg=\"0\" start=\"0\" crstart=\"BOOT2\">\n</bsection>\n"
         "<bsection name=\"c\" beg=\"0\" start=\"0\" crstart=\"0xf0000\">\n</bsection>\n"
         "<bsection name=\"d\" beg=\"0\" start=\"0\" crstart=\"4\">\n</bsection>\n",
         {"a", "b", "c", "d"}, "a b3 0 0 0:\nb b5 0 0 2:\nc b7 0 0 f0000:\nd b9 0 0 4:\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built from the case's own device, since the reader expects that number in the stamp.
        const std::string stamp = "<!-- VT" + std::to_string(c.device) + " Firmware image\n";
        MultiFile mf(c.device);
        ASSERT_TRUE(mf.read(plain(stamp + c.body))) << mf.err();
        EXPECT_EQ(dump(mf, c.names), c.expected);
    }
}

TEST_F(MultiFileTest, ListsBinaryAndCrSpaceSectionsInNameOrder) {
    std::string body = STAMP;
    // Each entry is a one-letter name, a space and the crstart value: "B 0x10" splits at s + 2
    // into B and 0x10.
    for (const char* s : {"Z BOOT2", "B 0x10", "a 4", "M BOOT0", "c 3"}) {
        const std::string name(s, 1);
        body += "<bsection name=\"" + name + "\" beg=\"0\" start=\"0\" crstart=\"" + (s + 2) + "\">\n</bsection>\n";
    }
    // A text section, which neither list may contain.
    body += "<section name=\"A\">\n</section>\n";
    MultiFile mf(HCA);
    ASSERT_TRUE(mf.read(plain(body))) << mf.err();
    // Names sort by character code, so capitals come before small letters whatever the order in
    // the file.
    EXPECT_EQ(mf.binary_names(), (std::vector<std::string>{"B", "M", "Z", "a", "c"}));
    // Only B and a hold addresses. Section c shows that a plain 3 counts as the boot code BOOT3,
    // not as an address.
    EXPECT_EQ(mf.crspace_names(), (std::vector<std::string>{"B", "a"}));
}

TEST_F(MultiFileTest, ReadsEveryFormOfOneSourceIdentically) {
    // Lines near the compressed reader's old chunk size and far beyond the
    // read block must keep their boundaries.
    std::string body = STAMP + "<section name=\"FWParameters\">\n<a/>\n" + std::string(1022, 'x') + "\n" +
                       std::string(1023, 'y') + "\n" + std::string(1021, 'z') + "\n</section>\n" +
                       "<bsection name=\"main\" beg=\"0\" start=\"0\" crstart=\"BOOT0\">\n";
    // 100000 bytes at three characters each make one line of 300000, more than the 262144 of a
    // read block, so it has to be carried across a boundary.
    for (int i = 0; i < 100000; ++i) body += "5a ";
    body += "\n</bsection>\n";
    const std::vector<std::string> names = {"FWParameters", "main"};
    MultiFile reference(HCA);
    ASSERT_TRUE(reference.read(plain(body))) << reference.err();
    // The counts are checked outright because the comparisons below would also pass if every form
    // were misread in the same way.
    ASSERT_EQ(reference.find("FWParameters")->lines.size(), 4u);
    ASSERT_EQ(reference.find("main")->data.size(), 100000u);
    const std::string expected = dump(reference, names);

    // All three files are written before the loop starts, hence the separate names for the CRLF
    // forms. Equal dumps require the carriage return to vanish both from lines within a block and
    // from the carried one.
    for (const auto& path : {gzip(body), plain(crlf(body), "crlf.txt"), gzip(crlf(body), "crlf.gz")}) {
        SCOPED_TRACE(path);
        MultiFile mf(HCA);
        ASSERT_TRUE(mf.read(path)) << mf.err();
        EXPECT_EQ(dump(mf, names), expected);
    }
}

// One object reads two files. Finding b as well rules out that a vanished only because the second
// read kept nothing.
TEST_F(MultiFileTest, ReadingAgainForgetsEarlierSections) {
    MultiFile mf(HCA);
    ASSERT_TRUE(mf.read(plain(STAMP + "<section name=\"a\">\n</section>\n", "a.txt")));
    ASSERT_TRUE(mf.read(plain(STAMP + "<section name=\"b\">\n</section>\n", "b.txt")));
    EXPECT_EQ(mf.find("a"), nullptr);
    EXPECT_NE(mf.find("b"), nullptr);
}

TEST(MultiFileHeader, CrStartAcceptsOnlyItsOwnAttribute) {
    MultiFile mf(HCA);
    // A value that no parse of this line could give, so the last check proves that a refused call
    // leaves the output alone. The attribute name is refused before the line is looked at,
    // although BOOT2 would be valid.
    uint32_t v = 99;
    EXPECT_FALSE(mf.get_section_header_cr(1, "<bsection start=\"BOOT2\">", "start", v));
    EXPECT_STREQ(mf.err(),
                 "Internal error: MultiFile::get_section_header_cr can be called for crstart attribute only. "
                 "Was called for start attr.\n");
    EXPECT_EQ(v, 99u);
}

}  // namespace
