// The parameters of one run of the image creator: the store, with the reader
// of the firmware's definitions and the embedded interpreter that fill and
// script it. Both live as long as the store: the image side declares built-in
// parameters through the reader's handlers after the definitions are read,
// and the front end calls the firmware's Perl code at the end.
#pragma once

#include <memory>
#include <string>

#include "fwgen/params/param_store.h"
#include "fwgen/params/perl_bridge.h"

class DefinitionsReader;
class MultiFile;
class OutputFiles;

class ParamDb : public ParamStore, public PerlHost {
public:
    ParamDb(const RunSettings& settings, MessageSink& out);
    ~ParamDb();

    // Reads the "FWParameters" definitions of the firmware source into the
    // store, applies the defaults and runs the post-definition steps. The
    // optional file replaces the Perl code of the definitions.
    bool read_definitions(const MultiFile& source, const char* perl_path);
    // Declare the built-in PSID / product_ver ascii parameters when absent.
    // Always true; a failure leaves its message in err().
    bool add_psid_param(const std::string& full_name, const std::string& kind, const std::string& addr);
    bool add_product_ver_param(const std::string& name, const std::string& kind, const std::string& addr);
    // Runs a board file (Perl assigning through the FWGEN tie class); its
    // values count as set by the user.
    bool read_board_file(const std::string& path);
    // Writes every value at DEFAULT_GEO as a ".ini" or ".brd" file; with
    // no_defaults an .ini holds only the values that differ from the defaults.
    // The file is opened through files, which puts it in place when the run
    // commits it; without it, it is put in place when the write succeeds.
    bool write_conf(const std::string& path, bool no_defaults, OutputFiles* files = nullptr);

    // The embedded interpreter, started on first use.
    PerlBridge& perl() override;

private:
    bool write_conf_file(const std::string& path, bool no_defaults, OutputFiles& files);
    std::unique_ptr<DefinitionsReader> definitions_;
    std::unique_ptr<PerlBridge> perl_;
};
