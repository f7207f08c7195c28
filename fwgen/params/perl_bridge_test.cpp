/*
 * Runs small pieces of Perl in the embedded interpreter against a parameter store built in memory,
 * and compares both the printed text and the stored values. The fixture declares parameters in one
 * group, FW, and starts the interpreter on first use with the prelude loaded. Expressions go
 * through value_of, which turns their results or the error they raise into one text, and then
 * through run, which captures standard output. Subroutines, the current source name, the key walk
 * and the store persist between the steps of a test, so the order of its calls matters.
 */
#include "fwgen/params/perl_bridge.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "fwgen/params/captured_stdout.h"
#include "common/message_sink.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/run_settings.h"

namespace {

// Perl code shared by the tests: the example tie class, and try_ that runs a
// block and shows its results (or the error it raised, without the location
// Perl appends) as one text.
std::string prelude() {
    std::ifstream in(std::string(FWSUITE_SOURCE_DIR) + "/examples/fwgen/fwgen_tie.pl");
    std::stringstream text;
    text << in.rdbuf();
    // try_ calls the block in list context, so an empty list shows as "", an undefined value as
    // "undef" and an array reference in brackets. An expected "" therefore never stands for undef.
    return text.str() + R"PERL(
sub try_ {
    my @r = eval { $_[0]->() };
    if ($@) { (my $e = $@) =~ s/ at \(eval \d+\) line \d+\.\n\z//; return "die: $e"; }
    return join(',', map { ref $_ eq 'ARRAY' ? '[' . join(',', @$_) . ']' : defined $_ ? $_ : 'undef' } @r);
}
)PERL";
}

// A parameter declared as x is reached from Perl as FW.x, after the group made in SetUp, or by its
// bare refname if it has one.
class PerlBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        group_ = db_.create_group("FW", "defs.xml", 1);
        db_.enter_group(*group_);
    }
    // Ends the interpreter while db_ still exists, since the bridge keeps a pointer to the store.
    void TearDown() override { bridge_.reset(); }

    // Gives the parameter a default for DEFAULT_GEO unless value is empty. An enum is declared
    // with an empty value because its enum_type must be set before a name such as "blue" can be
    // assigned. Such a default does not count as an earlier assignment: the first pset over it
    // prints no warning.
    Param& declare(const std::string& name, ParamRepr repr, const std::string& value,
                   const std::string& refname = "") {
        Param* p = db_.create_param(*group_, name, "defs.xml", 10);
        p->repr = repr;
        p->refname = refname;
        p->length = 16;
        db_.enter_param(*p);
        if (!value.empty()) {
            EXPECT_TRUE(p->assign_default(value, DEFAULT_GEO)) << p->err();
        }
        return *p;
    }
    // Starts the interpreter on the first call, so a test can change settings_ beforehand. When
    // that call comes from run(), the prelude is evaluated under the capture too, and anything it
    // printed would end up in the result.
    PerlBridge& bridge() {
        if (!bridge_) {
            bridge_ = std::make_unique<PerlBridge>(db_);
            EXPECT_TRUE(bridge_->eval(prelude()));
        }
        return *bridge_;
    }
    // Runs code that must succeed and returns what it printed.
    std::string run(const std::string& code) {
        bool ok = false;
        const std::string out = captured_stdout([&] { ok = bridge().eval(code); });
        EXPECT_TRUE(ok) << out;
        return out;
    }
    // try_ of one Perl expression list.
    std::string value_of(const std::string& expr) { return run("print try_(sub { " + expr + " });"); }

    // Declaration order matters here: db_ is constructed from settings_ and out_, and bridge_ from
    // db_.
    RunSettings settings_;
    // Standard output, where the interpreter prints too.
    MessageSink out_;
    ParamDb db_{settings_, out_};
    ParamGroup* group_ = nullptr;
    std::unique_ptr<PerlBridge> bridge_;
};

struct Case {
    std::string expr;
    std::string expected;
};

