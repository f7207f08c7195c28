/*
 * Checks the expression language at two heights. The first tests call evaluate() directly and
 * compare values, messages, stop positions, the nesting limit and overridden hooks; they share a
 * few parameters declared in SetUp(), whose refnames serve as symbols. The later ones attach
 * expressions to parameters and call run_expressions(), to check how a 64-bit result is fitted to
 * the parameter's representation, in which order expressions run, and what is reported or traced.
 * Most are tables of cases, with SCOPED_TRACE naming the expression that failed.
 */
#include "fwgen/params/expr_evaluator.h"

#include <gtest/gtest.h>

#include "fwgen/params/param_test_fixture.h"

namespace {

class ExprTest : public ParamTest {
protected:
    void SetUp() override {
        ParamTest::SetUp();
        Param& size = declare("size", ParamRepr::UNS, "FW_SIZE");
        ASSERT_TRUE(size.assign_default("0x100", DEFAULT_GEO));
        // An int contributes its 32 bits without sign extension: the symbol NEG is expected to
        // read as 0xFFFFFFFF, whereas the expression "-1" fills all 64 bits.
        Param& neg = declare("neg", ParamRepr::INT, "NEG");
        ASSERT_TRUE(neg.assign_default("-1", DEFAULT_GEO));
        // Needs more than 32 bits, so that a value cut short on the way would show in "BIG + 1".
        Param& big = declare("big", ParamRepr::UNS64, "BIG");
        ASSERT_TRUE(big.assign_default("0x123456789", DEFAULT_GEO));
        // Chosen to follow operator names directly: "1 ORDER" is read as 1 OR DER, and "POW2DER"
        // as POW2 of 4, which is 16.
        Param& der = declare("der", ParamRepr::UNS, "DER");
        ASSERT_TRUE(der.assign_default("4", DEFAULT_GEO));
        Param& name = declare("name", ParamRepr::ASCII, "NAME");
        // Set before the value, because the length limits the text: a later table expects "1000"
        // to be refused at length 3.
        name.length = 8;
        ASSERT_TRUE(name.assign_default("x", DEFAULT_GEO));
        // Has a refname but no value, which must count as unresolved.
        declare("unset", ParamRepr::UNS, "UNSET");
    }
};

// The operator cases pin the levels, which differ from C in places. In "3 == 3 & 2" the comparison
// comes first, giving 1 & 2 = 0. In "6 BIT_AND 3 BIT_OR 8 BIT_XOR 1" the steps are 6 & 3 = 2, 2 |
// 8 = 10 and 10 ^ 1 = 11. Other cases sit at the edges: shifts and powers by 63 and 64, LOG2
// around a power of two, and products or constants that wrap. "1 2" shows that leftover text is no
// failure here.
TEST_F(ExprTest, EvaluatesValues) {
    struct Case {
        const char* expr;
        uint64_t value;
    } cases[] = {
        {"1 + 2 * 3", 7},
        {"(1 + 2) * 3", 9},
        {"8 - 3 - 2", 3},
        {"2 * 3 % 4", 2},
        {"100 / 7 / 2", 7},
        {"1 | 2 ^ 3", 0},
        {"6 & 3 | 8", 10},
        {"1 + 1 << 2", 8},
        {"1 << 2 > 3", 1},
        {"2 > 1 == 1", 1},
        {"3 == 3 & 2", 0},
        {"5 > 3 && 2 > 1", 1},
        {"0 || 7", 1},
        {"1 XOR 1", 0},
        {"1 XOR 0", 1},
        {"1 AND 0 OR 1", 1},
        {"0 OR 1 AND 0", 0},
        {"6 BIT_AND 3 BIT_OR 8 BIT_XOR 1", 11},
        {"-1", 0xFFFFFFFFFFFFFFFFull},
        {"-1 > 0", 1},
        {"0 - 1 >= 1", 1},
        {"2 LESS 3", 1},
        {"3 LESS_EQ 3", 1},
        {"3 GREAT_EQ 4", 0},
        {"4 GREAT 3", 1},
        {"3 NOTEQ 3", 0},
        {"3 != 4", 1},
        {"3 EQ 3", 1},
        {"!0", 1},
        {"!5", 0},
        {"~0", 0xFFFFFFFFFFFFFFFFull},
        {"+5", 5},
        {"- -5", 5},
        {"!!7", 1},
        {"-(2 + 3) * 2", 0xFFFFFFFFFFFFFFF6ull},
        {"POW2 10", 1024},
        {":3", 8},
        {"POW2 63", 0x8000000000000000ull},
        {"POW2 64", 0},
        {"LOG2 1024", 10},
        {"LOG2 1025", 11},
        {"LOG2 1", 0},
        {"LOG2 0", 0},
        {"'2", 1},
        {"LOG2 0x8000000000000000", 63},
        {"LOG2 0x8000000000000001", 64},
        {"SWAP32 0x11223344", 0x44332211},
        {"SWAP32 0xAA11223344", 0x44332211},
        {"SWAP16 0x11223344", 0x22114433},
        {"SWAP16 0xAA11223344", 0x22114433},
        {"1 << 64", 0},
        {"1 SHIFT_L 63", 0x8000000000000000ull},
        {"0x8000000000000000 >> 63", 1},
        {"0x8000000000000000 SHIFT_R 64", 0},
        {"0xffffffffffffffff * 2", 0xFFFFFFFFFFFFFFFEull},
        {"18446744073709551617", 1},
        {"0b1010 + 0xFf", 265},
        {"0x10", 16},
        {"FW_SIZE * 2", 512},
        {"NEG", 0xFFFFFFFF},
        {"BIG + 1", 0x12345678A},
        {"1 ORDER", 1},
        {"0 ORDER", 1},
        {"DER ANDDER", 1},
        {"POW2DER", 16},
        {" \t(\n1\r)\t", 1},
        {"1 2", 1},
    };
    ExprEvaluator ev(db_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        // No case expects 99, so a result that was never written would show.
        uint64_t value = 99;
        size_t stop = 0;
        ASSERT_TRUE(ev.evaluate(c.expr, value, stop)) << ev.err();
        EXPECT_EQ(value, c.value);
    }
}

// "0b102", "1 2" and "(1) )" succeed but stop early: only the caller can tell that the remaining
// text is an error. "1 / 0 + 1 % 0" holds two faults and must report just the first.
TEST_F(ExprTest, ReportsFailuresAndWhereEvaluationStopped) {
    struct Case {
        const char* expr;
        const char* error;  // empty when the evaluation succeeds but stops early
        const char* rest;   // the text from where it stopped
    } cases[] = {
        {"7 / 0", "Zero divide attempt.\n", ""},
        {"7 % 0", "Zero modulo attempt.\n", ""},
        {"0b102", "", "2"},
        {"1 2", "", " 2"},
        {"(1) )", "", " )"},
        {"0X10", "Symbolic name \"0X10\" not resolved.\n", ""},
        {"FW.size", "Symbolic name \"FW.size\" not resolved.\n", ""},
        {"1.5", "Symbolic name \"1.5\" not resolved.\n", ""},
        {"NAME + 1", "Symbolic name \"NAME\" not resolved.\n", ""},
        {"UNSET", "Symbolic name \"UNSET\" not resolved.\n", ""},
        {"0xg1", "\"g1\" -- bad constant syntax.\n", ""},
        {"0b2", "\"2\" -- bad constant syntax.\n", ""},
        {"1 + ", "Unexpected end in expression \"1 + \" - value or unary operation expected.\n", ""},
        {"", "Unexpected end in expression \"\" - value or unary operation expected.\n", ""},
        {"1 + * 2", "Instead of \"* 2\" value or unary operation expected.\n", ""},
        {"(1 + 2", "Unexpected end in expression \"(1 + 2\" - right parentheses expected.\n", ""},
        {"(1 + 2 ]", "Instead of \"]\" right parentheses expected.\n", ""},
        {"1 / 0 + 1 % 0", "Zero divide attempt.\n", ""},
    };
    // One evaluator serves all the cases, so a message that survived from the case before would
    // break the next comparison.
    ExprEvaluator ev(db_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        uint64_t value = 0;
        size_t stop = 0;
        const bool ok = ev.evaluate(c.expr, value, stop);
        EXPECT_EQ(ok, c.error[0] == '\0');
        EXPECT_EQ(ev.err_text(), c.error);
        // The rest column counts for successful cases alone; the failing ones leave it empty and
        // unchecked.
        if (ok) {
            EXPECT_EQ(std::string(c.expr).substr(stop), c.rest);
        }
    }
}

// Found by fuzzing: every parenthesis and unary operator was a level of
// recursion, and a few thousand of them overflowed the stack.
TEST_F(ExprTest, RefusesNestingDeeperThanItsLimit) {
    ExprEvaluator ev(db_);
    uint64_t value = 0;
    size_t stop = 0;
    // Exactly 256 open parentheses, the deepest nesting that is still accepted.
    const std::string deepest = std::string(256, '(') + "1" + std::string(256, ')');
    EXPECT_TRUE(ev.evaluate(deepest, value, stop)) << ev.err_text();
    EXPECT_EQ(value, 1u);
    // Parentheses and unary operators draw on the same limit: 128 + 128 = 256. The even number of
    // negations brings the value back to 1.
    EXPECT_TRUE(ev.evaluate(std::string(128, '(') + std::string(128, '-') + "1" + std::string(128, ')'), value, stop));
    EXPECT_EQ(value, 1u);

    // The last text mixes both kinds and exceeds the limit by one: 200 + 57 = 257.
    const std::string too_deep[] = {std::string(100000, '(') + "1", std::string(100000, '~') + "1",
                                    std::string(200, '(') + std::string(57, '!') + "0"};
    for (const std::string& text : too_deep) {
        EXPECT_FALSE(ev.evaluate(text, value, stop));
        // The first 256 openers are consumed, so the message quotes the text from the one after
        // them, cut to 20 characters.
        EXPECT_EQ(ev.err_text(), "Expression nested too deeply at \"" + text.substr(256, 20) +
                                     "\": more than 256 parentheses and unary operations.\n");
    }
}

// Symbols resolved elsewhere than in the store: the operations a caller may override.
TEST_F(ExprTest, ResolveAndReportCanBeReplaced) {
    class Fixed : public ExprEvaluator {
    public:
        using ExprEvaluator::ExprEvaluator;
        std::string reported;

    protected:
        // Yields the length of the name, so "abc * FW_SIZE" is 3 * 7 = 21; with the stored FW_SIZE
        // of 0x100 it would be 768.
        bool resolve(const std::string& symbol, uint64_t& value) override {
            value = symbol.size();
            return symbol != "nope";
        }
        // Appends instead of keeping the first message, so a second report from one evaluation
        // would be noticed. Nothing is recorded in the base class, yet evaluate() must still
        // return false.
        void report(const std::string& message) override { reported += message; }
    };
    Fixed ev(db_);
    uint64_t value = 0;
    size_t stop = 0;
    ASSERT_TRUE(ev.evaluate("abc * FW_SIZE", value, stop));
    EXPECT_EQ(value, 21u);
    EXPECT_FALSE(ev.evaluate("nope", value, stop));
    EXPECT_EQ(ev.reported, "Symbolic name \"nope\" not resolved.\n");
}

class ExprPassTest : public ParamTest {
protected:
    // Fills a store of its own with FW.p alone, so that a pass evaluates only its expression.
    static Param& sole_param(ParamDb& db, ParamRepr repr, const char* expr) {
        ParamGroup* g = db.create_group("FW", "d", 1);
        db.enter_group(*g);
        Param* p = db.create_param(*g, "p", "d", 1);
        p->repr = repr;
        p->expr = expr;
        db.enter_param(*p);
        return *p;
    }
};

// A result is 64 bits wide and must fit the parameter when read as signed or unsigned. "POW2 31"
// is 2147483648, one too many for an int, while "POW2 31 * -1" is the lowest int and passes. For a
// 32-bit unsigned parameter "-1" is accepted as 0xffffffff, but "POW2 40" is refused, not
// truncated.
TEST_F(ExprPassTest, ResultsTakeTheParametersReprRules) {
    struct Case {
        ParamRepr repr;
        const char* expr;
        const char* shown;  // value_text, or the pass's error
        bool ok;
    } cases[] = {
        {ParamRepr::UNS, "-1", "0xffffffff", true},
        {ParamRepr::UNS, "POW2 40", "Parameter FW.p: Value \"1099511627776\" does not fit a 32-bit unsigned parameter",
         false},
        {ParamRepr::UNS, "0 - 2", "0xfffffffe", true},
        {ParamRepr::INT, "-1", "-1", true},
        {ParamRepr::INT, "POW2 31", "Parameter FW.p: Value \"2147483648\" does not fit a 32-bit integer parameter",
         false},
        {ParamRepr::INT, "POW2 31 * -1", "-2147483648", true},
        {ParamRepr::INT, "POW2 40 * -1",
         "Parameter FW.p: Value \"-1099511627776\" does not fit a 32-bit integer parameter", false},
        {ParamRepr::UNS64, "-1", "0xffffffffffffffff", true},
        {ParamRepr::UNS64, "POW2 63", "0x8000000000000000", true},
        {ParamRepr::INT64, "POW2 63", "-9223372036854775808", true},
        {ParamRepr::ENUM, "3 + 4", "7", true},
        {ParamRepr::ENUM, "3", "Parameter FW.p: Value \"3\" is invalid for enum of type \"digits\"", false},
        {ParamRepr::BOOL, "2 > 1", "true", true},
        {ParamRepr::BOOL, "2", "Parameter FW.p: Value \"2\" is invalid for bool parameter", false},
        {ParamRepr::ASCII, "12 * 3", "36", true},
        {ParamRepr::ASCII, "-1", "-1", true},
        {ParamRepr::ASCII, "1000", "Parameter FW.p: Value \"1000\" is too long", false},
    };
    EnumType* digits = db_.create_enum("digits", "d", 1);
    // The result of "3 + 4" has to match the enumerator by its text "7", not by the 70 paired with
    // it; "3" matches nothing.
    digits->add("7", 70);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        // A fresh store for each case keeps values and errors of earlier cases out of the
        // comparison.
        ParamDb db(settings_, out_);
        Param& p = sole_param(db, c.repr, c.expr);
        p.enum_type = digits;
        // Matters to the ASCII cases: "36" and "-1" fit into three characters, "1000" does not.
        p.length = 3;
        ASSERT_EQ(db.run_expressions(), c.ok);
        EXPECT_EQ(c.ok ? p.value_text(DEFAULT_GEO) : db.err_text(), c.shown);
        if (c.ok) {
            const ParamValue& v = *p.values.find(DEFAULT_GEO);
            // A computed value carries no source or line and is not marked as set by the user, so
            // a later pass may compute it again.
            EXPECT_EQ(v.source, "");
            EXPECT_EQ(v.line, -1);
            EXPECT_FALSE(v.user_set);
        }
    }
    EXPECT_EQ(take_printed(), "");
}

