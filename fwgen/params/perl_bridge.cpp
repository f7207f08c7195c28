#include "fwgen/params/perl_bridge.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

#include "common/board_serial.h"
#include "common/message_sink.h"
#include "fwgen/params/param_store.h"
#include "fwgen/params/param_messages.h"
#include "fwgen/params/run_settings.h"

// The interpreter's headers define many short macros; they come last. Every
// call names its interpreter (my_perl) instead of fetching the current one.
#define PERL_NO_GET_CONTEXT
#pragma GCC diagnostic push
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wdeprecated-volatile"
#else
#pragma GCC diagnostic ignored "-Wvolatile"
#endif
#include <EXTERN.h>
#include <perl.h>
#include <XSUB.h>
#pragma GCC diagnostic pop

namespace {

// Output of the store (warnings of Param::assign...) while Perl code runs: into
// the interpreter's buffered standard output, behind what that code printed.
void perl_sink(const char* text) {
    dTHX;
    PerlIO_puts(PerlIO_stdout(), text);
}

// The interpreter running code of ours. An error that no Perl code traps ends
// the process from inside it, past every flush of ours: what that code printed
// before is still in the interpreter's buffer then.
PerlInterpreter* running_perl = nullptr;

void flush_running_perl() {
    if (PerlInterpreter* my_perl = running_perl) PerlIO_flush(PerlIO_stdout());
}

void init_perl_once() {
    static std::once_flag once;
    std::call_once(once, [] {
        std::atexit(flush_running_perl);
        static char name[] = "FWGEN";
        static char* args[] = {name, nullptr};
        int argc = 1;
        char** argv = args;
        char** env = environ;
        PERL_SYS_INIT3(&argc, &argv, &env);
    });
}

}  // namespace

// Entering the interpreter: its context becomes current and every message goes
// through its standard output, in order with the C library's.
class PerlBridge::Running {
public:
    explicit Running(PerlBridge& bridge) : my_perl(bridge.perl_), out_(bridge.db_->out()) {
        PERL_SET_CONTEXT(my_perl);
        std::fflush(stdout);
        old_sink_ = out_.redirect(perl_sink);
        outer_ = running_perl;
        running_perl = my_perl;
        ENTER;
        SAVETMPS;
    }
    ~Running() {
        FREETMPS;
        LEAVE;
        PerlIO_flush(PerlIO_stdout());
        running_perl = outer_;
        out_.redirect(std::move(old_sink_));
    }
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

    PerlInterpreter* const my_perl;  // the name Perl's macros expect

private:
    MessageSink& out_;
    MessageSink::Target old_sink_;
    PerlInterpreter* outer_;
};

// One call of a function from Perl code: its arguments, and what it returns or
// the error it raises. Raising is left to the caller of the function body so
// that no C++ object is alive when the interpreter unwinds the C stack.
struct PerlCall {
    PerlInterpreter* my_perl;
    SV** args;
    int items;
    std::vector<SV*> results;
    bool raised = false;
    std::string error;

    std::string text(int i) const {
        STRLEN n = 0;
        const char* p = SvPV(args[i], n);
        return std::string(p, n);
    }
    uint32_t u32(int i) const { return static_cast<uint32_t>(SvUV(args[i])); }
    // The GEO id argument i for the parameter named symbol; DEFAULT_GEO when
    // not given. A number beyond 32 bits, which would saturate into
    // DEFAULT_GEO, raises instead (a negative one is its two's complement).
    bool geo(int i, const std::string& symbol, uint32_t& out) {
        out = DEFAULT_GEO;
        if (i >= items) return true;
        const NV v = SvNV(args[i]);
        if (v >= -2147483648.0 && v <= 4294967295.0) {
            out = u32(i);
            return true;
        }
        raise(format_text(fwgen_params_msg::PERL_GEO_BEYOND, symbol.c_str(), text(i).c_str()));
        return false;
    }
    int64_t i64(int i) const { return static_cast<int64_t>(SvIV(args[i])); }

    void raise(std::string text) {
        raised = true;
        error = std::move(text);
    }
    void give(const std::string& s) { results.push_back(sv_2mortal(newSVpvn(s.data(), s.size()))); }
    void give_number(int value) { results.push_back(sv_2mortal(newSViv(value))); }
    void give_unsigned(uint32_t value) { results.push_back(sv_2mortal(newSVuv(value))); }
    // A reference to a new array of the numbers.
    void give_array(const std::vector<uint32_t>& values) {
        AV* array = newAV();
        for (uint32_t v : values) av_push(array, newSVuv(v));
        results.push_back(sv_2mortal(newRV_noinc(reinterpret_cast<SV*>(array))));
    }
};

