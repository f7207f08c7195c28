#include "fwgen/params/param_db.h"

#include <cstring>

#include "fwgen/params/definitions_reader.h"
#include "fwgen/params/param_messages.h"
#include "fwgen/params/text_file.h"

ParamDb::ParamDb(const RunSettings& settings, MessageSink& out)
    : ParamStore(settings, out), definitions_(std::make_unique<DefinitionsReader>(*this, *this)) {}
// The interpreter goes first: its destruction may still run Perl code on the store.
ParamDb::~ParamDb() { perl_.reset(); }

PerlBridge& ParamDb::perl() {
    if (!perl_) perl_ = std::make_unique<PerlBridge>(*this);
    return *perl_;
}

bool ParamDb::read_definitions(const MultiFile& source, const char* perl_path) {
    return definitions_->read(source, perl_path);
}

bool ParamDb::add_psid_param(const std::string& full_name, const std::string& kind, const std::string& addr) {
    return definitions_->add_psid_param(full_name, kind, addr);
}

bool ParamDb::add_product_ver_param(const std::string& name, const std::string& kind, const std::string& addr) {
    return definitions_->add_product_ver_param(name, kind, addr);
}

bool ParamDb::read_board_file(const std::string& path) {
    std::string code;
    if (const int error = read_text_lines(path, code))
        return fail(fwgen_params_msg::CANT_OPEN_BOARD, path.c_str(), strerror(error));
    // From here on every value that Perl code assigns names this file and counts as the user's.
    perl().set_board_file(path);
    if (!perl().eval(code)) return fail(fwgen_params_msg::BOARD_FAILED, path.c_str());
    return true;
}