// The expected serial parts fit ((((year * 12 + mon - 1) * 31 + day - 1) * 1000 + num - 1) * 14 +
// cc - 1) * 8. The second case gives (1 * 14 + 2) * 8 = 128 = 0x80. In the last, (14 + 0x1ffffffe)
// * 8 = 0x100000060 exceeds 32 bits, which raises type 0 to 1.
TEST_F(PerlBridgeTest, CalculatesGuidsFromBoardSerialNumbers) {
    for (const Case& c : std::vector<Case>{
             {"pcalculateGUID(0x123456, 2, 1, 1, 0, 1, 1)", "0x1234560200000000"},
             {"pcalculateGUID(0x123456, 2, 1, 1, 0, 2, 3)", "0x1234560200000080"},
             {"pcalculateGUID(0x123456, 2, 16, 12, 7, 5, 2)", "0x1234560213c299c8"},
             // Only the low 24 bits of the company id fit; the serial part's
             // carry goes into the type byte.
             {"pcalculateGUID(0xab123456, 0, 1, 1, 0, 2, 0x1fffffff)", "0x1234560100000060"},
         }) {
        EXPECT_EQ(value_of(c.expr), c.expected) << c.expr;
    }
}

// The aliases fget and fset report their errors under the names pget and pset. For padd and
// pdelete the argument count is checked first, so a well-formed call gets the "not supported"
// error instead of the usage text.
TEST_F(PerlBridgeTest, RaisesUsageAndUnsupportedErrors) {
    declare("x", ParamRepr::UNS, "1");
    for (const Case& c : std::vector<Case>{
             {"pcalculateGUID(1, 2, 3, 4, 5, 6)", "die: Usage: pcalculateGUID(COMPANY_ID,TYPE,day,mon,year,num,cc)"},
             {"pget()", "die: Usage: pget(refname [,GEO])"},
             {"fget('FW.x', 1, 2)", "die: Usage: pget(refname [,GEO])"},
             {"pset('FW.x')", "die: Usage: pset(refname, value [,GEO])"},
             {"fset('FW.x', 1, 2, 3)", "die: Usage: pset(refname, value [,GEO])"},
             {"pmessage()", "die: Usage: pmessage(msg [, fatal_flag])"},
             {"pget_geos()", "die: Usage: pget_geos(refname)"},
             {"padd('FW.y')", "die: Usage: padd(refname, attributes_hash_reference)"},
             {"padd('FW.y', { type => 'uns' })", "die: padd: function not supported (trying to add param \"FW.y\"."},
             {"pdelete()", "die: Usage: delete(refname)"},
             {"pdelete('FW.x')", "die: pdelete: function not supported (trying to delete param \"FW.x\"."},
             {"pexists('a', 'b')", "die: Usage: pexists(refname)"},
             {"pfirstkey(1)", "die: Usage: pfirstkey()"},
             {"pnextkey()", "die: Usage: pnextkey(last_key)"},
             {"pget('FW.nope')", "die: Symbol (refname) \"FW.nope\" doesn't exist"},
             {"pset('FW.nope', 1)", "die: Symbol (refname) \"FW.nope\" doesn't exist"},
             {"pget_geos('nope')", "die: Symbol (refname) \"nope\" doesn't exist"},
             // A GEO id beyond 32 bits would otherwise read as DEFAULT_GEO.
             {"pget('FW.x', '99999999999999999999')",
              "die: Parameter \"FW.x\": GEO id (99999999999999999999) does not fit 32 bits"},
             {"pset('FW.x', 1, 0x100000000)", "die: Parameter \"FW.x\": GEO id (4294967296) does not fit 32 bits"},
         }) {
        EXPECT_EQ(value_of(c.expr), c.expected) << c.expr;
    }
}

