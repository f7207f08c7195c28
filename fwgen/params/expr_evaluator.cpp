/*
 * Evaluates an integer expression in one left-to-right scan, by recursive descent over the
 * operator levels. evaluate() clears the old error, builds a Scan for the text and asks it for an
 * expression of the loosest level; each level reads its operands from the next tighter one, down
 * to operand(), which takes constants, symbols, parentheses and unary operators. The scan position
 * is shared by these steps, and a step that succeeds leaves it just after what it consumed. A
 * failure goes through the virtual report() and returns as false through the callers, which stop
 * there.
 */
#include "fwgen/params/expr_evaluator.h"

#include <cctype>
#include <cstring>

#include "fwgen/params/param_store.h"
#include "fwgen/params/param_messages.h"
#include "fwgen/params/run_settings.h"

namespace {

enum class Op {
    // unary
    NOT, NEG, COMPL, PLUS, POW2, LOG2, SWAP32, SWAP16,
    // binary
    MOD, MUL, DIV, ADD, SUB, SHL, SHR, GT, GE, LT, LE, EQ, NE, BIT_AND, BIT_OR, BIT_XOR, AND, OR, XOR,
};

struct OpName {
    const char* name;
    Op op;
    int level;  // binary level, 1 binds tightest; 0 for unary operators
};

constexpr OpName UNARY[] = {
    {"!", Op::NOT, 0},     {"-", Op::NEG, 0},     {"~", Op::COMPL, 0},    {"+", Op::PLUS, 0},
    {":", Op::POW2, 0},    {"POW2", Op::POW2, 0}, {"'", Op::LOG2, 0},     {"LOG2", Op::LOG2, 0},
    {"SWAP32", Op::SWAP32, 0}, {"SWAP16", Op::SWAP16, 0},
};

// Operators of one level run left to right, even where C ranks them apart: "1 | 2 ^ 3" is (1 | 2)
// ^ 3 = 0, not 1.
constexpr OpName BINARY[] = {
    {"%", Op::MOD, 1},         {"*", Op::MUL, 1},          {"/", Op::DIV, 1},
    {"+", Op::ADD, 2},         {"-", Op::SUB, 2},
    {"<<", Op::SHL, 3},        {"SHIFT_L", Op::SHL, 3},    {">>", Op::SHR, 3},       {"SHIFT_R", Op::SHR, 3},
    {">", Op::GT, 4},          {"GREAT", Op::GT, 4},       {">=", Op::GE, 4},        {"GREAT_EQ", Op::GE, 4},
    {"<", Op::LT, 4},          {"LESS", Op::LT, 4},        {"<=", Op::LE, 4},        {"LESS_EQ", Op::LE, 4},
    {"==", Op::EQ, 5},         {"EQ", Op::EQ, 5},          {"!=", Op::NE, 5},        {"NOTEQ", Op::NE, 5},
    {"&", Op::BIT_AND, 6},     {"BIT_AND", Op::BIT_AND, 6},
    {"|", Op::BIT_OR, 7},      {"BIT_OR", Op::BIT_OR, 7},  {"^", Op::BIT_XOR, 7},    {"BIT_XOR", Op::BIT_XOR, 7},
    {"&&", Op::AND, 8},        {"AND", Op::AND, 8},
    {"||", Op::OR, 9},         {"OR", Op::OR, 9},          {"XOR", Op::XOR, 9},
};
// Must equal the highest level in BINARY: an operator above it would be taken by no level and
// would end the expression.
constexpr int TOP_LEVEL = 9;
// Parentheses and unary operators open a level of recursion each: a text of
// thousands of them would overflow the stack before any check on its value.
constexpr int MAX_NESTING = 256;

// Operator names are prefixes of the text with no word boundary; the longest wins.
template <size_t N>
const OpName* match(const OpName (&table)[N], const char* text) {
    const OpName* best = nullptr;
    for (const OpName& o : table) {
        const size_t len = strlen(o.name);
        // ">=" replaces ">" as the longer match; otherwise "3 >= 4" would leave "=" where an
        // operand is due.
        if (strncmp(text, o.name, len) == 0 && (!best || len > strlen(best->name))) best = &o;
    }
    return best;
}

bool is_word_char(char c) { return isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.'; }

int digit(char c, unsigned base) {
    int d = 99;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    return d < static_cast<int>(base) ? d : -1;
}

uint64_t apply_unary(Op op, uint64_t v) {
    switch (op) {
    case Op::NOT: return v == 0;
    case Op::NEG: return 0 - v;
    case Op::COMPL: return ~v;
    // C++ leaves a shift by 64 or more undefined, so such a power is given as 0.
    case Op::POW2: return v >= 64 ? 0 : uint64_t(1) << v;
    // Rounds up: for 1025, v - 1 = 1024 has 53 leading zeros, and 64 - 53 = 11. Values below 2 are
    // split off because __builtin_clzll(0) is undefined and 0 - 1 would wrap.
    case Op::LOG2: return v < 2 ? 0 : 64 - __builtin_clzll(v - 1);
    case Op::SWAP32: return __builtin_bswap32(static_cast<uint32_t>(v));
    case Op::SWAP16: {
        // The upper 32 bits are dropped; the bytes then change places within each 16-bit half:
        // 0x11223344 becomes 0x22114433.
        const auto w = static_cast<uint32_t>(v);
        return ((w & 0x00FF00FFu) << 8) | ((w >> 8) & 0x00FF00FFu);
    }
    default: return v;
    }
}

// The caller rules out b == 0 for MOD and DIV. Arithmetic wraps modulo 2^64 and comparisons are
// unsigned, so "-1 > 0" is 1.
uint64_t apply_binary(Op op, uint64_t a, uint64_t b) {
    switch (op) {
    case Op::MOD: return a % b;
    case Op::MUL: return a * b;
    case Op::DIV: return a / b;
    case Op::ADD: return a + b;
    case Op::SUB: return a - b;
    case Op::SHL: return b >= 64 ? 0 : a << b;
    case Op::SHR: return b >= 64 ? 0 : a >> b;
    case Op::GT: return a > b;
    case Op::GE: return a >= b;
    case Op::LT: return a < b;
    case Op::LE: return a <= b;
    case Op::EQ: return a == b;
    case Op::NE: return a != b;
    case Op::BIT_AND: return a & b;
    case Op::BIT_OR: return a | b;
    case Op::BIT_XOR: return a ^ b;
    case Op::AND: return a && b;
    case Op::OR: return a || b;
    case Op::XOR: return (a != 0) != (b != 0);
    default: return 0;
    }
}

}  // namespace

// The state of one evaluation: the text and the scan position.
class ExprEvaluator::Scan {
public:
    Scan(ExprEvaluator& ev, const std::string& text) : ev_(ev), text_(text) {}

