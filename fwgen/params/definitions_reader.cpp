/*
 * Reads the XML parameter definitions of a source through expat and fills the store with groups,
 * enums and parameters. A start handler checks the attributes and creates an object, which stays
 * open in group_, param_ or enum_ until its end handler enters it in the store. Text between tags
 * gathers in text_ and becomes a description, the file header or Perl code, depending on the tag
 * that takes it. The first failure sets failed_, which silences the later callbacks and ends the
 * read. Built-in parameters are declared through the same handlers, so they pass the same checks.
 */
#include "fwgen/params/definitions_reader.h"

#include <expat.h>

#include <cstdarg>
#include <cstring>
#include <memory>

#include "common/numbers.h"
#include "fwgen/source/multi_file.h"
#include "fwgen/params/enum_type.h"
#include "common/message_sink.h"
#include "fwgen/params/param.h"
#include "fwgen/params/param_store.h"
#include "fwgen/params/param_group.h"
#include "fwgen/params/param_messages.h"
#include "fwgen/params/perl_bridge.h"
#include "fwgen/params/run_settings.h"
#include "fwgen/params/text_file.h"

namespace {

constexpr char DEFINITIONS_SECTION[] = "FWParameters";
constexpr char PREP_VERSION_PARAM[] = "Auto.prepVerion";
constexpr char SUPPORTED_PREP_NAME[] = "Supported prep version";
constexpr char SUPPORTED_PREP_VERSION[] = "1.0.0";
// Begins with the newline, so each use of it both ends the line before and opens a comment line.
constexpr char COMMENT_PREFIX[] = "\n;;;;; ";

// Layout markup that may stand anywhere in the document and means nothing here.
bool ignored_element(const std::string& element) {
    static const char* const names[] = {"FWParameters", "br",    "center", "clospan", "colspan", "custColor",
                                        "frame",        "hr",    "label",  "sp",      "style",   "TEMTParameters"};
    for (const char* n : names)
        if (element == n) return true;
    return false;
}

// The attributes an element's handler cannot run without, in the order they are looked for.
const std::vector<const char*>* mandatory_attributes(const std::string& element) {
    // element_start checks these before it calls a handler, so the handlers may index attr_map_ by
    // these names without testing for them.
    static const std::vector<const char*> source = {"file", "line"}, enum_ = {"name"}, group = {"name"},
                                          param = {"name", "def", "type"};
    if (element == "source") return &source;
    if (element == "enum") return &enum_;
    if (element == "group") return &group;
    if (element == "param") return &param;
    return nullptr;
}

// Serves two purposes: the values fill in what a param element leaves out, and the names are the
// full list of what set_default_prop may change. An attribute added here thereby becomes optional
// for every param.
std::map<std::string, std::string> initial_defaults() {
    return {{"repr", "uns"}, {"hidden", "0"},    {"ro", "0"},   {"tag", "0"},
            {"allow_geo", "0"}, {"offset", "0"}, {"boot2", "0"}};
}

// Expat is a C library and hands back the pointer given to XML_SetUserData, so these three
// functions turn it into the reader again and forward the call.
void XMLCALL on_start(void* reader, const XML_Char* element, const XML_Char** attributes) {
    static_cast<DefinitionsReader*>(reader)->element_start(element, attributes);
}
void XMLCALL on_end(void* reader, const XML_Char* element) {
    static_cast<DefinitionsReader*>(reader)->element_end(element);
}
void XMLCALL on_data(void* reader, const XML_Char* data, int length) {
    static_cast<DefinitionsReader*>(reader)->character_data(data, length);
}

struct ParserFree {
    void operator()(XML_ParserStruct* parser) const { XML_ParserFree(parser); }
};

// The major number of a version text "major.minor...".
bool major_version(ParamStore& db, const char* name, const std::string& version, int32_t& major) {
    // The dot is required: "1.0.0" gives 1, while a bare "1" is refused.
    const size_t dot = version.find('.');
    if (dot == std::string::npos) return db.fail(fwgen_params_msg::PREP_NO_DOT, name);
    if (!parse_i32(version.substr(0, dot).c_str(), major)) return db.fail(fwgen_params_msg::PREP_MAJOR, name);
    return true;
}

}  // namespace

