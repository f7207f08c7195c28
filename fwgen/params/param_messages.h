// Every message and trace text of the parameter store and the expression
// language, in one place. They are part of the interface, byte for byte.
#pragma once

namespace fwgen_params_msg {

// Param::assign
inline constexpr char NON_DEFAULT_GEO[] = "Parameter %s.%s doesn't accept non-default GEO ID (%08x)";
// Printed as a warning rather than recorded by fail(), because the assignment goes on with the
// whole part. The value comes before the name, and the name is without its group.
inline constexpr char FLOAT_TRUNCATED[] =
    "-W- Trying to assign float value (%s) to an integer parameter (%s). Fraction truncated.\n";
// Shared by uns and uns64. convert() hands it to a common helper as the format, so it must take
// group, name and text in that order.
inline constexpr char INVALID_UNSIGNED[] = "Parameter %s.%s: Value \"%s\" is invalid for unsigned parameter";
inline constexpr char INVALID_INTEGER[] = "Parameter %s.%s: Value \"%s\" is invalid for integer parameter";
// The last %s takes one of the TYPE_ texts below, giving for instance "does not fit a 32-bit
// unsigned parameter".
inline constexpr char BEYOND_TYPE[] = "Parameter %s.%s: Value \"%s\" does not fit a %s parameter";
// The TYPE_ texts are inserted between "a" and "parameter", so they carry neither word themselves.
inline constexpr char TYPE_UNS[] = "32-bit unsigned";
inline constexpr char TYPE_INT[] = "32-bit integer";
inline constexpr char TYPE_UNS64[] = "64-bit unsigned";
inline constexpr char TYPE_INT64[] = "64-bit integer";
// Hexadecimal even when the text was decimal: 300 against 0 to 255 reads "Value 0x12c not in range
// (0x0-0xff)".
inline constexpr char RANGE_UNS[] = "Parameter %s.%s: Value 0x%x not in range (0x%x-0x%x)";
inline constexpr char RANGE_INT[] = "Parameter %s.%s: Value %d not in range (%d-%d)";
inline constexpr char RANGE_UNS64[] = "Parameter %s.%s: Value 0x%llx not in range (0x%llx-0x%llx)";
inline constexpr char RANGE_INT64[] = "Parameter %s.%s: Value %lld not in range (%lld-%lld)";
inline constexpr char INVALID_ENUM[] = "Parameter %s.%s: Value \"%s\" is invalid for enum of type \"%s\"";
inline constexpr char TOO_LONG[] = "Parameter %s.%s: Value \"%s\" is too long";
// Covers a text that is no number as well as a number above 1.
inline constexpr char INVALID_BOOL[] = "Parameter %s.%s: Value \"%s\" is invalid for bool parameter";
// Starts a line that one of the OLD_NEW_ texts must finish, so it ends in a blank and not in a
// newline.
inline constexpr char ALREADY_ASSIGNED[] = "-W- Parameter %s.%s already assigned in %s. ";
// Goes between the start and the values, and only when the earlier assignment has a line other
// than -1.
inline constexpr char ALREADY_ASSIGNED_LINE[] = " (line:%d)";
// The OLD_NEW_ texts take the earlier value first and bring the newline that closes the warning.
inline constexpr char OLD_NEW_UNS[] = "Old = 0x%x; new = 0x%x\n";
inline constexpr char OLD_NEW_INT[] = "Old = %d; new = %d\n";
inline constexpr char OLD_NEW_UNS64[] = "Old = 0x%llx; new = 0x%llx\n";
inline constexpr char OLD_NEW_INT64[] = "Old = %lld; new = %lld\n";
inline constexpr char OLD_NEW_ENUM[] = "Old = 0x%x (%s); new = 0x%x (%s)\n";
inline constexpr char OLD_NEW_ASCII[] = "Old = \"%s\"; new = \"%s\"\n";
inline constexpr char OLD_NEW_BOOL[] = "Old = %s; new = %s\n";

// A Perl call's GEO id argument beyond 32 bits (parameter symbol, the argument)
inline constexpr char PERL_GEO_BEYOND[] = "Parameter \"%s\": GEO id (%s) does not fit 32 bits";

// The interpreter: the errors that the functions raise to Perl code, its
// messages, and the -perl_debug trace of each call.
inline constexpr char PERL_SYMBOL_AMBIGUOUS[] = "Symbol \"%s\" matches refname and name for 2 different parameters";
inline constexpr char PERL_NO_SYMBOL[] = "Symbol (refname) \"%s\" doesn't exist";
inline constexpr char PERL_USAGE_CALCULATE_GUID[] = "Usage: pcalculateGUID(COMPANY_ID,TYPE,day,mon,year,num,cc)";
// Pads to sixteen digits, so a 64-bit value has a fixed width: 0x2c9 gives 0x00000000000002c9.
inline constexpr char PERL_GUID_VALUE[] = "0x%016llx";
// The first two numbers are 64 bits wide and need long long arguments; the other five are int, and
// the result comes as text.
inline constexpr char PERL_TRACE_CALCULATE_GUID[] = "pcalculateGUID(0x%llx,%lld,%d,%d,%d,%d,%d) = %s\n";
inline constexpr char PERL_USAGE_PGET[] = "Usage: pget(refname [,GEO])";
inline constexpr char PERL_TRACE_PGET[] = "pget(%s) = %s\n";
// Eight digits are printed here, so GEO id 0x10 shows as 0x00000010, while PERL_TRACE_GEO prints
// 0x10.
inline constexpr char PERL_TRACE_PGET_GEO[] = "pget(%s, 0x%08x) = %s\n";
inline constexpr char PERL_USAGE_PSET[] = "Usage: pset(refname, value [,GEO])";
inline constexpr char PERL_TRACE_PSET[] = "pset(%s, %s)\n";
inline constexpr char PERL_TRACE_PSET_GEO[] = "pset(%s, %s, 0x%08x)\n";
inline constexpr char PERL_ASSIGN_ERROR[] = "-E- %s:%d: Parameter \"%s\" assigment error: %s";
inline constexpr char PERL_USAGE_PMESSAGE[] = "Usage: pmessage(msg [, fatal_flag])";
inline constexpr char PERL_FATAL_MESSAGE[] = "-E- Perl Error: %s\n";
inline constexpr char PERL_MESSAGE[] = "-W- Perl Message: %s\n";
inline constexpr char PERL_TRACE_PMESSAGE[] = "pmessage(%s, %d) = %d\n";
inline constexpr char PERL_USAGE_PGET_GEOS[] = "Usage: pget_geos(refname)";
// This and the next two texts join into one line: the start, a piece per GEO id, and the newline.
// For ids 0x1 and 0x10 the pieces read "0x1 0x10 ".
inline constexpr char PERL_TRACE_PGET_GEOS[] = "pget_geos(%s) = ";
inline constexpr char PERL_TRACE_GEO[] = "0x%x ";
inline constexpr char PERL_TRACE_END[] = "\n";
inline constexpr char PERL_USAGE_PADD[] = "Usage: padd(refname, attributes_hash_reference)";
inline constexpr char PERL_PADD_UNSUPPORTED[] = "padd: function not supported (trying to add param \"%s\".";
inline constexpr char PERL_USAGE_PDELETE[] = "Usage: delete(refname)";
inline constexpr char PERL_PDELETE_UNSUPPORTED[] = "pdelete: function not supported (trying to delete param \"%s\".";
inline constexpr char PERL_USAGE_PEXISTS[] = "Usage: pexists(refname)";
inline constexpr char PERL_TRACE_PEXISTS[] = "pexists(%s) = %d\n";
inline constexpr char PERL_USAGE_PFIRSTKEY[] = "Usage: pfirstkey()";
inline constexpr char PERL_TRACE_PFIRSTKEY_END[] = "pfirstkey() = ()\n";
inline constexpr char PERL_TRACE_PFIRSTKEY[] = "pfirstkey() = (%s, %s)\n";
inline constexpr char PERL_USAGE_PNEXTKEY[] = "Usage: pnextkey(last_key)";
inline constexpr char PERL_TRACE_PNEXTKEY_REFNAMES[] = "pnextkey(): switched to refparams list\n";
inline constexpr char PERL_TRACE_PNEXTKEY_END[] = "pnextkey() = ()\n";
inline constexpr char PERL_TRACE_PNEXTKEY[] = "pnextkey(%s) = (%s, %s)\n";
inline constexpr char PERL_ERROR[] = "Perl ERROR - %s\n";
inline constexpr char PERL_NOT_STARTED[] = "the Perl interpreter did not start";

// Reading values back
inline constexpr char NO_GEO[] = "Parameter %s.%s doesn't contain GEO ID %08x";
// Given for ascii, uns64 and int64 parameters, before the GEO id is looked at.
inline constexpr char NOT_U32[] = "Parameter %s.%s can't be retrieved as 32-bit integer.";
// Given for ascii alone, since get_u64() also widens the 32-bit representations.
inline constexpr char NOT_U64[] = "Parameter %s.%s can't be retrieved as 64-bit integer.";

// Param::describe
inline constexpr char DESCRIBE_INTEGER[] = "Integer parameter. Values range ";
// Follows DESCRIBE_INTEGER on the same line and ends it: 0 to 255 gives ": 0x0 - 0xff.".
inline constexpr char DESCRIBE_UNS_BOUNDS[] = ": 0x%x - 0x%x.\n";
inline constexpr char DESCRIBE_INT_BOUNDS[] = ": %u - %u.\n";
inline constexpr char DESCRIBE_64[] =
    "(64 bits): NOT YET IMPLEMENTED - FWGEN on windows does not support 64 bits parameters range description..\n";
// describe() cuts two characters off the end of the finished list. With no enumerators those are
// the colon and blank here, so a change to this ending must be matched there.
inline constexpr char DESCRIBE_ENUM[] = "Enum parameter. Possible values: ";
inline constexpr char DESCRIBE_ASCII[] = "ASCII parameter. Max length: %u characters.\n";
inline constexpr char DESCRIBE_BOOL[] = "Boolean parameter. Possible values: true, false .\n";

// ParamStore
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
// %.20s prints at most the first twenty characters, so a long remainder does not flood the
// message; the %d after it takes the limit.
inline constexpr char EXPR_TOO_DEEP[] =
    "Expression nested too deeply at \"%.20s\": more than %d parentheses and unary operations.\n";

// ParamStore::run_expressions
inline constexpr char EXPR_PASS_ERROR[] =
    "Expression evaluation error: %s\n  Expression is: \"%s\"\n  Unevaluated part is: \"%s\"";
// Needs the name, the source, its line and the value as text, in that order; the line is a %d and
// the rest are strings.
inline constexpr char EXPR_SKIPPED[] =
    "-D- Expr: Param %s, expr calculation skipped. Parameter set by user (%s:%d) to value %s\n";
// Both numbers are right-aligned in ten columns, so 5 and 12345 end under each other. They need
// long long arguments.
inline constexpr char EXPR_CHANGED[] = "Expr: Param %s, expr \"%s\" , changed val:\n      From: %10lld\n      To  : %10lld\n";

// ParamDb::read_definitions
inline constexpr char CANT_OPEN_FILE[] = "Can't open file \"%s\": %s";
inline constexpr char NO_SECTION[] = "Can't find section \"%s\" in file \"%s\"";
inline constexpr char SECTION_NOT_ASCII[] = "Section \"%s\" in file \"%s\" should be ASCII.";
inline constexpr char XML_ERROR[] = "File: %s, Line: %d - %s";
inline constexpr char XML_ERROR_EOF[] = "File: %s, Line: %d (End of file) - %s";
inline constexpr char ATTR_MANDATORY[] = "File: %s, Line: %d - for \"%s\" element attribute \"%s\" is mandatory";
inline constexpr char UNHANDLED_START[] = "%s:%d: Unhandeled tag start - ignored: %s\n";
inline constexpr char UNHANDLED_END[] = "%s:%d: Unhandeled tag end   - ignored: %s\n";
inline constexpr char GROUP_NESTED[] = "File: %s, Line: %d - \"group\" tag can't be nested.";
// Two places are named: the first file and line are where the repeat stands, the last two where
// the group was declared before.
inline constexpr char GROUP_DEFINED[] = "File: %s, Line: %d - \"%s\" group already defined in file: %s, line: %d";
inline constexpr char ENUM_DEFINED[] = "File: %s, Line: %d - \"%s\" enum already defined in file: %s, line: %d";
inline constexpr char ENUM_NESTED[] = "File: %s, Line: %d - \"enum\" tag can't be nested.";
inline constexpr char ENUM_VALUE[] =
    "File: %s, Line: %d - \"%s\" is invalid \"enum\" value specification (for the \"%s\" key)";
inline constexpr char PARAM_OUTSIDE[] =
    "File: %s, Line: %d - \"param\" tag can't be specified outside of \"group\" tag.";
inline constexpr char PARAM_NESTED[] = "File: %s, Line: %d - \"param\" tag can't be nested.";
inline constexpr char TRACE_REFNAME[] = "Replaced name \"%s\" with refname \"%s\".\n";
inline constexpr char TRACE_RENAMED[] = "Param %s re-declared. Renamed to %s\n";
inline constexpr char SAME_REFNAME[] =
    "File: %s, Line: %d - \"%s\" parameter with same refname already defined in file: %s, line: %d";
inline constexpr char REFNAME_IS_NAME[] = "File: %s, Line: %d - \"%s\" parameter with same name as current parameter "
                                          "refname already defined in file: %s, line: %d";
inline constexpr char UNALLOWED_SYMBOLS[] = "File: %s, Line: %d - name \"%s\" contains some unallowed symbols";
inline constexpr char TYPE_INVALID[] = "File: %s, Line: %d - type \"%s\" is invalid";
inline constexpr char MIN_MAX_TOGETHER[] =
    "File: %s, Line: %d - \"min\" and \"max\" attributes may be specifed only together";
inline constexpr char MIN_MAX_TYPE[] =
    "File: %s, Line: %d - \"min\" and \"max\" attributes may be specifed only if type is \"uns\" or \"int\"";
inline constexpr char ENUM_NOT_FOUND[] = "File: %s, Line: %d - enum type \"%s\" not found";
// The last %s takes a REQUIRED_ text, which starts with "attribute" so that it reads on from the
// quoted name. REQUIRED_TAG closes with its own full stop.
inline constexpr char ATTR_REQUIRED[] = "File: %s, Line: %d - \"%s\" %s";
inline constexpr char REQUIRED_ASCII[] = "attribute is mandatory for ASCII parameters";
inline constexpr char REQUIRED_C[] = "attribute is mandatory for C parameters";
inline constexpr char REQUIRED_CRSPACE[] = "attribute is mandatory for CRSPACE parameters";
inline constexpr char REQUIRED_TAG[] = "attribute is mandatory if \"tag\" is specified.";
inline constexpr char ADDR_ALIGNED[] = "File: %s, Line: %d - addr should be 4-bytes aligned.";
inline constexpr char EXE_NOT_FOUND[] = "File: %s, Line: %d - Executable \"%s\" not found.";
inline constexpr char EXE_TOO_SHORT[] = "File: %s, Line: %d - Executable \"%s\" too short for this addr.";
inline constexpr char EXE_BELOW_START[] = "File: %s, Line: %d - Executable \"%s\" - offset less than start address";
inline constexpr char BITOFFS_SIZE[] = "File: %s, Line: %d - invalid bitoffs/size combination.";
inline constexpr char ASCII_ALIGNED[] = "File: %s, Line: %d - ASCII parameters should be byte aligned.";
// Warns about a bound that the field cannot hold: a 3 bit parameter reaches 0x7, so a maximum of
// 0x8 is too big.
inline constexpr char MAX_TOO_BIG[] = "-W- File: %s, Line: %d - Parameter %s.%s: Max value (0x%x) is bigger than the "
                                      "possible value for a %d bit parameter.\n";
inline constexpr char SPECIAL_NOT_DUMMY[] = "File: %s, Line: %d - Type of special parameter \"%s\" must be dummy.";
inline constexpr char GEO_FOR_C[] = "File: %s, Line: %d - GEO id can't be allowed for parameters of type \"C\".";
// Adds a file and line to a reason given as text; the reason is printed as an argument, so a
// percent sign in it is not interpreted.
inline constexpr char DEFAULT_FAILED[] = "File: %s, Line: %d - %s";
inline constexpr char INIPREF_TWICE[] = "File: %s, Line: %d - inipref tag may be define only once";
inline constexpr char NOT_DEFAULTABLE[] = "File: %s, Line: %d - Tried to set default to a non existing attribute (%s)";
inline constexpr char FLAG_INVALID[] = "Invalid value (%s) for attribute \"%s\"";
inline constexpr char FLAG_MISSING[] = "Attribute \"%s\" not found in attributes map!";
inline constexpr char NUMBER_INVALID[] = "File: %s, Line: %d - Invalid value (%s) for attribute \"%s\"";
// The closing %s needs a phrase with its own article, such as the one ASCII_ROOM gives.
inline constexpr char NUMBER_BEYOND[] = "File: %s, Line: %d - Value (%s) of attribute \"%s\" does not fit %s";
inline constexpr char PARAM_NUMBER_BEYOND[] =
    "File: %s, Line: %d - Parameter %s: value (%s) of attribute \"%s\" does not fit %s";
// This is a format itself: it has to be filled in before it can end a sentence as an argument. For
// MAX_ASCII_LENGTH it reads "the longest ascii field (65536 characters)".
inline constexpr char ASCII_ROOM[] = "the longest ascii field (%u characters)";
inline constexpr char NUMBER_MISSING[] = "File: %s, Line: %d - Attribute \"%s\" not found in attributes map!";
inline constexpr char NO_SUCH_GROUP[] = "Group \"%s\" does not exist.";
inline constexpr char PREP_MISSING[] = "\"%s\" parameter must be specified.";
inline constexpr char PREP_NOT_ASCII[] = "Parameter \"%s\" should be ASCII.";
inline constexpr char PREP_NO_DOT[] = "Parameter \"%s\" has invalid format (no \".\")";
inline constexpr char PREP_MAJOR[] = "Parameter \"%s\" has invalid format (major version)";
// The version is a text and the two major numbers are ints: first the firmware's, then the highest
// supported one.
inline constexpr char PREP_TOO_NEW[] =
    "The FW was prepared with FW prepation tool v%s which has major\n       version (%d) that is greater than "
    "FWGEN's        supported FW prepation tool version (%d)\n       Probably you need to upgrade the FWGEN tool.";

// Configuration files
inline constexpr char UNSUPPORTED_SUFFIX[] = "Unsupported suffix for conf file %s. Allowed: .ini , .brd\n";
inline constexpr char CANT_OPEN_INI[] = "Can't open INI file \"%s\": %s";
inline constexpr char INI_GROUP_SYNTAX[] = "File: %s, Line: %d - Invalid syntax (group name).";
inline constexpr char INI_SYNTAX[] = "File: %s, Line: %d - Invalid syntax";
inline constexpr char INI_NAME_SYNTAX[] = "File: %s, Line: %d - Invalid syntax (parameter name).";
inline constexpr char INI_VALUE_SYNTAX[] = "File: %s, Line: %d - Invalid syntax (parameter value).";
// A refused GEO id has no number to print, so it is shown as text.
inline constexpr char INI_GROUP_GEO[] = "File: %s, Line: %d - invalid GEO id (%s) for group \"%s\"";
inline constexpr char INI_GROUP_NAME[] = "File: %s, Line: %d - \"%s\" is invalid syntax for group name.";
inline constexpr char INI_OUTSIDE_GROUP[] =
    "File: %s, Line: %d - Invalid syntax. Parameter \"%s\" defined outside a group.";
inline constexpr char INI_PARAM_GEO[] = "File: %s, Line: %d - invalid GEO id (%s) for parameter \"%s\"";
inline constexpr char INI_PARAM_NAME[] = "File: %s, Line: %d - \"%s\" is invalid syntax for parameter name.";
inline constexpr char INI_NOT_FOUND[] = "File: %s, Line: %d - parameter \"%s\" not found.";
inline constexpr char INI_NO_GEO[] =
    "File: %s, Line: %d - parameter \"%s\" has non default\nGEO adress (0x%x), althought it doesn't accept it.";
inline constexpr char INI_ASSIGN_FAILED[] = "File: %s, Line: %d - Parameter assignment (%s = %s) failed - %s";
inline constexpr char CANT_WRITE_FILE[] = "Can't write file \"%s\": %s";
// read_board_file() passes the strerror() text for the second %s, so the reason follows the
// system's wording.
inline constexpr char CANT_OPEN_BOARD[] = "Can't open board file \"%s\": %s";
// Says only that the Perl code failed, as opposed to CANT_OPEN_BOARD, which is for a file that
// could not be read.
inline constexpr char BOARD_FAILED[] = "Failed processing file %s.\n";
// The percent signs here are single, so the text must be written as it stands: as a printf format,
// %d would ask for an argument. The lines start with ;; and a blank line ends the header.
inline constexpr char CONF_HEADER[] = ";; Vantrel Technologies LTD\n;; File generated automatically by FWGEN "
                                      "v-VERSION()\n;; Date: strftime(%d-%b-%y %H:%M:%S)\n\n";
// As a printf format, %% prints one percent sign: the result declares the hash %REF and ties it to
// the class FWGEN, so that Perl code reaches parameters by using the hash. The tie must come
// before the first use of %REF.
inline constexpr char BRD_PREAMBLE[] = "my %%REF;\ntie %%REF, 'FWGEN';\n\n";

}  // namespace fwgen_params_msg