struct PerlBridge::Calls {
    using Body = void (*)(PerlBridge&, PerlCall&);

    template <Body body>
    static void xs(pTHX_ CV* const cv) {
        dXSARGS;
        SV* error = nullptr;
        int count = 0;
        {
            PerlCall call{aTHX, &ST(0), items, {}, false, {}};
            body(*static_cast<PerlBridge*>(CvXSUBANY(cv).any_ptr), call);
            if (call.raised) {
                error = sv_2mortal(newSVpvn(call.error.data(), call.error.size()));
            } else {
                count = static_cast<int>(call.results.size());
                SP -= items;
                EXTEND(SP, count);
                for (int i = 0; i < count; ++i) ST(i) = call.results[i];
            }
        }
        if (error) croak_sv(error);
        XSRETURN(count);
    }

    // The parameter named by a full name or a refname. nullptr when there is
    // none (an error when required) or when the two name different parameters.
    static Param* lookup(PerlBridge& b, PerlCall& c, const std::string& symbol, bool required) {
        Param* by_name = b.db_->find(symbol);
        Param* by_refname = b.db_->find_refname(symbol);
        if (by_name && by_refname && by_name != by_refname) {
            c.raise(format_text(fwgen_params_msg::PERL_SYMBOL_AMBIGUOUS, symbol.c_str()));
            return nullptr;
        }
        Param* p = by_name ? by_name : by_refname;
        if (!p && required) c.raise(format_text(fwgen_params_msg::PERL_NO_SYMBOL, symbol.c_str()));
        return p;
    }

    static void pcalculateGUID(PerlBridge& b, PerlCall& c) {
        if (c.items != 7) return c.raise(fwgen_params_msg::PERL_USAGE_CALCULATE_GUID);
        const uint32_t company = c.u32(0), type = c.u32(1), day = c.u32(2), mon = c.u32(3), year = c.u32(4),
                       num = c.u32(5), cc = c.u32(6);
        const uint64_t guid = board_serial_guid(company, type, BoardSerial{day, mon, year, num, cc});
        const std::string text = format_text(fwgen_params_msg::PERL_GUID_VALUE, static_cast<unsigned long long>(guid));
        if (b.debug_) {
            b.print(fwgen_params_msg::PERL_TRACE_CALCULATE_GUID, static_cast<unsigned long long>(company),
                    static_cast<long long>(type), int(day), int(mon), int(year), int(num), int(cc), text.c_str());
        }
        c.give(text);
    }

    static void pget(PerlBridge& b, PerlCall& c) {
        if (c.items != 1 && c.items != 2) return c.raise(fwgen_params_msg::PERL_USAGE_PGET);
        const std::string symbol = c.text(0);
        uint32_t geo;
        if (!c.geo(1, symbol, geo)) return;
        Param* p = lookup(b, c, symbol, true);
        if (!p) return;
        const std::string value = p->script_text(geo);
        if (b.debug_) {
            if (geo == DEFAULT_GEO) b.print(fwgen_params_msg::PERL_TRACE_PGET, symbol.c_str(), value.c_str());
            else b.print(fwgen_params_msg::PERL_TRACE_PGET_GEO, symbol.c_str(), geo, value.c_str());
        }
        c.give(value);
    }

    static void pset(PerlBridge& b, PerlCall& c) {
        if (c.items != 2 && c.items != 3) return c.raise(fwgen_params_msg::PERL_USAGE_PSET);
        const std::string symbol = c.text(0);
        const std::string value = c.text(1);
        uint32_t geo;
        if (!c.geo(2, symbol, geo)) return;
        if (b.debug_) {
            if (geo == DEFAULT_GEO) b.print(fwgen_params_msg::PERL_TRACE_PSET, symbol.c_str(), value.c_str());
            else b.print(fwgen_params_msg::PERL_TRACE_PSET_GEO, symbol.c_str(), value.c_str(), geo);
        }
        Param* p = lookup(b, c, symbol, true);
        if (!p) return;
        if (!p->assign(value, b.source_name_, -1, geo, b.board_file_)) {
            c.raise(format_text(fwgen_params_msg::PERL_ASSIGN_ERROR, b.source_name_.c_str(), -1,
                                symbol.c_str(), p->err()));
        }
    }