TEST_F(PerlBridgeTest, ReadsValuesInTheFormOfTheDevice) {
    EnumType* color = db_.create_enum("color", "defs.xml", 2);
    color->add("red", 1);
    color->add("blue", 7);
    db_.enter_enum(*color);
    declare("u", ParamRepr::UNS, "16", "U");
    declare("i", ParamRepr::INT, "-3");
    declare("u64", ParamRepr::UNS64, "0x100000000");
    Param& e = declare("e", ParamRepr::ENUM, "");
    e.enum_type = color;
    ASSERT_TRUE(e.assign_default("blue", DEFAULT_GEO));
    declare("on", ParamRepr::BOOL, "true");
    declare("off", ParamRepr::BOOL, "false");
    declare("s", ParamRepr::ASCII, "text");

    struct DeviceCase {
        uint32_t dev_id;
        std::vector<Case> cases;
    };
    const DeviceCase devices[] = {
        {23108,
         {{"pget('FW.u')", "16"},
          {"fget('U')", "16"},
          {"pget('FW.i')", "-3"},
          {"pget('FW.u64')", "4294967296"},
          {"pget('FW.e')", "7"},
          {"pget('FW.on'), pget('FW.off')", "1,0"},
          {"pget('FW.s')", "text"},
          {"pget('FW.u', 0x10)", ""},
          {"pexists('FW.u'), pexists('U'), pexists('FW.U'), pexists('u')", "1,1,0,0"}}},
        {SWITCH_DEV_ID,
         {{"pget('U')", "0x10"},
          {"pget('FW.i')", "-3"},
          {"pget('FW.u64')", "0x100000000"},
          {"pget('FW.e')", "0x7"},
          {"pget('FW.on')", "1"}}},
    };
    for (const auto& d : devices) {
        // The interpreter from the first round is reused, so this also shows that the number
        // format follows the device at the time of each call: 16 reads as "16" for the first
        // device and "0x10" for the second.
        settings_.dev_id = d.dev_id;
        for (const auto& c : d.cases) EXPECT_EQ(value_of(c.expr), c.expected) << d.dev_id << ": " << c.expr;
    }
}

TEST_F(PerlBridgeTest, AssignsWithTheSourceOfTheDefinitionsOrOfTheBoardFile) {
    Param& x = declare("x", ParamRepr::UNS, "1", "X");
    run("pset('FW.x', '5');");
    // The pointer stays in use across the later assignments, which must update this same entry
    // rather than add another.
    const ParamValue* v = x.values.find(DEFAULT_GEO);
    EXPECT_EQ(v->value32, 5u);
    EXPECT_EQ(v->source, "Perl");
    EXPECT_EQ(v->line, -1);
    EXPECT_FALSE(v->user_set);

    bridge().set_board_file("boards/b1.brd");
    run("fset('X', 6);");
    EXPECT_EQ(v->value32, 6u);
    EXPECT_EQ(v->source, "boards/b1.brd");
    EXPECT_TRUE(v->user_set);

    // The outer part of the message repeats the name as the caller wrote it, FW.x here and X
    // below, while the inner part gives the full name in both cases.
    EXPECT_EQ(value_of("pset('FW.x', 'zz')"),
              "die: -E- boards/b1.brd:-1: Parameter \"FW.x\" assigment error: "
              "Parameter FW.x: Value \"zz\" is invalid for unsigned parameter");
    EXPECT_EQ(value_of("pset('X', 7, 0x10)"),
              "die: -E- boards/b1.brd:-1: Parameter \"X\" assigment error: "
              "Parameter FW.x doesn't accept non-default GEO ID (00000010)");
    // Neither refused assignment changed the stored value.
    EXPECT_EQ(v->value32, 6u);
}