// Turns free text into comment lines for a configuration file. Carriage returns, blanks at line
// ends and one leading newline go first, then the tail is trimmed. "\nA  \nB\n" gives "\n;;;;;
// A\n;;;;; B\n", and text with nothing left gives an empty string, not an empty comment.
std::string format_comment(const std::string& input, bool strip_all) {
    if (input.empty()) return "";
    std::string text;
    for (char c : input) {
        if (c == '\r') continue;
        if (c == '\n')
            while (!text.empty() && text.back() == ' ') text.pop_back();
        text += c;
    }
    if (!text.empty() && text.front() == '\n') text.erase(0, 1);

    // With all false at most one newline is taken.
    auto strip_newlines = [&](bool all) {
        while (!text.empty() && text.back() == '\n') {
            text.pop_back();
            if (!all) break;
        }
    };
    auto strip_blanks = [&] {
        while (!text.empty() && text.back() == ' ') text.pop_back();
    };
    if (strip_all) {
        // Repeats until a pass changes nothing, so any mixture of blanks and newlines at the end
        // is removed.
        for (std::string before; before != text;) {
            before = text;
            strip_newlines(true);
            strip_blanks();
            strip_newlines(true);
        }
    } else {
        // Takes two newlines at most, so further blank lines at the end survive as empty comment
        // lines: "A\n\n\n" is cut to "A\n" and gives "\n;;;;; A\n;;;;; \n".
        strip_newlines(false);
        strip_blanks();
        strip_newlines(false);
    }
    if (text.empty()) return "";

    std::string out = COMMENT_PREFIX;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\n') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == ';') {
            // A line that is a comment already; a lone ";;" closing the text goes.
            out += '\n';
            // In "A\n;;" the newline is at 1 and the size is 4, so exactly two characters follow
            // it and both are semicolons: the loop stops before copying them.
            if (text.size() - i - 1 == 2 && text[i + 2] == ';') break;
        } else {
            out += COMMENT_PREFIX;
        }
    }
    return out + "\n";
}

DefinitionsReader::DefinitionsReader(ParamStore& db, PerlHost& perl)
    : db_(db), perl_(perl), debug_(db.settings().parser_debug), defaults_(initial_defaults()) {}

// Records the formatted message in the store and marks the read as failed. It returns false so
// that a handler can leave with "return fail(...)". Calling db_.fail directly leaves failed_
// alone, which is enough only where read itself returns at once.
bool DefinitionsReader::fail(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    db_.fail_text(vformat_text(fmt, args));
    va_end(args);
    failed_ = true;
    return false;
}