    static void pmessage(PerlBridge& b, PerlCall& c) {
        if (c.items != 1 && c.items != 2) return c.raise(fwgen_params_msg::PERL_USAGE_PMESSAGE);
        const std::string msg = c.text(0);
        const int64_t fatal = c.items == 2 ? c.i64(1) : 0;
        // The line end keeps Perl from adding a location.
        if (fatal) return c.raise(format_text(fwgen_params_msg::PERL_FATAL_MESSAGE, msg.c_str()));
        b.print(fwgen_params_msg::PERL_MESSAGE, msg.c_str());
        if (b.debug_) b.print(fwgen_params_msg::PERL_TRACE_PMESSAGE, msg.c_str(), int(fatal), 0);
        c.give_unsigned(0);
    }

    static void pget_geos(PerlBridge& b, PerlCall& c) {
        if (c.items != 1) return c.raise(fwgen_params_msg::PERL_USAGE_PGET_GEOS);
        const std::string symbol = c.text(0);
        Param* p = lookup(b, c, symbol, true);
        if (!p) return;
        c.give_array(p->values.geos());
        if (b.debug_) {
            b.print(fwgen_params_msg::PERL_TRACE_PGET_GEOS, symbol.c_str());
            for (uint32_t geo : p->values.geos()) b.print(fwgen_params_msg::PERL_TRACE_GEO, geo);
            b.print(fwgen_params_msg::PERL_TRACE_END);
        }
    }

    static void padd(PerlBridge&, PerlCall& c) {
        if (c.items != 2) return c.raise(fwgen_params_msg::PERL_USAGE_PADD);
        c.raise(format_text(fwgen_params_msg::PERL_PADD_UNSUPPORTED, c.text(0).c_str()));
    }

    static void pdelete(PerlBridge&, PerlCall& c) {
        if (c.items != 1) return c.raise(fwgen_params_msg::PERL_USAGE_PDELETE);
        c.raise(format_text(fwgen_params_msg::PERL_PDELETE_UNSUPPORTED, c.text(0).c_str()));
    }

    static void pexists(PerlBridge& b, PerlCall& c) {
        if (c.items != 1) return c.raise(fwgen_params_msg::PERL_USAGE_PEXISTS);
        const std::string symbol = c.text(0);
        Param* p = lookup(b, c, symbol, false);
        if (c.raised) return;
        const int found = p ? 1 : 0;
        if (b.debug_) b.print(fwgen_params_msg::PERL_TRACE_PEXISTS, symbol.c_str(), found);
        c.give_number(found);
    }

    // The entry at the iteration position, or the end of its map.
    static std::map<std::string, Param*>::const_iterator position(const PerlBridge& b) {
        const auto& map = b.walk_ == Walk::NAMES ? b.db_->names() : b.db_->refnames();
        return b.walked_ ? map.upper_bound(*b.walked_) : map.begin();
    }
    static bool at_end(const PerlBridge& b) {
        return b.walk_ == Walk::DONE ||
               position(b) == (b.walk_ == Walk::NAMES ? b.db_->names() : b.db_->refnames()).end();
    }
    // Returns (value, key) at the position and moves past it; in scalar
    // context Perl code receives the key.
    static void yield(PerlBridge& b, PerlCall& c, std::string& key, std::string& value) {
        const auto it = position(b);
        key = it->first;
        value = it->second->value_text(DEFAULT_GEO);
        b.walked_ = key;
        c.give(value);
        c.give(key);
    }

    static void pfirstkey(PerlBridge& b, PerlCall& c) {
        if (c.items != 0) return c.raise(fwgen_params_msg::PERL_USAGE_PFIRSTKEY);
        b.walk_ = Walk::NAMES;
        b.walked_.reset();
        if (at_end(b)) {
            if (b.debug_) b.print(fwgen_params_msg::PERL_TRACE_PFIRSTKEY_END);
            return;
        }
        std::string key, value;
        yield(b, c, key, value);
        if (b.debug_) b.print(fwgen_params_msg::PERL_TRACE_PFIRSTKEY, key.c_str(), value.c_str());
    }