TEST_F(PerlBridgeTest, BoardFilesAssignThroughTheTieClass) {
    Param& x = declare("x", ParamRepr::UNS, "1", "X");
    Param& s = declare("s", ParamRepr::ASCII, "");
    bridge().set_board_file("b.brd");
    EXPECT_EQ(run("my %REF;\ntie %REF, 'FWGEN';\n\n$REF{'FW.x'} =  7 ;\n$REF{'FW.s'} = \"abc\";\n"
                  "print $REF{'X'}, exists $REF{'FW.s'} ? ' yes' : ' no', exists $REF{'FW.q'} ? ' yes' : ' no';\n"),
              "7 yes no");
    EXPECT_EQ(x.values.find(DEFAULT_GEO)->value32, 7u);
    EXPECT_EQ(s.values.find(DEFAULT_GEO)->text, "abc");
    EXPECT_EQ(s.values.find(DEFAULT_GEO)->source, "b.brd");

    // A fatal message ends the board file where it stands.
    bool ok = true;
    // The lexical %REF of the first piece of code ended with it, so this one ties its own. The
    // assignment of 8 stands although the program fails later, and the one of 9 is never reached.
    const std::string out = captured_stdout([&] {
        ok = bridge().eval(
            "my %REF;\ntie %REF, 'FWGEN';\n$REF{'FW.x'} = 8;\npmessage('stop', 1);\n$REF{'FW.x'} = 9;\n");
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(out,
              "-W- Parameter FW.x already assigned in b.brd. Old = 0x7; new = 0x8\n"
              "Perl ERROR - -E- Perl Error: stop\n\n");
    EXPECT_EQ(x.values.find(DEFAULT_GEO)->value32, 8u);
}

// Perl's print, the bridge's warnings and out_ all write to standard output, and their texts must
// come out in call order. The warning precedes the "0" because Perl evaluates the arguments,
// pmessage included, before print writes them.
TEST_F(PerlBridgeTest, MessagesKeepTheirPlaceAmongPerlOutput) {
    declare("x", ParamRepr::UNS, "1");
    const std::string out = captured_stdout([&] {
        bridge().eval("print qq(a\\n); print pmessage('careful'), qq(\\n); pset('FW.x', 2); pset('FW.x', 3);"
                      "print qq(b\\n);");
        out_.print("c\n");
        bridge().eval("print qq(d\\n); die qq(oops\\n);");
        out_.print("e\n");
    });
    EXPECT_EQ(out,
              "a\n-W- Perl Message: careful\n0\n"
              "-W- Parameter FW.x already assigned in Perl. Old = 0x2; new = 0x3\n"
              "b\nc\nd\nPerl ERROR - oops\n\ne\n");
}

TEST_F(PerlBridgeTest, IteratesNamesThenRefnames) {
    // pfirstkey and pnextkey return the value first and the key second, and an empty list at the
    // end, which stops the loop.
    const std::string walk =
        "my @k; my @r = pfirstkey(); while (@r) { push @k, qq($r[1]=$r[0]); @r = pnextkey($r[1]); } @k";
    EXPECT_EQ(value_of("pnextkey('x')"), "");
    EXPECT_EQ(value_of(walk), "");

    declare("b", ParamRepr::UNS, "2");
    declare("a", ParamRepr::UNS, "1", "A");
    // Names come sorted, whatever the order of declaration, followed by refnames. A parameter with
    // a refname is thus visited twice, as FW.a and as A, while b appears once.
    EXPECT_EQ(value_of(walk), "FW.a=0x1,FW.b=0x2,A=0x1");
    EXPECT_EQ(value_of("pnextkey('A')"), "");
    // Values read through the tied hash are decimal here, where the raw walk above yields 0x1 and
    // 0x2.
    EXPECT_EQ(value_of("tie my %h, 'FWGEN'; join(' ', keys %h), join(' ', values %h)"), "FW.a FW.b A,1 2 1");
}

TEST_F(PerlBridgeTest, ListsGeoIdsInOrderOfFirstAssignment) {
    Param& g = declare("g", ParamRepr::UNS, "1", "G");
    g.allow_geo = true;
    ASSERT_TRUE(g.assign("2", "", -1, 0x10, false));
    ASSERT_TRUE(g.assign("3", "", -1, 0x5, false));
    // The default comes first, as declare() assigned it; its id 4294967295 is 0xffffffff. Then 16
    // precedes 5, so the ids are not sorted.
    EXPECT_EQ(value_of("pget_geos('G')"), "[4294967295,16,5]");
    // A GEO without a value reads as an empty string: the trailing comma shows that an element is
    // returned, not an empty list.
    EXPECT_EQ(value_of("pget('FW.g', 5), pget('FW.g', 6)"), "3,");
}

TEST_F(PerlBridgeTest, TracesEveryCallWhenDebugging) {
    // Set before run() creates the bridge, so tracing is on from its construction.
    settings_.perl_debug = true;
    Param& a = declare("a", ParamRepr::UNS, "1", "A");
    a.allow_geo = true;
    declare("b", ParamRepr::UNS, "2");
    EXPECT_EQ(run("pcalculateGUID(0x123456, 2, 1, 1, 0, 2, 3); pget('FW.a'); pget('A', 0x10); pset('FW.b', 5);"
                  "pset('FW.a', 4, 0x10); pmessage('m'); pget_geos('FW.a'); pexists('nope'); pexists('A');"
                  "pfirstkey(); pnextkey('FW.a'); pnextkey('FW.b'); pnextkey('A');"),
              "pcalculateGUID(0x123456,2,1,1,0,2,3) = 0x1234560200000080\n"
              "pget(FW.a) = 1\n"
              "pget(A, 0x00000010) = \n"
              "pset(FW.b, 5)\n"
              "pset(FW.a, 4, 0x00000010)\n"
              "-W- Perl Message: m\n"
              "pmessage(m, 0) = 0\n"
              "pget_geos(FW.a) = 0xffffffff 0x10 \n"
              "pexists(nope) = 0\n"
              "pexists(A) = 1\n"
              "pfirstkey() = (FW.a, 0x1)\n"
              "pnextkey(FW.a) = (FW.b, 0x5)\n"
              "pnextkey(): switched to refparams list\n"
              "pnextkey(FW.b) = (A, 0x1)\n"
              "pnextkey() = ()\n");
}

TEST_F(PerlBridgeTest, CallsTheFirmwaresSubroutinesOnTheStore) {
    Param& x = declare("x", ParamRepr::UNS, "1");
    // Nothing to run yet.
    EXPECT_EQ(captured_stdout([&] { bridge().call_pinit(db_); bridge().call_peval(db_); }), "");

    run("sub pinit { print scalar(@_), qq(\\n); pset('FW.x', 4) } sub peval { pset('FW.x', pget('FW.x') + 1) }");
    EXPECT_EQ(captured_stdout([&] { bridge().call_pinit(db_); }), "0\n");
    EXPECT_EQ(x.values.find(DEFAULT_GEO)->source, "Perl");
    // The subroutines remain defined, and only the source changes: the value 4 set by pinit is
    // recorded under Perl, the 5 set by peval under the board file.
    bridge().set_board_file("b.brd");
    EXPECT_EQ(captured_stdout([&] { bridge().call_peval(db_); }),
              "-W- Parameter FW.x already assigned in Perl. Old = 0x4; new = 0x5\n");
    EXPECT_EQ(x.values.find(DEFAULT_GEO)->value32, 5u);
    EXPECT_EQ(x.values.find(DEFAULT_GEO)->source, "b.brd");
    EXPECT_TRUE(x.values.find(DEFAULT_GEO)->user_set);
}

TEST_F(PerlBridgeTest, AnErrorInTheFirmwaresSubroutineIsLeftToTheInterpreter) {
    run("sub peval { print qq(half\n); die qq(boom\n) }");
    const std::string out = ::testing::TempDir() + "perl_bridge_untrapped.txt";
    // The untrapped error ends the process, so the call runs in a child whose standard output goes
    // to a file. Exit status 0 would mean that call_peval returned, and the predicate rejects it.
    EXPECT_EXIT(
        {
            dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            bridge().call_peval(db_);
            std::exit(0);
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }, "boom");
    // What the code printed before the error is not lost on the way out.
    std::ifstream in(out);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "half\n");
}

// A package variable declared with our lasts as long as the interpreter, unlike a my variable,
// which ends with its piece of code.
TEST_F(PerlBridgeTest, VariablesOutliveTheCodeThatSetThem) {
    run("our $count = 41; sub bump { return ++$count }");
    EXPECT_EQ(value_of("bump()"), "42");
}

}  // namespace