// Loads the replacement Perl code, if a path is given, before the parse, because perl_end looks
// for it as soon as a PERL element closes. The result is true only after the whole section was
// parsed, the prep version was accepted and the expressions ran.
bool DefinitionsReader::read(const MultiFile& source, const char* perl_path) {
    if (perl_path) {
        if (const int error = read_text_lines(perl_path, db_.perl_replacement))
            return db_.fail(fwgen_params_msg::CANT_OPEN_FILE, perl_path, strerror(error));
    }
    // param_kind finds the exe sections through this pointer while the parse runs.
    source_ = &source;
    file_ = source.path();
    const SourceSection* section = source.find(DEFINITIONS_SECTION);
    if (!section) return db_.fail(fwgen_params_msg::NO_SECTION, DEFINITIONS_SECTION, file_.c_str());
    if (section->binary) return db_.fail(fwgen_params_msg::SECTION_NOT_ASCII, DEFINITIONS_SECTION, file_.c_str());

    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    XML_SetUserData(parser.get(), this);
    XML_SetElementHandler(parser.get(), on_start, on_end);
    XML_SetCharacterDataHandler(parser.get(), on_data);
    // Clears what an earlier run may have left, since an open group or a set failed_ would make
    // the handlers refuse or skip the first elements.
    db_.clear_error();
    failed_ = false;
    group_ = nullptr;
    param_ = nullptr;
    enum_ = nullptr;
    text_.clear();

    // One parse call per line, so that every message can name the line fed.
    line_ = section->first_line;
    for (const std::string& line : section->lines) {
        if (XML_Parse(parser.get(), line.data(), static_cast<int>(line.size()), XML_FALSE) == XML_STATUS_ERROR)
            return db_.fail(fwgen_params_msg::XML_ERROR, file_.c_str(), line_,
                            XML_ErrorString(XML_GetErrorCode(parser.get())));
        // The callbacks return nothing to expat, so a failure inside one is noticed here, after
        // the line that caused it.
        if (failed_) return false;
        ++line_;
    }
    // The empty final call tells expat that the document is complete; an element that was never
    // closed is reported here and not by the loop.
    if (XML_Parse(parser.get(), "", 0, XML_TRUE) == XML_STATUS_ERROR)
        return db_.fail(fwgen_params_msg::XML_ERROR_EOF, file_.c_str(), line_,
                        XML_ErrorString(XML_GetErrorCode(parser.get())));
    if (failed_) return false;
    parser.reset();

    // Post-definition steps.
    Param* prep = db_.find(PREP_VERSION_PARAM);
    if (!prep) return db_.fail(fwgen_params_msg::PREP_MISSING, PREP_VERSION_PARAM);
    if (prep->repr != ParamRepr::ASCII) return db_.fail(fwgen_params_msg::PREP_NOT_ASCII, PREP_VERSION_PARAM);
    // The version is read from the parameter's value, so this works only after the definitions are
    // in the store, and it comes before the expressions so that definitions which are too new do
    // not run them.
    const std::string prep_text = prep->value_text(DEFAULT_GEO);
    int32_t major = 0, supported = 0;
    if (!major_version(db_, PREP_VERSION_PARAM, prep_text, major)) return false;
    if (!major_version(db_, SUPPORTED_PREP_NAME, SUPPORTED_PREP_VERSION, supported)) return false;
    // Only the major numbers count: with 1 supported, "1.7" is accepted and "2.0" is refused.
    if (major > supported) return db_.fail(fwgen_params_msg::PREP_TOO_NEW, prep_text.c_str(), major, supported);
    if (!db_.run_expressions()) return false;
    perl_.perl().call_pinit(db_);
    db_.clear_sources();
    return true;
}

// Handles the start of an element, both from expat and from the built-in declarations. The
// attributes are copied, so the caller's pointers are needed only during the call, and the copies
// last until the next element starts.
void DefinitionsReader::element_start(const char* element, const char** attributes) {
    if (failed_) return;
    element_ = element;
    attributes_.clear();
    attr_map_.clear();
    // Expat passes names and values in turn, ended by a null name. attributes_ keeps the order of
    // the document for enum and set_default_prop, while attr_map_ serves lookups by name.
    for (const char** a = attributes; a && a[0]; a += 2) {
        attributes_.emplace_back(a[0], a[1]);
        attr_map_[a[0]] = a[1];
    }
    if (const auto* mandatory = mandatory_attributes(element_))
        for (const char* name : *mandatory)
            if (!attr(name))
                return void(fail(fwgen_params_msg::ATTR_MANDATORY, file_.c_str(), line_, element_.c_str(), name));

    if (element_ == "group") group_start();
    else if (element_ == "param") param_start();
    else if (element_ == "enum") enum_start();
    else if (element_ == "source") source_start();
    else if (element_ == "inipref") inipref_start();
    else if (element_ == "PERL") perl_start();
    else if (element_ == "set_default_prop") set_default_start();
    else if (!ignored_element(element_))
        db_.out().print(fwgen_params_msg::UNHANDLED_START, file_.c_str(), line_, element);
}

// Closes the matching object. After a failure it only forgets the open pointers, so that an
// unfinished object is not entered; expat may still deliver several such calls from the same line.
void DefinitionsReader::element_end(const char* element) {
    if (failed_) {
        // Half-built objects are in no map; the store still owns them.
        enum_ = nullptr;
        group_ = nullptr;
        param_ = nullptr;
        return;
    }
    const std::string name = element;
    if (name == "group") group_end();
    else if (name == "param") param_end();
    else if (name == "enum") enum_end();
    else if (name == "inipref") inipref_end();
    else if (name == "PERL") perl_end();
    else if (name == "set_default_prop") trace_end("set_default_prop");
    else if (name != "source" && !ignored_element(name))
        db_.out().print(fwgen_params_msg::UNHANDLED_END, file_.c_str(), line_, element);
}

// Expat may split one run of text over several calls, so the pieces are appended. Ignored elements
// such as "br" do not clear text_, so a description continues across them.
void DefinitionsReader::character_data(const char* data, int length) {
    if (!failed_) text_.append(data, static_cast<size_t>(length));
}