    static void pnextkey(PerlBridge& b, PerlCall& c) {
        if (c.items != 1) return c.raise(fwgen_params_msg::PERL_USAGE_PNEXTKEY);
        const std::string last_key = c.text(0);
        if (b.walk_ == Walk::NAMES && at_end(b)) {
            b.walk_ = Walk::REFNAMES;
            b.walked_.reset();
            if (b.debug_) b.print(fwgen_params_msg::PERL_TRACE_PNEXTKEY_REFNAMES);
        }
        if (at_end(b)) {
            if (b.debug_) b.print(fwgen_params_msg::PERL_TRACE_PNEXTKEY_END);
            return;
        }
        std::string key, value;
        yield(b, c, key, value);
        if (b.debug_) b.print(fwgen_params_msg::PERL_TRACE_PNEXTKEY, last_key.c_str(), key.c_str(), value.c_str());
    }
};

PerlBridge::PerlBridge(ParamStore& db) : db_(&db), debug_(db.settings().perl_debug) {
    init_perl_once();
    PerlInterpreter* my_perl = perl_alloc();
    perl_ = my_perl;
    PERL_SET_CONTEXT(my_perl);
    perl_construct(my_perl);
    PL_exit_flags |= PERL_EXIT_DESTRUCT_END;
    char arg0[] = "FWGEN", arg1[] = "-e", arg2[] = "";
    char* args[] = {arg0, arg1, arg2, nullptr};
    // Without its start-up code parsed the interpreter runs nothing; every
    // later evaluation would fail without saying why.
    started_ = perl_parse(my_perl, nullptr, 3, args, nullptr) == 0;

    struct Entry {
        const char* name;
        XSUBADDR_t fn;
    };
    const Entry entries[] = {
        {"pcalculateGUID", Calls::xs<Calls::pcalculateGUID>},
        {"pget", Calls::xs<Calls::pget>},
        {"pset", Calls::xs<Calls::pset>},
        {"pmessage", Calls::xs<Calls::pmessage>},
        {"fget", Calls::xs<Calls::pget>},
        {"fset", Calls::xs<Calls::pset>},
        {"pget_geos", Calls::xs<Calls::pget_geos>},
        {"padd", Calls::xs<Calls::padd>},
        {"pdelete", Calls::xs<Calls::pdelete>},
        {"pexists", Calls::xs<Calls::pexists>},
        {"pfirstkey", Calls::xs<Calls::pfirstkey>},
        {"pnextkey", Calls::xs<Calls::pnextkey>},
    };
    for (const Entry& e : entries) {
        CV* cv = newXS(e.name, e.fn, "FWGEN");
        CvXSUBANY(cv).any_ptr = this;
    }
}

PerlBridge::~PerlBridge() {
    PerlInterpreter* my_perl = perl_;
    PERL_SET_CONTEXT(my_perl);
    // END blocks run now and may still print.
    std::fflush(stdout);
    perl_destruct(my_perl);
    perl_free(my_perl);
}

void PerlBridge::print(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const std::string text = vformat_text(fmt, args);
    va_end(args);
    PerlInterpreter* my_perl = perl_;
    PerlIO_write(PerlIO_stdout(), text.data(), text.size());
}

bool PerlBridge::eval(const std::string& code) {
    if (!started_) {
        print(fwgen_params_msg::PERL_ERROR, fwgen_params_msg::PERL_NOT_STARTED);
        return false;
    }
    Running running(*this);
    PerlInterpreter* my_perl = running.my_perl;
    // Without keeping an earlier error: a kept one would hide this code's
    // error from the check below.
    eval_sv(sv_2mortal(newSVpvn(code.data(), code.size())), G_DISCARD | G_EVAL | G_NOARGS);
    SV* error = ERRSV;
    if (!SvTRUE(error)) return true;
    print(fwgen_params_msg::PERL_ERROR, SvPV_nolen(error));
    return false;
}

void PerlBridge::call(const char* sub, ParamStore& db) {
    db_ = &db;
    if (!started_) return;
    Running running(*this);
    PerlInterpreter* my_perl = running.my_perl;
    if (!get_cv(sub, 0)) return;
    dSP;
    PUSHMARK(SP);
    PUTBACK;
    call_pv(sub, G_DISCARD);
}

void PerlBridge::call_pinit(ParamStore& db) { call("pinit", db); }
void PerlBridge::call_peval(ParamStore& db) { call("peval", db); }

void PerlBridge::set_board_file(const std::string& path) {
    source_name_ = path;
    board_file_ = true;
}
