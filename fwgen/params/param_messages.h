// Every message and trace text of the parameter store and the expression
// language, in one place. They are part of the interface, byte for byte.
#pragma once

namespace msg {

// Param::assign
inline constexpr char NON_DEFAULT_GEO[] = "Parameter %s.%s doesn't accept non-default GEO ID (%08x)";
inline constexpr char FLOAT_TRUNCATED[] =
    "-W- Trying to assign float value (%s) to an integer parameter (%s). Fraction truncated.\n";
inline constexpr char INVALID_UNSIGNED[] = "Parameter %s.%s: Value \"%s\" is invalid for unsigned parameter";
inline constexpr char INVALID_INTEGER[] = "Parameter %s.%s: Value \"%s\" is invalid for integer parameter";
inline constexpr char RANGE_UNS[] = "Parameter %s.%s: Value 0x%x not in range (0x%x-0x%x)";
inline constexpr char RANGE_INT[] = "Parameter %s.%s: Value %d not in range (%d-%d)";
inline constexpr char RANGE_UNS64[] = "Parameter %s.%s: Value 0x%llx not in range (0x%llx-0x%llx)";
inline constexpr char RANGE_INT64[] = "Parameter %s.%s: Value %lld not in range (%lld-%lld)";
inline constexpr char INVALID_ENUM[] = "Parameter %s.%s: Value \"%s\" is invalid for enum of type \"%s\"";
inline constexpr char TOO_LONG[] = "Parameter %s.%s: Value \"%s\" is too long";
inline constexpr char INVALID_BOOL[] = "Parameter %s.%s: Value \"%s\" is invalid for bool parameter";
inline constexpr char ALREADY_ASSIGNED[] = "-W- Parameter %s.%s already assigned in %s. ";
inline constexpr char ALREADY_ASSIGNED_LINE[] = " (line:%d)";
inline constexpr char OLD_NEW_UNS[] = "Old = 0x%x; new = 0x%x\n";
inline constexpr char OLD_NEW_INT[] = "Old = %d; new = %d\n";
inline constexpr char OLD_NEW_UNS64[] = "Old = 0x%llx; new = 0x%llx\n";
inline constexpr char OLD_NEW_INT64[] = "Old = %lld; new = %lld\n";
inline constexpr char OLD_NEW_ENUM[] = "Old = 0x%x (%s); new = 0x%x (%s)\n";
inline constexpr char OLD_NEW_ASCII[] = "Old = \"%s\"; new = \"%s\"\n";
inline constexpr char OLD_NEW_BOOL[] = "Old = %s; new = %s\n";

// Reading values back
inline constexpr char NO_GEO[] = "Parameter %s.%s doesn't contain GEO ID %08x";
inline constexpr char NOT_U32[] = "Parameter %s.%s can't be retrieved as 32-bit integer.";
inline constexpr char NOT_U64[] = "Parameter %s.%s can't be retrieved as 64-bit integer.";

// Param::describe
inline constexpr char DESCRIBE_INTEGER[] = "Integer parameter. Values range ";
inline constexpr char DESCRIBE_UNS_BOUNDS[] = ": 0x%x - 0x%x.\n";
inline constexpr char DESCRIBE_INT_BOUNDS[] = ": %u - %u.\n";
inline constexpr char DESCRIBE_64[] =
    "(64 bits): NOT YET IMPLEMENTED - FWGEN on windows does not support 64 bits parameters range description..\n";
inline constexpr char DESCRIBE_ENUM[] = "Enum parameter. Possible values: ";
inline constexpr char DESCRIBE_ASCII[] = "ASCII parameter. Max length: %u characters.\n";
inline constexpr char DESCRIBE_BOOL[] = "Boolean parameter. Possible values: true, false .\n";

// ParamDb
inline constexpr char NO_SUCH_PARAM[] = "Parameter %s does not exist.";

// ExprEvaluator
inline constexpr char EXPR_VALUE_EXPECTED[] = "Instead of \"%s\" value or unary operation expected.\n";
inline constexpr char EXPR_END_VALUE_EXPECTED[] =
    "Unexpected end in expression \"%s\" - value or unary operation expected.\n";
inline constexpr char EXPR_BAD_CONSTANT[] = "\"%s\" -- bad constant syntax.\n";
inline constexpr char EXPR_UNRESOLVED[] = "Symbolic name \"%s\" not resolved.\n";
inline constexpr char EXPR_RPAREN_EXPECTED[] = "Instead of \"%s\" right parentheses expected.\n";
inline constexpr char EXPR_END_RPAREN_EXPECTED[] = "Unexpected end in expression \"%s\" - right parentheses expected.\n";
inline constexpr char EXPR_ZERO_MODULO[] = "Zero modulo attempt.\n";
inline constexpr char EXPR_ZERO_DIVIDE[] = "Zero divide attempt.\n";

// ParamDb::run_expressions
inline constexpr char EXPR_PASS_ERROR[] =
    "Expression evaluation error: %s\n  Expression is: \"%s\"\n  Unevaluated part is: \"%s\"";
inline constexpr char EXPR_SKIPPED[] =
    "-D- Expr: Param %s, expr calculation skipped. Parameter set by user (%s:%d) to value %s\n";
inline constexpr char EXPR_CHANGED[] = "Expr: Param %s, expr \"%s\" , changed val:\n      From: %10lld\n      To  : %10lld\n";

}  // namespace msg