// Called before param_start merges the defaults, so the trace shows only the attributes written in
// the element.
void DefinitionsReader::trace_start(const char* what) const {
    if (!debug_) return;
    std::string line = std::string("Start ") + what + " - ";
    for (const auto& [name, value] : attr_map_) line += name + "=\"" + value + "\" ";
    db_.out().print("%s\n", line.c_str());
}

void DefinitionsReader::trace_end(const char* what) const {
    if (debug_) db_.out().print("End %s\n", what);
}

bool DefinitionsReader::source_start() {
    int32_t line = 0;
    if (!i32_attr("line", line)) return false;
    file_ = attr_map_["file"];
    // The line fed next is that line of that file.
    line_ = line - 1;
    return true;
}

bool DefinitionsReader::group_start() {
    trace_start("group");
    const std::string& name = attr_map_["name"];
    if (group_) return fail(fwgen_params_msg::GROUP_NESTED, file_.c_str(), line_);
    if (const ParamGroup* earlier = db_.find_group(name))
        return fail(fwgen_params_msg::GROUP_DEFINED, file_.c_str(), line_, name.c_str(), earlier->file.c_str(),
                    earlier->line);
    // The text from here to the first param element is the group's description. The flag tells
    // param_start that it still has to collect it.
    text_.clear();
    group_description_pending_ = true;
    group_ = db_.create_group(name, file_, line_);
    return true;
}

void DefinitionsReader::group_end() {
    trace_end("group");
    if (!group_) return;
    // The group is entered only now. While it is open, group_ is what catches a second group and
    // what parameters are added to.
    db_.enter_group(*group_);
    group_ = nullptr;
}

bool DefinitionsReader::enum_start() {
    trace_start("enum");
    const std::string& name = attr_map_["name"];
    if (const EnumType* earlier = db_.find_enum(name))
        return fail(fwgen_params_msg::ENUM_DEFINED, file_.c_str(), line_, name.c_str(), earlier->file.c_str(),
                    earlier->line);
    if (enum_) return fail(fwgen_params_msg::ENUM_NESTED, file_.c_str(), line_);
    enum_ = db_.create_enum(name, file_, line_);
    // Each attribute other than the name is a member of the enum: slow="0" fast="1" adds slow as 0
    // and fast as 1, in the order written.
    for (const auto& [key, value] : attributes_) {
        if (key == "name") continue;
        uint32_t v = 0;
        if (!parse_u32(value.c_str(), v))
            return fail(fwgen_params_msg::ENUM_VALUE, file_.c_str(), line_, value.c_str(), key.c_str());
        enum_->add(key, v);
    }
    return true;
}

void DefinitionsReader::enum_end() {
    trace_end("enum");
    if (!enum_) return;
    db_.enter_enum(*enum_);
    enum_ = nullptr;
}

