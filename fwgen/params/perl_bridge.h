// The embedded Perl interpreter that runs the firmware's Perl code and the
// board files, and the functions through which that code reads and writes the
// parameter store (pget, pset, pexists, the key iteration, pcalculateGUID...).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/last_error.h"

class ParamStore;
struct interpreter;

class PerlBridge {
public:
    // Creates the interpreter and registers the functions; they work on db.
    explicit PerlBridge(ParamStore& db);
    // Ends and frees the interpreter.
    ~PerlBridge();
    PerlBridge(const PerlBridge&) = delete;
    PerlBridge& operator=(const PerlBridge&) = delete;

    // Runs a Perl program under an error trap. False, after printing
    // "Perl ERROR - ...", when it raised an error.
    bool eval(const std::string& code);
    // Call the firmware's subroutines pinit and peval on db, without a trap of
    // our own: an error inside is the interpreter's to handle. A firmware
    // that defines no such subroutine has nothing to run.
    void call_pinit(ParamStore& db);
    void call_peval(ParamStore& db);

    // A board file is read: from now on its path is the source of every value
    // that Perl code assigns, and those values count as set by the user.
    void set_board_file(const std::string& path);
    const std::string& source_name() const { return source_name_; }
    bool board_file() const { return board_file_; }

private:
    struct Calls;  // the functions seen by Perl code
    class Running;

    // Prints through the interpreter's standard output, so that the text keeps
    // its place among what Perl code prints.
    void print(const char* fmt, ...) FWSUITE_PRINTF(2, 3);

    void call(const char* sub, ParamStore& db);

    struct interpreter* perl_ = nullptr;
    ParamStore* db_;
    std::string source_name_ = "Perl";
    bool board_file_ = false;
    // Key iteration: the map being walked and the key last yielded from it
    // (none: from the start). Kept as a key, not an iterator, so that it
    // survives changes to the store between calls.
    enum class Walk { NAMES, REFNAMES, DONE } walk_ = Walk::DONE;
    std::optional<std::string> walked_;
    bool debug_ = false;
    bool started_ = false;  // the interpreter parsed its start-up code
};

// Where the interpreter of a run is found: the run starts it on first use,
// since most runs never need one.
class PerlHost {
public:
    virtual PerlBridge& perl() = 0;

protected:
    ~PerlHost() = default;
};
