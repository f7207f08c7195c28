/*
 * Runs configuration files through the reader and the writer against a parameter store built from
 * definitions. The fixture's helpers read or write a file with standard output captured, and leave
 * the printed text in out_ while messages stay in the reader or the store. Some tests compare
 * written files character by character; others write a file, load the definitions again, read the
 * file back and compare the values. The last test checks header expansion alone.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <regex>

#include "fwgen/params/conf_file_reader.h"
#include "fwgen/params/conf_file_writer.h"
#include "fwgen/params/definitions_test_fixture.h"
#include "fwgen/params/perl_bridge.h"

namespace {

// A group FW with a description, a described parameter, one-character names,
// an ascii and a parameter without default; a read-only one; and a group H of
// hidden parameters only.
const char SMALL_DEFINITIONS[] =
    "<group name=\"FW\">\n  Firmware.\n"
    "<param name=\"a\" refname=\"A\" type=\"dummy\" def=\"1\">\nFirst.\n</param>"
    "<param name=\"b\" type=\"dummy\" def=\"2\"/><param name=\"c\" type=\"dummy\" def=\"NONE\"/>"
    "<param name=\"s\" type=\"dummy\" repr=\"ascii\" length=\"8\" def=\"x\"/>"
    "<param name=\"r\" type=\"dummy\" def=\"0\" ro=\"1\"/></group>"
    "<group name=\"H\"><param name=\"h\" type=\"dummy\" def=\"0\" hidden=\"1\"/></group>";

const std::string EXAMPLE = std::string(FWSUITE_SOURCE_DIR) + "/examples/adapter_23108.fw";

class ConfFileTest : public DefinitionsTest {
protected:
    // Reads a configuration file into the current store.
    bool read_conf(const std::string& path) {
        bool ok = false;
        out_ = captured_stdout([&] { ok = reader_.read(path, *db_); });
        return ok;
    }
    bool read_ini(const std::string& text) {
        write_text(dir_.file("x.ini"), text);
        return read_conf(dir_.file("x.ini"));
    }
    bool write_conf(const std::string& name, bool no_defaults) {
        bool ok = false;
        out_ = captured_stdout([&] { ok = db_->write_conf(dir_.file(name), no_defaults); });
        return ok;
    }
    // A written file without its three header lines, whose form is checked here.
    std::string written_body(const std::string& name, const std::string& comment = "") {
        const std::string text = read_text(dir_.file(name));
        // The date changes from run to run, so the header is matched by pattern and cut out, and
        // the rest can be compared exactly. The comment argument is what starts each header line,
        // "# " in a board file.
        const std::regex header(comment + ";; Vantrel Technologies LTD\n" + comment +
                                ";; File generated automatically by FWGEN v-\n" + comment +
                                ";; Date: \\d\\d-[A-Z][a-z][a-z]-\\d\\d \\d\\d:\\d\\d:\\d\\d\n");
        std::smatch m;
        EXPECT_TRUE(std::regex_search(text, m, header)) << text;
        // Text on both sides of the header is kept, so anything written ahead of it would show up
        // in the comparison.
        return m.prefix().str() + m.suffix().str();
    }
    static std::string read_text(const std::string& path) {
        const std::vector<uint8_t> bytes = ::read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }
    // Every value at DEFAULT_GEO of the parameters a written file holds.
    std::map<std::string, std::string> values(bool with_ro) {
        // Hidden parameters are skipped because neither file form writes them. Read-only ones
        // count for board files only, since the .ini form leaves them out.
        std::map<std::string, std::string> out;
        for (const auto& [name, p] : db_->names())
            if (!p->hidden && (with_ro || !p->ro)) out[name] = p->value_text(DEFAULT_GEO);
        return out;
    }

    ConfFileReader reader_;
};

TEST_F(ConfFileTest, IniLinesAndTheirErrors) {
    ASSERT_TRUE(read_path(EXAMPLE)) << db_->err();
    const std::string f = "File: " + dir_.file("x.ini") + ", Line: ";
    // An empty error means the text must be accepted. A comment sign counts only at the start of a
    // line, blanks aside, so "5 ; five" is the whole value and fails as a number. 0x80000000 is
    // refused as a GEO id because it is one above the largest signed 32-bit number.
    const struct {
        std::string text, error;
    } cases[] = {
        {"[FW]\nmax_links = 2\n", ""},
        {"[FW] trailing text\r\n\tmax_links\t=\t3 \t\r\n", ""},
        {"   \t\n   # note\n; note\n[FW]\nmax_links=1", ""},
        {"[CONF_FILE_INFO]\nanything = at all\nx,1,2,3 = y\n[FW]\nmax_links = 1\n", ""},
        {"max_links = 2\n", f + "1 - Invalid syntax. Parameter \"max_links\" defined outside a group."},
        {"[FW\n", f + "1 - Invalid syntax (group name)."},
        {"[FW]\nab=\n", f + "2 - Invalid syntax (parameter value)."},
        {"[FW]\nab= \t\r\n", f + "2 - Invalid syntax (parameter value)."},
        {"[FW]\n=1\n", f + "2 - Invalid syntax (parameter name)."},
        {"[FW]\n  = 1\n", f + "2 - Invalid syntax (parameter name)."},
        {"[FW]\n\n# c\nmax_links\n", f + "4 - Invalid syntax"},
        {"[FW]\nmax_links = 5 ; five\n", f + "2 - Parameter assignment (FW.max_links = 5 ; five) failed - Parameter "
                                             "FW.max_links: Value \"5 ; five\" is invalid for unsigned parameter"},
        {"[FW]\nmax_links = 9\n",
         f + "2 - Parameter assignment (FW.max_links = 9) failed - Parameter FW.max_links: Value 0x9 not in range "
             "(0x1-0x8)"},
        {"[FW]\nMAX_LINKS = 2\n", f + "2 - parameter \"FW.MAX_LINKS\" not found."},
        {"[fw]\nmax_links = 2\n", f + "2 - parameter \"fw.max_links\" not found."},
        {"[FW,0x10]\nmax_links = 1\n",
         f + "2 - parameter \"FW.max_links\" has non default\nGEO adress (0x10), althought it doesn't accept it."},
        {"[FW]\nmax_links,0x20 = 1\n",
         f + "2 - parameter \"FW.max_links\" has non default\nGEO adress (0x20), althought it doesn't accept it."},
        {"[IB,x]\n", f + "1 - invalid GEO id (x) for group \"IB\""},
        {"[IB,0x80000000]\n", f + "1 - invalid GEO id (0x80000000) for group \"IB\""},
        {"[IB]\nboard_serial,99999999999999999999 = 1\n",
         f + "2 - invalid GEO id (99999999999999999999) for parameter \"board_serial\""},
        {"[IB,1,2]\n", f + "1 - \"IB,1,2\" is invalid syntax for group name."},
        {"[IB]\nboard_serial,1x = 1\n", f + "2 - invalid GEO id (1x) for parameter \"board_serial\""},
        {"[IB]\nboard_serial,1,2 = 1\n", f + "2 - \"board_serial,1,2\" is invalid syntax for parameter name."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read_ini(c.text), c.error.empty()) << c.text;
        EXPECT_EQ(reader_.err_text(), c.error) << c.text;
        // The reader is shared, so each case starts without the message of the one before.
        reader_.clear_error();
    }
}

TEST_F(ConfFileTest, IniAssignsPerGeoAsTheUser) {
    ASSERT_TRUE(read_path(EXAMPLE)) << db_->err();
    // The ids come in several forms: none, one on the group, one on the name, -1 for the default,
    // an empty one that reads as 0, and the largest allowed.
    ASSERT_TRUE(read_ini("[FW]\nlink_speed = QDR\n"
                         "[IB,0x10]\nboard_serial = 5\nnodeguid_31_0,0x20 = 2\n"
                         "[IB,-1]\nboard_serial = 7\n"
                         "[IB,]\nboard_serial=9\n"
                         "[IB,0x7fffffff]\nboard_serial=4\n"))
        << reader_.err();
    const std::string source = "file \"" + dir_.file("x.ini") + "\"";
    const ParamValue* speed = param("FW.link_speed").values.find(DEFAULT_GEO);
    EXPECT_EQ(speed->text, "QDR");
    EXPECT_EQ(speed->source, source);
    EXPECT_EQ(speed->line, 2);
    EXPECT_TRUE(speed->user_set);
    Param& serial = param("IB.board_serial");
    const struct {
        uint32_t geo, value;
    } expected[] = {{DEFAULT_GEO, 7}, {0x10, 5}, {0, 9}, {0x7FFFFFFF, 4}};
    for (const auto& e : expected) EXPECT_EQ(serial.get_u32(e.geo), e.value) << std::hex << e.geo;
    EXPECT_EQ(param("IB.nodeguid_31_0").get_u32(0x20), 2u);
    // The id on the name replaced the group's 0x10, so nothing was stored there.
    EXPECT_EQ(param("IB.nodeguid_31_0").values.find(0x10), nullptr);
}

TEST_F(ConfFileTest, OneCharacterNamesAreNames) {
    ASSERT_TRUE(read(SMALL_DEFINITIONS)) << db_->err();
    ASSERT_TRUE(read_ini("[FW]\na=5\n b = 6\n")) << reader_.err();
    EXPECT_EQ(param("FW.a").value_text(DEFAULT_GEO), "0x5");
    EXPECT_EQ(param("FW.b").value_text(DEFAULT_GEO), "0x6");
}

TEST_F(ConfFileTest, SuffixChoosesTheFormat) {
    ASSERT_TRUE(read(SMALL_DEFINITIONS)) << db_->err();
    // "x.inix" ends in "inix" by the four-character rule, and "ini" and the empty name are too
    // short to have a suffix.
    for (const std::string name : {"x.txt", "ini", "x.inix", ""}) {
        EXPECT_FALSE(reader_.read(name, *db_));
        EXPECT_EQ(reader_.err_text(), "Unsupported suffix for conf file " + name + ". Allowed: .ini , .brd\n");
    }
    EXPECT_FALSE(write_conf("x.txt", false));
    EXPECT_EQ(db_->err_text(), "Unsupported suffix for conf file " + dir_.file("x.txt") + ". Allowed: .ini , .brd\n");
    EXPECT_EQ(read_text(dir_.file("x.txt")), "");

    // Upper case must work here and in none.Brd below, as the suffix is compared in lower case.
    write_text(dir_.file("x.INI"), "[FW]\nb = 3\n");
    EXPECT_TRUE(read_conf(dir_.file("x.INI"))) << reader_.err();
    // A directory opens like a file but is none: it must not read as an empty configuration.
    for (const char* name : {"dir.ini", "dir.brd"}) ASSERT_EQ(mkdir(dir_.file(name).c_str(), 0700), 0);
    const struct {
        const char* name;
        const char* error;
    } unreadable[] = {
        {"none.ini", "Can't open INI file \"%s\": No such file or directory"},
        {"dir.ini", "Can't open INI file \"%s\": Is a directory"},
        {"none.Brd", "Can't open board file \"%s\": No such file or directory"},
        {"dir.brd", "Can't open board file \"%s\": Is a directory"},
    };
    for (const auto& c : unreadable) {
        EXPECT_FALSE(read_conf(dir_.file(c.name))) << c.name;
        EXPECT_EQ(reader_.err_text(), format_text(c.error, dir_.file(c.name).c_str()));
    }
    EXPECT_FALSE(db_->write_conf(dir_.file("no/dir.ini"), false));
    EXPECT_EQ(db_->err_text(), "Can't open file \"" + dir_.file("no/dir.ini") + "\": No such file or directory");
}

TEST_F(ConfFileTest, FullDiskIsAnError) {
    ASSERT_TRUE(read(SMALL_DEFINITIONS)) << db_->err();
    // /dev/full opens normally but fails each write with "No space left on device"; the link gives
    // it a name ending in .ini. Buffered output may not fail until it is flushed, so the writer
    // has to notice errors that late.
    ASSERT_EQ(symlink("/dev/full", dir_.file("full.ini").c_str()), 0);
    EXPECT_FALSE(write_conf("full.ini", false));
    EXPECT_EQ(db_->err_text(), "Can't write file \"" + dir_.file("full.ini") + "\": No space left on device");
}

TEST_F(ConfFileTest, WritesIniWithDescriptions) {
    ASSERT_TRUE(read(SMALL_DEFINITIONS)) << db_->err();
    db_->conf_header = ";; from inipref\n";  // replaced by the template
    ASSERT_TRUE(write_conf("all.ini", false)) << db_->err();
    // FW.r is read-only and group H has only hidden parameters, so neither appears. The type line
    // goes with a, which has a description, and with the ascii s, but not with plain b and c.
    EXPECT_EQ(written_body("all.ini"), "\n"
                                       "\n[FW]\n;;;;;   Firmware.\n"
                                       "\n\n;;;;; First.\n;;;;; Under [FW] section\n"
                                       ";;;;; Integer parameter. Values range : 0x0 - 0xffffffff.\n\na = 0x1\n"
                                       "b = 0x2\n"
                                       "c = \n"
                                       ";;;;; ASCII parameter. Max length: 8 characters.\ns = x\n"
                                       "\n\n\n");
    // A parameter without a value is written empty, which reading refuses.
    EXPECT_FALSE(read_conf(dir_.file("all.ini")));
    EXPECT_EQ(reader_.err_text(), "File: " + dir_.file("all.ini") +
                                      ", Line: 16 - Invalid syntax (parameter value).");
}

TEST_F(ConfFileTest, WritesOnlyChangedValuesWithoutDefaults) {
    ASSERT_TRUE(read(SMALL_DEFINITIONS)) << db_->err();
    // Nothing was changed, so even the group line is left out.
    ASSERT_TRUE(write_conf("none.ini", true));
    EXPECT_EQ(written_body("none.ini"), "\n");

    // The arguments are the text, its source, the line in that source, the GEO id and whether the
    // user set it; -1 stands for no line.
    ASSERT_TRUE(param("FW.b").assign("5", "command line", -1, DEFAULT_GEO, true));
    ASSERT_TRUE(param("FW.r").assign("5", "command line", -1, DEFAULT_GEO, true));
    ASSERT_TRUE(param("FW.c").assign("6", "command line", -1, DEFAULT_GEO, true));
    ASSERT_TRUE(write_conf("changed.ini", true));
    // a still has its default and r is read-only, so both stay out although r was assigned. c had
    // no default, so a value for it counts as changed.
    EXPECT_EQ(written_body("changed.ini"), "\n\n[FW]\nb = 0x5\nc = 0x6\n");

    db_->print_refnames = true;
    ASSERT_TRUE(write_conf("refnames.ini", true));
    // With print_refnames the refname takes the name's place. b and c define none, so theirs print
    // empty, while a prints as A.
    EXPECT_EQ(written_body("refnames.ini"), "\n\n[FW]\n = 0x5\n = 0x6\n");
    ASSERT_TRUE(param("FW.a").assign("7", "command line", -1, DEFAULT_GEO, true));
    ASSERT_TRUE(write_conf("refnames.ini", true));
    EXPECT_EQ(written_body("refnames.ini"), "\n\n[FW]\nA = 0x7\n = 0x5\n = 0x6\n");
}

TEST_F(ConfFileTest, WritesBoardFile) {
    ASSERT_TRUE(read(SMALL_DEFINITIONS)) << db_->err();
    // The value holds characters that Perl treats specially in a double-quoted string: quote,
    // dollar, at sign and backslash. Unescaped, $v and @w would be replaced by variables.
    ASSERT_TRUE(param("FW.s").assign("q\"$v@w\\", "", -1, DEFAULT_GEO, false));
    ASSERT_TRUE(write_conf("x.brd", true));
    // no_defaults was true, yet a, b and r are written with their defaults: the board file holds
    // the parameters that are not hidden, changed or not, read-only ones included.
    EXPECT_EQ(written_body("x.brd", "# "), "my %REF;\ntie %REF, 'FWGEN';\n\n"
                                           "\n"
                                           "\n#\n# Group: FW\n#;;;;   Firmware.\n"
                                           "\n#;;;; First.\n$REF{'FW.a'} =  0x1 ;\n"
                                           "$REF{'FW.b'} =  0x2 ;\n"
                                           "$REF{'FW.c'} =   ;\n"
                                           "$REF{'FW.s'} = \"q\\\"\\$v\\@w\\\\\";\n"
                                           "$REF{'FW.r'} =  0x0 ;\n"
                                           "\n\n\n");
}

TEST_F(ConfFileTest, WrittenIniReadsBackTheSameValues) {
    ASSERT_TRUE(read_path(EXAMPLE)) << db_->err();
    ASSERT_TRUE(read_conf(std::string(FWSUITE_SOURCE_DIR) + "/examples/board.ini")) << reader_.err();
    ASSERT_TRUE(param("FW.mtu").assign("-1", "", -1, DEFAULT_GEO, true));
    ASSERT_TRUE(param("FW.clock_skew").assign("-7", "", -1, DEFAULT_GEO, true));
    // The reader takes ; and # as comment signs only at the start of a line and splits at the
    // first =, so this text has to come back whole.
    ASSERT_TRUE(param("IB.board_id").assign("A B;#=", "", -1, DEFAULT_GEO, true));
    const auto before = values(false);
    // With no_defaults set, the values missing from the file have to come from the definitions
    // loaded just before.
    for (const bool no_defaults : {false, true}) {
        ASSERT_TRUE(write_conf("w.ini", no_defaults));
        ASSERT_TRUE(read_path(EXAMPLE));
        ASSERT_TRUE(read_conf(dir_.file("w.ini"))) << reader_.err();
        EXPECT_EQ(values(false), before);
        // Values held for other GEO ids are not written.
        EXPECT_EQ(param("IB.board_serial").values.size(), 1u);
    }
}

TEST_F(ConfFileTest, WrittenBoardFileAssignsTheSameValuesThroughTheTieClass) {
    ASSERT_TRUE(read_path(EXAMPLE)) << db_->err();
    ASSERT_TRUE(read_conf(std::string(FWSUITE_SOURCE_DIR) + "/examples/board.brd")) << reader_.err();
    ASSERT_TRUE(param("FW.vendor_tag").assign("v\"$x@y\\", "", -1, DEFAULT_GEO, true));
    ASSERT_TRUE(param("FW.debug").assign("true", "", -1, DEFAULT_GEO, true));
    // Wider than 32 bits, so the value must pass through the interpreter without being cut.
    ASSERT_TRUE(param("FW.timer_ticks").assign("0x123456789", "", -1, DEFAULT_GEO, true));
    const auto before = values(true);
    ASSERT_TRUE(write_conf("w.brd", false));
    ASSERT_TRUE(read_path(EXAMPLE));
    ASSERT_TRUE(read_conf(dir_.file("w.brd"))) << reader_.err() << out_;
    EXPECT_EQ(values(true), before);
    const ParamValue* tag = param("FW.vendor_tag").values.find(DEFAULT_GEO);
    // The source of a board file value is the bare path, while an .ini value has file "..." around
    // it.
    EXPECT_EQ(tag->source, dir_.file("w.brd"));
    EXPECT_TRUE(tag->user_set);
}

TEST_F(ConfFileTest, FailingBoardFile) {
    ASSERT_TRUE(read_path(EXAMPLE)) << db_->err();
    write_text(dir_.file("x.brd"), "pset('FW.max_links', 3);\npmessage('stop', 1);\n");
    EXPECT_FALSE(read_conf(dir_.file("x.brd")));
    // The script's own message goes to standard output, so it is found in out_; the reader's error
    // says only which file failed.
    EXPECT_EQ(out_, "Perl ERROR - -E- Perl Error: stop\n\n");
    EXPECT_EQ(reader_.err_text(), "Failed processing file " + dir_.file("x.brd") + ".\n");
    // What ran before the failure stays assigned.
    EXPECT_EQ(param("FW.max_links").value_text(DEFAULT_GEO), "0x3");
}

TEST(ExpandHeader, RemovesTheVersionAndFormatsTheTime) {
    const std::string year = expand_header("strftime(%Y)");
    ASSERT_EQ(year.size(), 4u);
    // The version is cut up to the first closing parenthesis, across the line break and before any
    // time is formatted: that parenthesis belongs to strftime(%%), so ")" is left. Only the first
    // strftime() is replaced, and text without a closing parenthesis stays as it is.
    const struct {
        std::string header, expanded;
    } cases[] = {
        {"a VERSION(1.2) b", "a  b"},
        {"v-VERSION(\nx strftime(%%)) y", "v-) y"},
        {"strftime(%Y) strftime(%Y)", year + " strftime(%Y)"},
        {"VERSION( no close", "VERSION( no close"},
        {"strftime(%Y", "strftime(%Y"},
    };
    for (const auto& c : cases) EXPECT_EQ(expand_header(c.header), c.expanded) << c.header;
}

}  // namespace