// Builds one parameter from its attributes. The order matters: names are settled first, then
// defaults fill the gaps, then representation, kind and tag are checked, and the default value is
// assigned last, when the fields above it are set.
bool DefinitionsReader::param_start() {
    trace_start("param");
    const char* f = file_.c_str();
    if (!group_) return fail(fwgen_params_msg::PARAM_OUTSIDE, f, line_);
    if (param_) return fail(fwgen_params_msg::PARAM_NESTED, f, line_);

    std::string name = attr_map_["name"];
    const std::string refname = attr("refname") ? attr_map_["refname"] : "";
    if (debug_ && !refname.empty()) db_.out().print(fwgen_params_msg::TRACE_REFNAME, name.c_str(), refname.c_str());
    if (group_->find(name)) {
        // A name used again in the group is kept under a new one, not refused. The count belongs
        // to the original name, so a second "x" becomes "x.AutoRename.1" and a third
        // "x.AutoRename.2".
        const std::string renamed = name + ".AutoRename." + std::to_string(++group_->redeclared[name]);
        if (debug_) db_.out().print(fwgen_params_msg::TRACE_RENAMED, name.c_str(), renamed.c_str());
        name = renamed;
    }
    if (!refname.empty()) {
        // A reference name must differ from the other reference names and also from the parameter
        // names, because either kind may be printed as the name in an .ini file.
        if (const Param* owner = db_.find_refname(refname))
            return fail(fwgen_params_msg::SAME_REFNAME, f, line_, name.c_str(), owner->file.c_str(), owner->line);
        if (const Param* same = db_.find(refname))
            return fail(fwgen_params_msg::REFNAME_IS_NAME, f, line_, name.c_str(), same->file.c_str(), same->line);
    }
    // An .ini line is written as "name = value" among ";" comment lines, so these characters in a
    // name would blur where the name ends or split the line.
    if (name.find_first_of("\t\n\r=#;") != std::string::npos)
        return fail(fwgen_params_msg::UNALLOWED_SYMBOLS, f, line_, name.c_str());
    // emplace leaves an existing key alone, so a written attribute wins over its default. The flag
    // and number reads below rely on these entries being present.
    for (const auto& [key, value] : defaults_) attr_map_.emplace(key, value);
    // Must run before text_ is cleared: at the first parameter of a group the gathered text is the
    // group's description, and from the clear on it belongs to this parameter.
    if (group_description_pending_) {
        group_->description = format_comment(text_, true);
        group_description_pending_ = false;
    }
    text_.clear();

    // From here param_ is set, so a message from beyond() can name the parameter.
    Param& p = *(param_ = db_.create_param(*group_, name, file_, line_));
    const std::string& type = attr_map_["type"];
    if (!parse_kind(type, p.kind)) return fail(fwgen_params_msg::TYPE_INVALID, f, line_, type.c_str());
    p.refname = refname;
    const std::string& repr_text = attr_map_["repr"];
    // "enum:speed" splits into "enum" and "speed". Without a colon the whole text is the
    // representation and the enum name is empty.
    const size_t colon = repr_text.find(':');
    const std::string repr_name = repr_text.substr(0, colon);
    const std::string enum_name = colon == std::string::npos ? "" : repr_text.substr(colon + 1);
    if (!parse_repr(repr_name, p.repr)) return fail(fwgen_params_msg::TYPE_INVALID, f, line_, repr_name.c_str());
    if (!flag_attr("hidden", p.hidden) || !flag_attr("ro", p.ro)) return false;

    // Each "!" turns a pointer into a bool, so this is true when exactly one of the two is given.
    if (!attr("min") != !attr("max")) return fail(fwgen_params_msg::MIN_MAX_TOGETHER, f, line_);
    if (attr("expr")) p.expr = attr_map_["expr"];
    p.has_range = attr("min") != nullptr;
    const bool numeric = p.repr == ParamRepr::UNS || p.repr == ParamRepr::INT || is_64bit(p.repr);
    if (p.has_range && !numeric) return fail(fwgen_params_msg::MIN_MAX_TYPE, f, line_);
    // param_repr goes first because param_kind compares the max32 it sets with the size of the
    // field.
    if (!param_repr(p, enum_name) || !param_kind(p)) return false;

    if (!i32_attr("tag", p.tag)) return false;
    // A tag other than 0 also needs an offs attribute and is allowed only on a dummy parameter.
    if (p.tag != 0) {
        if (!require_attr("offs", fwgen_params_msg::REQUIRED_TAG) || !u32_attr("offs", p.offs)) return false;
        if (p.kind != ParamKind::DUMMY) return fail(fwgen_params_msg::SPECIAL_NOT_DUMMY, f, line_, name.c_str());
    }
    if (!flag_attr("allow_geo", p.allow_geo)) return false;
    if (p.allow_geo && p.kind == ParamKind::C) return fail(fwgen_params_msg::GEO_FOR_C, f, line_);

    const std::string& def = attr_map_["def"];
    if (def != "NONE") {
        if (!p.assign_default(def, DEFAULT_GEO)) return fail(fwgen_params_msg::DEFAULT_FAILED, f, line_, p.err());
        // Read back from the parameter and not copied from def, so that write_ini compares two
        // texts formatted the same way. With "NONE" neither the value nor default_text is assigned
        // here.
        p.default_text = p.value_text(DEFAULT_GEO);
    }
    return true;
}

