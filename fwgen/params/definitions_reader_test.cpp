#include "fwgen/params/definitions_reader.h"

#include <gtest/gtest.h>

#include "fwgen/params/definitions_test_fixture.h"
#include "fwgen/params/param_db.h"

namespace {

// One param element in a group G on line 12.
std::string in_group(const std::string& param_attributes) {
    return "<group name=\"G\"><param name=\"p\" " + param_attributes + "/></group>";
}

// The executable cases sit on the edges of boot2.exe, whose 16 bytes cover 0x1000 to 0x100f:
// 0x1010 is the first address past the end and 0xffc is the word just before the start. With
// bitoffs 0xffffffff and size 2, a 32-bit sum wraps to 1, which a plain comparison with 32 would
// accept, so the range check has to survive the wrap.
TEST_F(DefinitionsTest, EveryCheckStopsWithItsMessage) {
    const std::string p = "File: defs.xml, Line: 12 - ";
    // The prefix p is added per case because the messages for flags such as hidden and boot2 carry
    // no file and line. Malformed and oversized numbers have different texts: 0x1g is an invalid
    // value, 4294967296 (2 to the 32nd) does not fit 32 bits, and 4294967295 fits but exceeds the
    // 65536 characters of an ascii field. For line and tag, which are signed, 2147483648 and
    // 0x80000000 are already one too many.
    const struct {
        std::string body, error;
    } cases[] = {
        {"<param name=\"p\" type=\"dummy\" def=\"0\"/>",
         p + "\"param\" tag can't be specified outside of \"group\" tag."},
        {"<group name=\"G\"><group name=\"H\"></group></group>", p + "\"group\" tag can't be nested."},
        {"<group name=\"G\"><param name=\"a\" type=\"dummy\" def=\"0\"><param name=\"b\" type=\"dummy\" "
         "def=\"0\"/></param></group>",
         p + "\"param\" tag can't be nested."},
        {"<enum name=\"e\"><enum name=\"f\"/></enum>", p + "\"enum\" tag can't be nested."},
        {"<enum name=\"color\" blue=\"3\"/>", p + "\"color\" enum already defined in file: defs.xml, line: 11"},
        {"<enum name=\"e\" a=\"1\" b=\"x1\"/>", p + "\"x1\" is invalid \"enum\" value specification (for the \"b\" key)"},
        {"<group name=\"Auto\"></group>", p + "\"Auto\" group already defined in file: defs.xml, line: 10"},
        {in_group("type=\"dummy\""), p + "for \"param\" element attribute \"def\" is mandatory"},
        {"<group name=\"G\"><param def=\"0\"/></group>", p + "for \"param\" element attribute \"name\" is mandatory"},
        {"<source file=\"x.xml\"/>", p + "for \"source\" element attribute \"line\" is mandatory"},
        {"<group name=\"G\"><param name=\"a\" refname=\"R\" type=\"dummy\" def=\"0\"/>"
         "<param name=\"b\" refname=\"R\" type=\"dummy\" def=\"0\"/></group>",
         p + "\"b\" parameter with same refname already defined in file: defs.xml, line: 12"},
        {in_group("refname=\"Auto.prepVerion\" type=\"dummy\" def=\"0\""),
         p + "\"p\" parameter with same name as current parameter refname already defined in file: defs.xml, line: 10"},
        {"<group name=\"G\"><param name=\"a;b\" type=\"dummy\" def=\"0\"/></group>",
         p + "name \"a;b\" contains some unallowed symbols"},
        {in_group("type=\"flash\" def=\"0\""), p + "type \"flash\" is invalid"},
        {in_group("type=\"dummy\" repr=\"float:x\" def=\"0\""), p + "type \"float\" is invalid"},
        {in_group("type=\"dummy\" hidden=\"2\" def=\"0\""), "Invalid value (2) for attribute \"hidden\""},
        {in_group("type=\"dummy\" ro=\"yes\" def=\"0\""), "Invalid value (yes) for attribute \"ro\""},
        {in_group("type=\"dummy\" min=\"1\" def=\"1\""),
         p + "\"min\" and \"max\" attributes may be specifed only together"},
        {in_group("type=\"dummy\" repr=\"bool\" min=\"0\" max=\"1\" def=\"0\""),
         p + "\"min\" and \"max\" attributes may be specifed only if type is \"uns\" or \"int\""},
        {in_group("type=\"dummy\" min=\"0\" max=\"0x1g\" def=\"0\""), p + "Invalid value (0x1g) for attribute \"max\""},
        {in_group("type=\"dummy\" repr=\"int64\" min=\"x\" max=\"1\" def=\"0\""),
         p + "Invalid value (x) for attribute \"min\""},
        {in_group("type=\"dummy\" repr=\"enum:colour\" def=\"red\""), p + "enum type \"colour\" not found"},
        {"<enum name=\"e\" a=\"1\">" + in_group("type=\"dummy\" repr=\"enum:e\" def=\"a\"") + "</enum>",
         p + "enum type \"e\" not found"},
        {in_group("type=\"dummy\" repr=\"ascii\" def=\"\""),
         p + "\"length\" attribute is mandatory for ASCII parameters"},
        {in_group("type=\"c\" addr=\"0x1000\" def=\"0\""), p + "\"exe\" attribute is mandatory for C parameters"},
        {in_group("type=\"c\" exe=\"boot2.exe\" def=\"0\""), p + "\"addr\" attribute is mandatory for C parameters"},
        {in_group("type=\"c\" exe=\"boot2.exe\" addr=\"0x1000\" offset=\"2\" def=\"0\""),
         p + "addr should be 4-bytes aligned."},
        {in_group("type=\"c\" exe=\"main.exe\" addr=\"0x1000\" def=\"0\""), p + "Executable \"main.exe\" not found."},
        {in_group("type=\"c\" exe=\"boot2.exe\" addr=\"0x1010\" def=\"0\""),
         p + "Executable \"boot2.exe\" too short for this addr."},
        {in_group("type=\"c\" exe=\"boot2.exe\" addr=\"0xffc\" def=\"0\""),
         p + "Executable \"boot2.exe\" - offset less than start address"},
        {in_group("type=\"crspace\" addr=\"0x10\" size=\"4\" def=\"0\""),
         p + "\"bitoffs\" attribute is mandatory for CRSPACE parameters"},
        {in_group("type=\"crspace\" addr=\"0x12\" bitoffs=\"0\" size=\"4\" def=\"0\""),
         p + "addr should be 4-bytes aligned."},
        {in_group("type=\"crspace\" addr=\"0x10\" bitoffs=\"24\" size=\"16\" def=\"0\""),
         p + "invalid bitoffs/size combination."},
        {in_group("type=\"crspace\" addr=\"0x10\" bitoffs=\"0xffffffff\" size=\"2\" def=\"0\""),
         p + "invalid bitoffs/size combination."},
        {in_group("type=\"crspace\" repr=\"ascii\" length=\"4\" addr=\"0x10\" bitoffs=\"4\" size=\"32\" def=\"\""),
         p + "ASCII parameters should be byte aligned."},
        {in_group("type=\"crspace\" addr=\"0x10\" bitoffs=\"0\" size=\"4\" boot2=\"on\" def=\"0\""),
         "Invalid value (on) for attribute \"boot2\""},
        {in_group("type=\"dummy\" tag=\"1\" def=\"0\""), p + "\"offs\" attribute is mandatory if \"tag\" is specified."},
        {in_group("type=\"dummy\" tag=\"one\" def=\"0\""), p + "Invalid value (one) for attribute \"tag\""},
        {in_group("type=\"crspace\" addr=\"0x10\" bitoffs=\"0\" size=\"4\" tag=\"1\" offs=\"0\" def=\"0\""),
         p + "Type of special parameter \"p\" must be dummy."},
        {in_group("type=\"c\" exe=\"boot2.exe\" addr=\"0x1000\" allow_geo=\"1\" def=\"0\""),
         p + "GEO id can't be allowed for parameters of type \"C\"."},
        {in_group("type=\"dummy\" def=\"x\""),
         p + "Parameter G.p: Value \"x\" is invalid for unsigned parameter"},
        {in_group("type=\"dummy\" min=\"1\" max=\"8\" def=\"9\""), p + "Parameter G.p: Value 0x9 not in range (0x1-0x8)"},
        {"<inipref>a</inipref><inipref>b</inipref>", p + "inipref tag may be define only once"},
        {"<set_default_prop repr=\"int\" foo=\"1\"/>", p + "Tried to set default to a non existing attribute (foo)"},
        {"<source file=\"x.xml\" line=\"ten\"/>", p + "Invalid value (ten) for attribute \"line\""},
        // Numbers that do not fit their field, refused before anything is sized by them.
        {"<source file=\"x.xml\" line=\"2147483648\"/>",
         p + "Value (2147483648) of attribute \"line\" does not fit 32 bits"},
        {in_group("type=\"dummy\" repr=\"ascii\" length=\"4294967296\" def=\"\""),
         p + "Parameter G.p: value (4294967296) of attribute \"length\" does not fit 32 bits"},
        {in_group("type=\"dummy\" repr=\"ascii\" length=\"4294967295\" def=\"\""),
         p + "Parameter G.p: value (4294967295) of attribute \"length\" does not fit the longest ascii field (65536 "
             "characters)"},
        {in_group("type=\"dummy\" repr=\"ascii\" length=\"2147483647\" def=\"\""),
         p + "Parameter G.p: value (2147483647) of attribute \"length\" does not fit the longest ascii field (65536 "
             "characters)"},
        {in_group("type=\"dummy\" tag=\"0x80000000\" offs=\"0\" def=\"0\""),
         p + "Parameter G.p: value (0x80000000) of attribute \"tag\" does not fit 32 bits"},
        {in_group("type=\"dummy\" repr=\"uns64\" min=\"0\" max=\"0x10000000000000000\" def=\"0\""),
         p + "Parameter G.p: value (0x10000000000000000) of attribute \"max\" does not fit 64 bits"},
        // The lines after a source element are lines of the file it names.
        {"<source file=\"more.xml\" line=\"100\"/>\n\n<group name=\"G\"><group name=\"H\"/></group>",
         "File: more.xml, Line: 101 - \"group\" tag can't be nested."},
        {"<group name=\"G\">\n</grp>", "File: defs.xml, Line: 13 - mismatched tag"},
        {"<!--", "File: defs.xml, Line: 14 (End of file) - unclosed token"},
    };
    // A failed read needs no cleanup, since the next one starts with a new store and a new source.
    for (const auto& c : cases) {
        // EXPECT lets the remaining cases run after a mismatch, and the streamed body tells which
        // case it was.
        EXPECT_FALSE(read(c.body)) << c.body;
        // The whole text is compared, so a changed line number, file name or space fails the case
        // just as a changed wording does.
        EXPECT_EQ(db_->err_text(), c.error) << c.body;
    }
}

// Only the major version, the part before the first dot, is compared with the supported 1. Thus
// 1.7 passes, 0x1.0 passes because a hexadecimal major is accepted, and 2.0.1 is refused with its
// full text quoted. NONE is refused for having no dot. The misspelt prepVersion in the last case
// shows that the parameter is looked up by its exact name.
TEST_F(DefinitionsTest, PreparationVersionMustBeSupported) {
    const struct {
        std::string prep_param, error;
    } cases[] = {
        {"<param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" def=\"1.7\"/>", ""},
        {"<param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" def=\"0x1.0\"/>", ""},
        {"<param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" def=\"2.0.1\"/>",
         "The FW was prepared with FW prepation tool v2.0.1 which has major\n       version (2) that is greater than "
         "FWGEN's        supported FW prepation tool version (1)\n       Probably you need to upgrade the FWGEN tool."},
        {"<param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" def=\"17\"/>",
         "Parameter \"Auto.prepVerion\" has invalid format (no \".\")"},
        {"<param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" def=\"v1.0\"/>",
         "Parameter \"Auto.prepVerion\" has invalid format (major version)"},
        {"<param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"8\" def=\"NONE\"/>",
         "Parameter \"Auto.prepVerion\" has invalid format (no \".\")"},
        {"<param name=\"prepVerion\" type=\"dummy\" def=\"1\"/>", "Parameter \"Auto.prepVerion\" should be ASCII."},
        {"<param name=\"prepVersion\" type=\"dummy\" repr=\"ascii\" length=\"8\" def=\"1.0\"/>",
         "\"Auto.prepVerion\" parameter must be specified."},
    };
    for (const auto& c : cases) {
        // Built by hand because firmware_source always declares an ascii Auto.prepVerion, which
        // would hide the cases of a wrong type and a missing parameter. The Auto group is itself
        // the root element here, and there is no source element.
        const std::string text = "<!-- VT23108 Firmware image\n<section name=\"FWParameters\">\n<group name=\"Auto\">" +
                                 c.prep_param + "</group>\n</section>\n";
        // An empty error stands for a version that is accepted, so the same field gives both the
        // expected result and the expected text.
        EXPECT_EQ(read_file(text), c.error.empty()) << c.prep_param;
        EXPECT_EQ(db_->err_text(), c.error);
    }
}

// Covers failures around the definitions themselves: the section that holds them and the
// replacement Perl file. The fixture expects the source itself to load, so each text here must
// still be well formed for MultiFile.
TEST_F(DefinitionsTest, SourceErrors) {
    // The text has its heading line and no section at all, so the lookup of FWParameters is what
    // fails.
    EXPECT_FALSE(read_file("<!-- VT23108 Firmware image\n"));
    EXPECT_EQ(db_->err_text(), "Can't find section \"FWParameters\" in file \"" + dir_.file("fw.fw") + "\"");
    // The name matches this time, but a bsection holds bytes and not text lines, so its contents
    // cannot serve as XML.
    EXPECT_FALSE(read_file("<!-- VT23108 Firmware image\n<bsection name=\"FWParameters\" beg=\"0\" start=\"0\" "
                           "crstart=\"BOOT0\">\n00 \n</bsection>\n"));
    EXPECT_EQ(db_->err_text(), "Section \"FWParameters\" in file \"" + dir_.file("fw.fw") + "\" should be ASCII.");
    // The definitions are valid here, which leaves the Perl path as the sole cause of the error.
    EXPECT_FALSE(read_file(firmware_source("", "1.0"), "/nonexistent/x.pl"));
    EXPECT_EQ(db_->err_text(), "Can't open file \"/nonexistent/x.pl\": No such file or directory");
    // A directory exists and may even open for reading on some systems, so this case needs the
    // failure to be noticed there too. The expected text ends with the system's own reason, as for
    // the missing file.
    EXPECT_FALSE(read_file(firmware_source("", "1.0"), dir_.path().c_str()));
    EXPECT_EQ(db_->err_text(), "Can't open file \"" + dir_.path() + "\": Is a directory");
}

// The first declaration keeps its name, and each later one gets the next number as a suffix. No
// declaration is dropped and none overwrites another.
TEST_F(DefinitionsTest, RedeclarationsAreRenamed) {
    ASSERT_TRUE(read("<group name=\"G\">\n"
                     "<param name=\"x\" type=\"dummy\" def=\"1\"/><param name=\"x\" type=\"dummy\" def=\"2\"/>\n"
                     "<param name=\"x\" type=\"dummy\" def=\"3\"/></group>"))
        << db_->err();
    std::vector<std::string> names;
    for (const Param* p : db_->find_group("G")->list) names.push_back(p->full_name() + "=" + std::to_string(p->line));
    EXPECT_EQ(names, (std::vector<std::string>{"G.x=13", "G.x.AutoRename.1=13", "G.x.AutoRename.2=14"}));
    // The renamed parameter keeps its own default: the def of 3 reads back as 0x3, since unsigned
    // values are printed in hexadecimal.
    EXPECT_EQ(param("G.x.AutoRename.2").value_text(DEFAULT_GEO), "0x3");
}

// The set_default_prop element stands in the middle on purpose. It changes only the params that
// follow it, so u, none and c keep the ordinary defaults while i and b start from repr int, ro and
// allow_geo.
TEST_F(DefinitionsTest, DefaultsAndDefaultProperties) {
    ASSERT_TRUE(read("<group name=\"G\"><param name=\"u\" type=\"dummy\" def=\"0x10\"/>\n"
                     "<param name=\"none\" type=\"dummy\" def=\"NONE\"/>\n"
                     "<param name=\"c\" type=\"dummy\" repr=\"enum:color\" def=\"green\"/>\n"
                     "<set_default_prop repr=\"int\" ro=\"1\" allow_geo=\"1\"/>\n"
                     "<param name=\"i\" type=\"dummy\" def=\"-3\"/>\n"
                     "<param name=\"b\" type=\"dummy\" repr=\"bool\" ro=\"0\" def=\"TRUE\"/></group>"))
        << db_->err();
    EXPECT_EQ(param("G.u").default_text, "0x10");
    EXPECT_FALSE(param("G.u").ro);
    // A def of NONE declares the parameter without any value. Reading it then yields an empty text
    // and leaves an error on the parameter, not on the store.
    EXPECT_EQ(param("G.none").value_text(DEFAULT_GEO), "");
    // DEFAULT_GEO appears in the message as ffffffff.
    EXPECT_EQ(param("G.none").err_text(), "Parameter G.none doesn't contain GEO ID ffffffff");
    // The text green is resolved through the enum color, where it stands for 2.
    EXPECT_EQ(param("G.c").get_u32(DEFAULT_GEO), 2u);
    EXPECT_TRUE(param("G.c").assign("red", "", -1, DEFAULT_GEO, false));
    // Enumerator names are matched by case, so Red is refused although red was just accepted.
    EXPECT_FALSE(param("G.c").assign("Red", "", -1, DEFAULT_GEO, false));
    // The param i names no repr; INT can come only from set_default_prop. Without it, -3 would not
    // be a valid unsigned default.
    EXPECT_EQ(param("G.i").repr, ParamRepr::INT);
    EXPECT_EQ(param("G.i").default_text, "-3");
    EXPECT_TRUE(param("G.i").ro && param("G.i").allow_geo);
    // The def was written TRUE, so the stored default is the normalised spelling and not the text
    // of the document.
    EXPECT_EQ(param("G.b").default_text, "true");
    // An attribute on the param itself wins over set_default_prop: ro="0" undoes the ro="1" set
    // before it, as repr="bool" replaces int.
    EXPECT_FALSE(param("G.b").ro);
    // Defaults come from the declaration: no value is marked as assigned.
    EXPECT_EQ(param("G.u").values.find(DEFAULT_GEO)->source, "");
}

// One param of each kind, with values at the limits that are still accepted. The expr of the param
// s also matters: its 2 replaces the def of 0x1 by the time the read returns.
TEST_F(DefinitionsTest, LocationsAndRanges) {
    ASSERT_TRUE(read("<group name=\"G\">"
                     "<param name=\"c\" type=\"c\" exe=\"boot2.exe\" addr=\"0x1000\" offset=\"0xc\" def=\"0\"/>"
                     "<param name=\"f\" type=\"crspace\" addr=\"0x10\" offset=\"4\" bitoffs=\"16\" size=\"16\" "
                     "boot2=\"1\" repr=\"int\" min=\"-2\" max=\"5\" def=\"-1\"/>"
                     "<param name=\"s\" type=\"dummy\" repr=\"uns64\" tag=\"-2\" offs=\"8\" min=\"0\" "
                     "max=\"0xffffffffffffffff\" def=\"0x1\" expr=\"2\"/></group>"))
        << db_->err();
    Param& c = param("G.c");
    // The offset is added to addr: 0x1000 + 0xc = 0x100c, the last aligned word within the 16
    // bytes of boot2.exe.
    EXPECT_EQ(c.addr, 0x100cu);
    // The parameter points at the section object inside the source, it holds no copy, so the
    // source has to stay alive as long as exe is used.
    EXPECT_EQ(c.exe, source_->find("boot2.exe"));
    Param& f = param("G.f");
    // 0x10 + 4, the same sum as for the executable location.
    EXPECT_EQ(f.addr, 0x14u);
    EXPECT_EQ(f.bitoffs, 16u);
    // Offset 16 plus size 16 makes exactly 32, the largest combination that still fits one word.
    EXPECT_EQ(f.size, 16u);
    EXPECT_TRUE(f.boot2 && f.has_range);
    // The bounds of signed and unsigned parameters share the 32-bit fields, so a signed minimum
    // has to be cast back before it is compared.
    EXPECT_EQ(static_cast<int32_t>(f.min32), -2);
    EXPECT_EQ(f.max32, 5u);
    Param& s = param("G.s");
    // A tag is signed, so a negative one is valid and must not be taken for an absent attribute.
    EXPECT_EQ(s.tag, -2);
    EXPECT_EQ(s.offs, 8u);
    // The largest 64-bit number survives unchanged, which it would not if the bounds passed
    // through a 32-bit or a signed type.
    EXPECT_EQ(s.max64, ~0ull);
    // The first expression pass has run.
    EXPECT_EQ(s.value_text(DEFAULT_GEO), "0x2");
}

// A range wider than its field gives a warning and not an error. Four bits hold at most 15 (0xf),
// so the max of 0x20 can never be reached, yet the definitions are still read.
TEST_F(DefinitionsTest, MaxBeyondFieldWidthWarnsUnlessWarningsAreOff) {
    const std::string body = in_group("type=\"crspace\" addr=\"0x10\" bitoffs=\"0\" size=\"4\" min=\"0\" max=\"0x20\" "
                                      "def=\"0\"");
    ASSERT_TRUE(read(body)) << db_->err();
    EXPECT_EQ(out_, "-W- File: defs.xml, Line: 12 - Parameter G.p: Max value (0x20) is bigger than the possible "
                    "value for a 4 bit parameter.\n");
    // The settings outlive the store, so the change takes effect with the new store that the next
    // read builds.
    settings_.warnings = false;
    ASSERT_TRUE(read(body));
    // out_ is replaced by each read, so the empty text speaks for the second read alone.
    EXPECT_EQ(out_, "");
}

// An unknown element does not stop the read; its start and end are each reported at their own
// line, 12 and 13. The layout elements center and br pass without a word.
TEST_F(DefinitionsTest, UnknownElementsAreReportedAndLayoutIgnored) {
    ASSERT_TRUE(read("<center><br/><table>\n</table></center>")) << db_->err();
    EXPECT_EQ(out_, "defs.xml:12: Unhandeled tag start - ignored: table\n"
                    "defs.xml:13: Unhandeled tag end   - ignored: table\n");
}

// Text is collected from three places: the inipref element, a group before its first param, and a
// param. Each is turned into comment lines, and blanks at the start of a line are kept while those
// at its end are dropped.
TEST_F(DefinitionsTest, DescriptionsAndHeader) {
    ASSERT_TRUE(read("<inipref>\n;; Board config  \n;;\n</inipref>\n"
                     "<group name=\"G\">\n  Group text  \n\n"
                     "<param name=\"a\" type=\"dummy\" def=\"0\">\n  First line\n  Second line\n</param>\n"
                     "<param name=\"b\" type=\"dummy\" def=\"0\"></param></group>"))
        << db_->err();
    // The first line gets the prefix even though it begins with semicolons already, and the
    // closing ;; line leaves just an empty line. Unlike the descriptions below, the header does
    // not begin with a newline.
    EXPECT_EQ(db_->conf_header, ";;;;; ;; Board config\n\n");
    // The three spaces are one from the prefix and two from the indentation of the text. The empty
    // lines before the first param are gone.
    EXPECT_EQ(db_->find_group("G")->description, "\n;;;;;   Group text\n");
    EXPECT_EQ(param("G.a").description, "\n;;;;;   First line\n;;;;;   Second line\n");
    // An element without text gets an empty description, not an empty comment line.
    EXPECT_EQ(param("G.b").description, "");
}

// Pins the rules for blank and ready-made comment lines. Without strip_all, A followed by three
// newlines keeps one empty comment line, and with it none. A later line that starts with
// semicolons is left as it is, but a final line of exactly ;; shrinks to an empty one, whereas ;;;
// stays.
TEST(FormatComment, TurnsTextIntoCommentLines) {
    const struct {
        const char* text;
        bool strip_all;
        const char* comment;
    } cases[] = {
        {"", false, ""},
        {"\n \n", false, ""},
        {"First line\nSecond line", false, "\n;;;;; First line\n;;;;; Second line\n"},
        {"\r\nA  \r\n\nB\n", false, "\n;;;;; A\n;;;;; \n;;;;; B\n"},
        {"A\n\n\n", false, "\n;;;;; A\n;;;;; \n"},
        {"A\n\n \n\n", true, "\n;;;;; A\n"},
        {"A\n;; already\nB", false, "\n;;;;; A\n;; already\n;;;;; B\n"},
        {"A\n;;", false, "\n;;;;; A\n\n"},
        {"A\n;;;", false, "\n;;;;; A\n;;;\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_comment(c.text, c.strip_all), c.comment) << c.text;
}

// The built-in parameters are declared after the document, through the same handlers, so they meet
// the same checks. These calls return true even when the declaration is refused; the message in
// the store is what tells the difference.
TEST_F(DefinitionsTest, BuiltInDeclarations) {
    ASSERT_TRUE(read("<group name=\"FW\"><param name=\"product_ver\" type=\"dummy\" def=\"0\"/></group>"));
    // A kind that needs more attributes fails quietly, leaving its message and
    // nothing half-declared; so does a group that exists already.
    EXPECT_TRUE(db_->add_psid_param("X.PSID", "crspace", "0x3ff0c"));
    EXPECT_EQ(db_->err_text(), "File: defs.xml, Line: 14 - \"bitoffs\" attribute is mandatory for CRSPACE parameters");
    // The group X is needed for the parameter X.PSID, so a refused param must not leave it behind
    // empty.
    EXPECT_EQ(db_->find_group("X"), nullptr);
    EXPECT_TRUE(db_->add_psid_param("Auto.PSID", "dummy", "0x0"));
    EXPECT_EQ(db_->err_text(), "File: defs.xml, Line: 14 - \"Auto\" group already defined in file: defs.xml, line: 10");
    // The existing group is not extended either; a PSID needs a group of its own.
    EXPECT_EQ(db_->find("Auto.PSID"), nullptr);

    EXPECT_TRUE(db_->add_psid_param("PSID.PSID", "dummy", "0x0"));
    EXPECT_TRUE(db_->add_product_ver_param("product_ver", "dummy", "0x0"));
    // Both lookups must give the same object, since the refname is a second key to one parameter.
    EXPECT_EQ(db_->find_refname("PSID"), db_->find("PSID.PSID"));
    Param& psid = param("PSID.PSID");
    EXPECT_EQ(psid.repr, ParamRepr::ASCII);
    // Kind and address come from the caller, while the ascii type and the length of 16 are
    // supplied by the declaration itself.
    EXPECT_EQ(psid.length, 16u);
    EXPECT_EQ(psid.value_text(DEFAULT_GEO), "");
    // The firmware's own FW.product_ver stays; the built-in one is a redeclaration.
    EXPECT_EQ(db_->find_refname("product_ver"), db_->find("FW.product_ver.AutoRename.1"));
    // Declaring again changes nothing.
    db_->clear_error();
    // The different kind is deliberate: c without an exe would be refused if the declaration ran
    // again, so the silence and the unchanged DUMMY show that it was skipped.
    EXPECT_TRUE(db_->add_psid_param("PSID.PSID", "c", "0x0"));
    EXPECT_EQ(db_->err_text(), "");
    EXPECT_EQ(db_->find("PSID.PSID")->kind, ParamKind::DUMMY);
}

// The product version goes into the group FW, which the definitions must have declared; unlike the
// group of a PSID, it is not created on demand. The call still returns true and leaves its
// message, and no refname is registered.
TEST_F(DefinitionsTest, ProductVersionNeedsGroupFw) {
    ASSERT_TRUE(read(""));
    EXPECT_TRUE(db_->add_product_ver_param("product_ver", "dummy", "0x0"));
    EXPECT_EQ(db_->err_text(), "Group \"FW\" does not exist.");
    EXPECT_EQ(db_->find_refname("product_ver"), nullptr);
}

// Attributes are traced in the order of their names and not as written, so def comes before name.
// The trace begins with the Auto group and the color enum, which come from firmware_source. The
// second x counts as a redeclaration although the first one was given the refname X.
TEST_F(DefinitionsTest, ParserDebugTraces) {
    // Must be set before the read, which builds the store and its reader.
    settings_.parser_debug = true;
    const bool ok = read("<group name=\"G\"><param name=\"x\" refname=\"X\" type=\"dummy\" def=\"1\"/>"
                         "<param name=\"x\" type=\"dummy\" def=\"2\"/></group>");
    ASSERT_TRUE(ok) << db_->err();
    EXPECT_EQ(out_, "Start group - name=\"Auto\" \n"
                    "Start param - def=\"1.0\" hidden=\"1\" length=\"8\" name=\"prepVerion\" repr=\"ascii\" type=\"dummy\" \n"
                    "End param\n"
                    "End group\n"
                    "Start enum - green=\"2\" name=\"color\" red=\"1\" \n"
                    "End enum\n"
                    "Start group - name=\"G\" \n"
                    "Start param - def=\"1\" name=\"x\" refname=\"X\" type=\"dummy\" \n"
                    "Replaced name \"x\" with refname \"X\".\n"
                    "End param\n"
                    "Start param - def=\"2\" name=\"x\" type=\"dummy\" \n"
                    "Param x re-declared. Renamed to x.AutoRename.1\n"
                    "End param\n"
                    "End group\n");
}

// Reads the same body twice, first with its own Perl code and then with a file in its place, to
// show which pinit sets G.x.
TEST_F(DefinitionsTest, PerlElementsRunAndMayBeReplaced) {
    // The CDATA section is needed because the < in the Perl expression would otherwise open a tag.
    // The comparison also proves that the character arrives intact, since G.x becomes 5 only if it
    // does.
    const std::string body = "<group name=\"G\"><param name=\"x\" type=\"dummy\" def=\"1\"/></group>\n"
                             "<PERL>die \"boom\\n\";</PERL>\n"
                             "<PERL><![CDATA[sub pinit { pset('G.x', 1 < 2 ? 5 : 0); }]]></PERL>";
    // A failing element is reported and the definitions go on; pinit runs
    // after them, and its value is then no longer marked as assigned.
    ASSERT_TRUE(read(body)) << db_->err();
    // One newline comes from the text given to die and the other from the report.
    EXPECT_EQ(out_, "Perl ERROR - boom\n\n");
    EXPECT_EQ(param("G.x").value_text(DEFAULT_GEO), "0x5");
    EXPECT_EQ(param("G.x").values.find(DEFAULT_GEO)->source, "");

    // The file ends without a newline on purpose; the stored code below has one added.
    write_text(dir_.file("repl.pl"), "sub pinit {\n  pset('G.x', 7);\n}");
    ASSERT_TRUE(read_file(firmware_source(body, "1.0"), dir_.file("repl.pl").c_str())) << db_->err();
    // The stored code is the file alone, so nothing of the PERL elements in the body is left in
    // it.
    EXPECT_EQ(db_->perl_code, "sub pinit {\n  pset('G.x', 7);\n}\n");
    EXPECT_EQ(param("G.x").value_text(DEFAULT_GEO), "0x7");
}

// Reads a complete source from the examples, so a change to that file may need a change here as
// well.
TEST_F(DefinitionsTest, ExampleSourceUsesEveryElement) {
    // The path is built from the source directory, so the test does not depend on where it is
    // started.
    ASSERT_TRUE(read_path(std::string(FWSUITE_SOURCE_DIR) + "/examples/adapter_23108.fw")) << db_->err();
    // No output means no warnings, no unknown elements and no Perl errors.
    EXPECT_EQ(out_, "");
    std::vector<std::string> groups;
    for (const ParamGroup* g : db_->groups()) groups.push_back(g->name);
    EXPECT_EQ(groups, (std::vector<std::string>{"Auto", "FW", "IB"}));
    EXPECT_EQ(db_->conf_header, ";;;;; ;; Example adapter board configuration\n");
    EXPECT_EQ(param("FW.max_links").line, 5);  // renumbered; the line where its tag ends
    EXPECT_EQ(param("FW.max_links").file, "fw_params.xml");
    EXPECT_EQ(param("FW.buffers").value_text(DEFAULT_GEO), "0x8");
    // An enum value reads back as its enumerator and not as its number.
    EXPECT_EQ(param("FW.link_speed").value_text(DEFAULT_GEO), "DDR");
    EXPECT_TRUE(param("IB.board_id").allow_geo);
    EXPECT_FALSE(param("FW.debug").allow_geo);
    // pinit numbered the node GUID from the default serial.
    EXPECT_EQ(param("IB.nodeguid_31_0").value_text(DEFAULT_GEO), "0x13c29800");
    // Its tie class is the one kept beside the examples, word for word.
    const std::vector<uint8_t> tie = ::read_file(std::string(FWSUITE_SOURCE_DIR) + "/examples/fwgen/fwgen_tie.pl");
    // An empty text is found in every string, so without this check the comparison below could
    // pass without comparing anything.
    ASSERT_FALSE(tie.empty());
    std::string definitions;
    // Nothing is put between the lines, so a text of several lines can match only because each
    // stored line keeps its newline.
    for (const std::string& line : source_->find("FWParameters")->lines) definitions += line;
    EXPECT_NE(definitions.find(std::string(tie.begin(), tie.end())), std::string::npos);
}

}  // namespace