    // An expression of the level; false once a message has been reported.
    bool expression(int level, uint64_t& value) {
        if (level == 0) return operand(value);
        // For "1 + 2 * 3", level 2 gets 1 from level 1, sees "+" and asks level 1 for the right
        // side, which returns 2 * 3 = 6 whole.
        if (!expression(level - 1, value)) return false;
        for (;;) {
            // Saved ahead of the blanks, so that they are given back too when no operator of this
            // level follows: "1 2" stops at " 2".
            const size_t before = pos_;
            skip_blanks();
            const OpName* op = match(BINARY, rest());
            if (!op || op->level != level) {
                pos_ = before;  // the enclosing level may take it, or it is left over
                return true;
            }
            pos_ += strlen(op->name);
            uint64_t right = 0;
            if (!expression(level - 1, right)) return false;
            // Both sides are evaluated by now, for AND and OR as well: "0 && 1 / 0" fails instead
            // of yielding 0.
            if (right == 0 && op->op == Op::MOD) return report(format_text(fwgen_params_msg::EXPR_ZERO_MODULO));
            if (right == 0 && op->op == Op::DIV) return report(format_text(fwgen_params_msg::EXPR_ZERO_DIVIDE));
            value = apply_binary(op->op, value, right);
        }
    }

    size_t position() const { return pos_; }

private:
    bool operand(uint64_t& value) {
        skip_blanks();
        const char* p = rest();
        if (*p == '\0') return report(format_text(fwgen_params_msg::EXPR_END_VALUE_EXPECTED, text_.c_str()));
        if ((match(UNARY, p) || *p == '(') && nesting_ == MAX_NESTING)
            return report(format_text(fwgen_params_msg::EXPR_TOO_DEEP, p, MAX_NESTING));
        // Tested ahead of words, so "POW2DER" is POW2 applied to DER. The operator takes a single
        // operand: "-(2 + 3) * 2" negates 5 before the multiplication.
        if (const OpName* op = match(UNARY, p)) {
            pos_ += strlen(op->name);
            ++nesting_;
            const bool ok = operand(value);
            --nesting_;
            if (!ok) return false;
            value = apply_unary(op->op, value);
            return true;
        }
        // Prefixes must come before words, since "0" is a word character too. A capital X is no
        // prefix: "0X10" is looked up as a symbol.
        if (p[0] == '0' && p[1] == 'x') {
            pos_ += 2;
            return constant(16, value);
        }
        if (p[0] == '0' && p[1] == 'b') {
            pos_ += 2;
            return constant(2, value);
        }
        if (is_word_char(*p)) return word(value);
        if (*p == '(') {
            ++pos_;
            ++nesting_;
            const bool ok = expression(TOP_LEVEL, value);
            --nesting_;
            if (!ok) return false;
            skip_blanks();
            if (*rest() == '\0') return report(format_text(fwgen_params_msg::EXPR_END_RPAREN_EXPECTED, text_.c_str()));
            if (*rest() != ')') return report(format_text(fwgen_params_msg::EXPR_RPAREN_EXPECTED, rest()));
            ++pos_;
            return true;
        }
        return report(format_text(fwgen_params_msg::EXPR_VALUE_EXPECTED, p));
    }