// Reads the attributes that depend on the representation: the range for numbers, the type for an
// enum, the length for text. It returns false only after a failure has been recorded.
bool DefinitionsReader::param_repr(Param& p, const std::string& enum_name) {
    switch (p.repr) {
    case ParamRepr::UNS:
        return !p.has_range || (u32_attr("min", p.min32) && u32_attr("max", p.max32));
    case ParamRepr::INT: {
        int32_t lo = 0, hi = 0;
        if (p.has_range && !(i32_attr("min", lo) && i32_attr("max", hi))) return false;
        // Signed bounds share the unsigned fields as bit patterns: a min of -1 is stored as
        // 0xFFFFFFFF, so code that compares with them must cast back first.
        p.min32 = static_cast<uint32_t>(lo);
        p.max32 = static_cast<uint32_t>(hi);
        return true;
    }
    case ParamRepr::UNS64:
        return !p.has_range || (u64_attr("min", p.min64) && u64_attr("max", p.max64));
    case ParamRepr::INT64: {
        int64_t lo = 0, hi = 0;
        if (p.has_range && !(i64_attr("min", lo) && i64_attr("max", hi))) return false;
        p.min64 = static_cast<uint64_t>(lo);
        p.max64 = static_cast<uint64_t>(hi);
        return true;
    }
    case ParamRepr::ENUM:
        // The enum has to be closed earlier in the document, since enum_end is what enters it in
        // the store.
        p.enum_type = db_.find_enum(enum_name);
        if (!p.enum_type) return fail(fwgen_params_msg::ENUM_NOT_FOUND, file_.c_str(), line_, enum_name.c_str());
        return true;
    case ParamRepr::ASCII:
        if (!require_attr("length", fwgen_params_msg::REQUIRED_ASCII) || !u32_attr("length", p.length)) return false;
        // Every place of a value is sized by its length, so a length no field
        // can hold is refused before any of them is.
        if (p.length > MAX_ASCII_LENGTH)
            return beyond("length", format_text(fwgen_params_msg::ASCII_ROOM, MAX_ASCII_LENGTH));
        return true;
    case ParamRepr::BOOL:
        return true;
    }
    return true;
}

bool DefinitionsReader::param_location(Param& p) {
    uint32_t addr = 0, offset = 0;
    if (!u32_attr("addr", addr) || !u32_attr("offset", offset)) return false;
    // Alignment is tested on the sum and not on each part: addr 2 with offset 2 gives 4 and
    // passes. The offset attribute is normally filled from the defaults.
    p.addr = addr + offset;
    if (p.addr % 4 != 0) return fail(fwgen_params_msg::ADDR_ALIGNED, file_.c_str(), line_);
    return true;
}

// Reads and checks where the parameter lives. C parameters need an address inside a named section,
// CRSPACE ones a bit field at an address, and dummy ones need no location.
bool DefinitionsReader::param_kind(Param& p) {
    const char* f = file_.c_str();
    switch (p.kind) {
    case ParamKind::C: {
        if (!require_attr("exe", fwgen_params_msg::REQUIRED_C) || !require_attr("addr", fwgen_params_msg::REQUIRED_C))
            return false;
        if (!param_location(p)) return false;
        const std::string& exe = attr_map_["exe"];
        const SourceSection* section = source_ ? source_->find(exe) : nullptr;
        if (!section) return fail(fwgen_params_msg::EXE_NOT_FOUND, f, line_, exe.c_str());
        p.exe = section;
        // The range is half open and computed in 64 bits so that the end cannot wrap. With beg
        // 0x1000 and 0x100 bytes of data, 0x10FC is accepted and 0x1100 is refused.
        const uint64_t begin = section->beg, end = begin + section->data.size();
        if (p.addr >= end) return fail(fwgen_params_msg::EXE_TOO_SHORT, f, line_, exe.c_str());
        if (p.addr < begin) return fail(fwgen_params_msg::EXE_BELOW_START, f, line_, exe.c_str());
        return true;
    }
    case ParamKind::CRSPACE: {
        for (const char* a : {"addr", "bitoffs", "size", "boot2"})
            if (!require_attr(a, fwgen_params_msg::REQUIRED_CRSPACE)) return false;
        if (!param_location(p)) return false;
        if (!u32_attr("bitoffs", p.bitoffs) || !u32_attr("size", p.size) || !flag_attr("boot2", p.boot2))
            return false;
        // A field that is not text must fit in one 32-bit word: bitoffs 24 with size 8 ends at 32
        // and passes, 25 with 8 is refused. Text may run on past the word but has to start on a
        // byte.
        if (p.repr != ParamRepr::ASCII) {
            // Summed wide, so that a huge bitoffs cannot wrap into range.
            if (uint64_t(p.bitoffs) + p.size > 32) return fail(fwgen_params_msg::BITOFFS_SIZE, f, line_);
        } else if (p.bitoffs % 8 != 0) {
            return fail(fwgen_params_msg::ASCII_ALIGNED, f, line_);
        }
        // A size of 4 holds up to 15, so a max of 16 is reported, as a warning only. The test for
        // less than 32 comes first because shifting a 32-bit value by 32 is undefined.
        if (p.has_range && p.size < 32 && p.max32 > (1u << p.size) - 1 && db_.settings().warnings)
            db_.out().print(fwgen_params_msg::MAX_TOO_BIG, f, line_, group_->name.c_str(), p.name.c_str(), p.max32,
                            static_cast<int>(p.size));
        return true;
    }
    case ParamKind::DUMMY:
        return true;
    }
    return true;
}