// When evaluation fails, the whole expression is shown as unevaluated, however far the scan got.
// "0b102" takes the other path: the evaluator succeeds with 2, and the pass itself refuses the
// leftover "2", hence the empty message.
TEST_F(ExprPassTest, FailuresNameTheExpressionAndTheUnevaluatedPart) {
    struct Case {
        const char* expr;
        const char* error;
    } cases[] = {
        {"7 / 0",
         "Expression evaluation error: Zero divide attempt.\n\n  Expression is: \"7 / 0\"\n"
         "  Unevaluated part is: \"7 / 0\""},
        {"7 % 0",
         "Expression evaluation error: Zero modulo attempt.\n\n  Expression is: \"7 % 0\"\n"
         "  Unevaluated part is: \"7 % 0\""},
        {"0b102", "Expression evaluation error: \n  Expression is: \"0b102\"\n  Unevaluated part is: \"2\""},
        {"0X10",
         "Expression evaluation error: Symbolic name \"0X10\" not resolved.\n\n  Expression is: \"0X10\"\n"
         "  Unevaluated part is: \"0X10\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expr);
        ParamDb db(settings_, out_);
        sole_param(db, ParamRepr::UNS, c.expr);
        EXPECT_FALSE(db.run_expressions());
        EXPECT_EQ(db.err_text(), c.error);
    }
}

// Expressions run in order of declaration and read whatever is stored at that moment. In the first
// pass A sees B's default: 5 + 1 = 6; then B becomes 10, and the last parameter gets 6 * 2 = 12.
TEST_F(ExprPassTest, DeclarationOrderDecidesWhichValuesAnExpressionSees) {
    Param& a = declare("a", ParamRepr::UNS, "A");
    a.expr = "B + 1";
    Param& b = declare("b", ParamRepr::UNS, "B");
    b.expr = "10";
    ASSERT_TRUE(b.assign_default("5", DEFAULT_GEO));
    Param& c = declare("c", ParamRepr::UNS);
    c.expr = "A * 2";

    ASSERT_TRUE(db_.run_expressions()) << db_.err();
    EXPECT_EQ(a.get_u32(DEFAULT_GEO), 6u);
    EXPECT_EQ(c.get_u32(DEFAULT_GEO), 12u);
    // The second pass starts with B at 10, so A becomes 11 and the last parameter 22: a reference
    // to a later parameter lags one pass behind.
    ASSERT_TRUE(db_.run_expressions()) << db_.err();
    EXPECT_EQ(a.get_u32(DEFAULT_GEO), 11u);
    EXPECT_EQ(c.get_u32(DEFAULT_GEO), 22u);
    EXPECT_EQ(take_printed(), "");
}

TEST_F(ExprPassTest, UserSetValuesAreSkippedAndTracedWithTheDebugSwitch) {
    Param& user = declare("user", ParamRepr::UNS);
    user.expr = "1";
    // The final true marks the value as set by the user, so the expression "1" must not replace
    // the 9.
    ASSERT_TRUE(user.assign("9", "file \"x.ini\"", 4, DEFAULT_GEO, true));
    Param& computed = declare("computed", ParamRepr::INT);
    computed.expr = "0 - 3";
    Param& same = declare("same", ParamRepr::UNS);
    same.expr = "5";
    ASSERT_TRUE(same.assign_default("5", DEFAULT_GEO));

    ASSERT_TRUE(db_.run_expressions());
    EXPECT_EQ(user.get_u32(DEFAULT_GEO), 9u);
    EXPECT_EQ(take_printed(), "");

    settings_.parser_debug = true;
    // Puts back a value that differs from the result, since the first pass already stored -3 and
    // the trace reports changes.
    ASSERT_TRUE(computed.assign_default("0", DEFAULT_GEO));
    ASSERT_TRUE(db_.run_expressions());
    // The parameter "same" is missing from the trace because its expression yields the 5 it
    // already holds.
    EXPECT_EQ(take_printed(),
              "-D- Expr: Param user, expr calculation skipped. Parameter set by user (file \"x.ini\":4) to value 0x9\n"
              "Expr: Param computed, expr \"0 - 3\" , changed val:\n"
              "      From:          0\n"
              "      To  :         -3\n");
    EXPECT_EQ(computed.value_text(DEFAULT_GEO), "-3");
}

}  // namespace