    // Stops at the first character that is no digit of the base: "0b102" gives 2 and leaves "2"
    // unread. Large constants wrap modulo 2^64, so 18446744073709551617 becomes 1.
    bool constant(unsigned base, uint64_t& value) {
        if (digit(*rest(), base) < 0) return report(format_text(fwgen_params_msg::EXPR_BAD_CONSTANT, rest()));
        value = 0;
        for (int d; (d = digit(*rest(), base)) >= 0; ++pos_) value = value * base + static_cast<unsigned>(d);
        return true;
    }

    bool word(uint64_t& value) {
        size_t end = pos_;
        bool digits_only = true;
        for (; end < text_.size() && is_word_char(text_[end]); ++end)
            digits_only = digits_only && isdigit(static_cast<unsigned char>(text_[end]));
        if (digits_only) return constant(ev_.base_, value);
        const std::string symbol = text_.substr(pos_, end - pos_);
        pos_ = end;
        if (!ev_.resolve(symbol, value)) return report(format_text(fwgen_params_msg::EXPR_UNRESOLVED, symbol.c_str()));
        return true;
    }

    // strchr() also finds the terminating zero, so without the size test the position would run
    // past the end of the text.
    void skip_blanks() {
        while (pos_ < text_.size() && strchr(" \t\n\r", text_[pos_])) ++pos_;
    }
    const char* rest() const { return text_.c_str() + pos_; }

    bool report(const std::string& message) {
        ev_.report(message);
        return false;
    }

    ExprEvaluator& ev_;
    const std::string& text_;
    size_t pos_ = 0;
    int nesting_ = 0;  // parentheses and unary operators open around the position
};

ExprEvaluator::ExprEvaluator(ParamStore& db) : db_(db), debug_(db.settings().parser_debug) {}

bool ExprEvaluator::evaluate(const std::string& expression, uint64_t& value, size_t& stop) {
    // report() keeps a message that is already there, so a stale one would hide the error of this
    // evaluation.
    clear_error();
    value = 0;
    Scan scan(*this, expression);
    const bool ok = scan.expression(TOP_LEVEL, value);
    stop = scan.position();
    return ok;
}

bool ExprEvaluator::resolve(const std::string& symbol, uint64_t& value) {
    Param* param = db_.find_refname(symbol);
    // Text parameters and parameters without a DEFAULT_GEO entry fail just like unknown names. The
    // entry is checked before it is read.
    if (!param || param->repr == ParamRepr::ASCII || !param->values.find(DEFAULT_GEO)) return false;
    value = param->get_u64(DEFAULT_GEO);
    return true;
}

void ExprEvaluator::report(const std::string& message) {
    if (err_text().empty()) fail_text(message);
}