void DefinitionsReader::param_end() {
    trace_end("param");
    if (!param_) return;
    db_.enter_param(*param_);
    // text_ holds only what followed the start tag, because param_start cleared it.
    param_->description = format_comment(text_, false);
    param_ = nullptr;
}

bool DefinitionsReader::inipref_start() {
    trace_start("inipref");
    // A header that is not empty means an earlier inipref element has already set it.
    if (!db_.conf_header.empty()) return fail(fwgen_params_msg::INIPREF_TWICE, file_.c_str(), line_);
    text_.clear();
    return true;
}

void DefinitionsReader::inipref_end() {
    trace_end("inipref");
    db_.conf_header = format_comment(text_, false);
    // format_comment begins its result with a newline; without this the header would open with an
    // empty line.
    if (!db_.conf_header.empty() && db_.conf_header.front() == '\n') db_.conf_header.erase(0, 1);
}

void DefinitionsReader::perl_start() {
    trace_start("Perl");
    text_.clear();
}

void DefinitionsReader::perl_end() {
    trace_end("Perl");
    // A replacement loaded by read wins over the text of the element. The code runs at the end
    // tag, in the middle of the parse, so it can count only on definitions that stand before it.
    db_.perl_code = db_.perl_replacement.empty() ? text_ : db_.perl_replacement;
    // A failing evaluation has printed its error; the definitions go on.
    if (!db_.perl_code.empty()) perl_.perl().eval(db_.perl_code);
}

// Changes the defaults for the parameters that follow. Earlier ones have already taken their
// values and stay as they are.
bool DefinitionsReader::set_default_start() {
    trace_start("set_default_prop");
    for (const auto& [name, value] : attributes_) {
        const auto it = defaults_.find(name);
        if (it == defaults_.end()) return fail(fwgen_params_msg::NOT_DEFAULTABLE, file_.c_str(), line_, name.c_str());
        it->second = value;
    }
    return true;
}

// Returns null for an absent attribute, which keeps it apart from one given as an empty text. The
// pointer leads into attr_map_ and is good only until the next element starts.
const std::string* DefinitionsReader::attr(const char* name) const {
    const auto it = attr_map_.find(name);
    return it == attr_map_.end() ? nullptr : &it->second;
}

bool DefinitionsReader::require_attr(const char* name, const char* why) {
    return attr(name) || fail(fwgen_params_msg::ATTR_REQUIRED, file_.c_str(), line_, name, why);
}

// Accepts a number that is 0 or 1 and fails on anything else, a missing attribute included; out is
// written only on success.
bool DefinitionsReader::flag_attr(const char* name, bool& out) {
    const std::string* text = attr(name);
    if (!text) return fail(fwgen_params_msg::FLAG_MISSING, name);
    uint32_t v = 0;
    if (!parse_u32(text->c_str(), v) || v > 1) return fail(fwgen_params_msg::FLAG_INVALID, text->c_str(), name);
    out = v == 1;
    return true;
}

// T ties the parser to the field it fills and also gives the width named in the message: a
// uint32_t that overflows is reported with "32 bits".
template <typename T>
bool DefinitionsReader::number_attr(const char* name, NumStatus (*parse)(const char*, T&), T& out) {
    const std::string* text = attr(name);
    if (!text) return fail(fwgen_params_msg::NUMBER_MISSING, file_.c_str(), line_, name);
    switch (parse(text->c_str(), out)) {
    case NumStatus::OK: return true;
    case NumStatus::INVALID: break;
    case NumStatus::OUT_OF_RANGE: return beyond(name, format_text("%d bits", int(sizeof(T) * 8)));
    }
    return fail(fwgen_params_msg::NUMBER_INVALID, file_.c_str(), line_, text->c_str(), name);
}

// Reports a value too large for its place, where field describes the room there is. The parameter
// is named when one is open; otherwise only file and line are given.
bool DefinitionsReader::beyond(const char* name, const std::string& field) {
    const std::string* text = attr(name);
    const char* value = text ? text->c_str() : "";
    if (param_)
        return fail(fwgen_params_msg::PARAM_NUMBER_BEYOND, file_.c_str(), line_, param_->full_name().c_str(), value,
                    name, field.c_str());
    return fail(fwgen_params_msg::NUMBER_BEYOND, file_.c_str(), line_, value, name, field.c_str());
}

bool DefinitionsReader::u32_attr(const char* name, uint32_t& out) { return number_attr(name, parse_auto_u32, out); }
bool DefinitionsReader::i32_attr(const char* name, int32_t& out) { return number_attr(name, parse_auto_i32, out); }
bool DefinitionsReader::u64_attr(const char* name, uint64_t& out) { return number_attr(name, parse_auto_u64, out); }
bool DefinitionsReader::i64_attr(const char* name, int64_t& out) { return number_attr(name, parse_auto_i64, out); }

// Lays the attributes out as expat would, names and values in turn with a null at the end, and
// runs them through the normal handlers. The pointers lead into the argument, which outlives the
// call. On failure the parameter is left open and the caller has to drop it.
bool DefinitionsReader::declare_builtin(const Attributes& attributes) {
    std::vector<const char*> list;
    for (const auto& [name, value] : attributes) {
        list.push_back(name.c_str());
        list.push_back(value.c_str());
    }
    list.push_back(nullptr);
    element_start("param", list.data());
    if (failed_) return false;
    element_end("param");
    return true;
}

namespace {
// hidden and ro are spelled out so that set_default_prop cannot change them for a built-in;
// attributes not listed here still come from the defaults.
DefinitionsReader::Attributes builtin_attributes(const std::string& name, const std::string& refname,
                                                 const std::string& kind, const std::string& addr) {
    return {{"name", name}, {"refname", refname}, {"def", ""},     {"hidden", "0"},
            {"ro", "0"},    {"type", kind},       {"repr", "ASCII"}, {"addr", addr}, {"length", "16"}};
}
}  // namespace

// Declares a group and one parameter in it, unless the parameter exists. It returns true on every
// path, so a failure shows only as the error recorded in the store.
bool DefinitionsReader::add_psid_param(const std::string& full_name, const std::string& kind,
                                       const std::string& addr) {
    if (db_.find(full_name)) return true;
    // Splits at the first dot: "A.B.C" gives group "A" and name "B.C".
    const size_t dot = full_name.find('.');
    const std::string group = full_name.substr(0, dot);
    const std::string name = dot == std::string::npos ? "" : full_name.substr(dot + 1);
    // A failure left from before would make element_start return at once.
    failed_ = false;
    const char* group_attributes[] = {"name", group.c_str(), nullptr};
    element_start("group", group_attributes);
    if (!failed_ && declare_builtin(builtin_attributes(name, "PSID", kind, addr))) element_end("group");
    // After a failure nothing half-built stays open for later declarations.
    failed_ = false;
    group_ = nullptr;
    param_ = nullptr;
    return true;
}

// Adds the parameter to the existing FW group, which is not declared again. As in add_psid_param,
// the result is true even when the declaration failed.
bool DefinitionsReader::add_product_ver_param(const std::string& name, const std::string& kind,
                                              const std::string& addr) {
    if (db_.find(name)) return true;
    ParamGroup* fw = db_.find_group("FW");
    if (!fw) {
        db_.fail(fwgen_params_msg::NO_SUCH_GROUP, "FW");
        return true;
    }
    // param_start adds to whatever group_ points at, so the FW group is put there for this one
    // call and the group open before is put back afterwards.
    ParamGroup* open_group = group_;
    group_ = fw;
    failed_ = false;
    declare_builtin(builtin_attributes("product_ver", "product_ver", kind, addr));
    failed_ = false;
    param_ = nullptr;
    group_ = open_group;
    return true;
}
