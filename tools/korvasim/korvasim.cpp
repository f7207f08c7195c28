/*
 * Turns the command line into a running server: the arguments are parsed into a setup, the devices
 * named there are completed, and a KorvaServer listens and serves them until a signal stops it.
 * Parsing reports problems through LastError and prints nothing; korvasim_main prints them and
 * returns 1. The signal handler reaches the server through a file-level pointer, set only while
 * there is a listening server to stop.
 */
#include "tools/korvasim/korvasim.h"

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "common/last_error.h"
#include "common/numbers.h"
#include "tools/korvasim/korvasim_messages.h"

namespace {

KorvaServer* running = nullptr;

// Handles SIGINT as well as SIGTERM. A handler is given only the signal number, so it finds the
// server through the pointer.
void on_sigterm(int) {
    if (running) running->stop();
}

bool number(const std::string& option, const std::string& text, uint32_t& out, LastError& err) {
    if (!parse_dec_u32(text.c_str(), out)) return err.fail(korvasim_msg::ERR_BAD_NUMBER, option.c_str(), text.c_str());
    return true;
}

// The options that take a value: an unknown name is told as such, not as one
// whose value is missing.
const char* const VALUE_OPTIONS[] = {"--devices",     "--listen",      "--port",        "--multi-max", "--ifc-version",
                                     "--fail-device", "--unreachable", "--timeout",     "--queue",     "--drop-after"};

// The table and the chain of branches in parse_korvasim_args must name the same options: a branch
// missing from the table is never reached, and a table entry without a branch has its value
// swallowed silently.
bool takes_value(const std::string& option) {
    for (const char* name : VALUE_OPTIONS)
        if (option == name) return true;
    return false;
}

// What the server serves, so that a user knows which GUIDs to give the remote burner.
void print_served(const std::vector<ServedDevice>& devices) {
    // Six is the length of the heading DEVICE, so the column fits it even when all names are
    // shorter.
    int width = 6;
    for (const ServedDevice& d : devices) width = std::max(width, int(d.name.size()));
    printf(korvasim_msg::SERVED_HEADER, width, "DEVICE");
    for (const ServedDevice& d : devices) {
        std::string ports;
        for (uint64_t guid : d.port_guids) ports += format_text(" 0x%016llx", (unsigned long long)guid);
        printf(korvasim_msg::SERVED_ROW, width, d.name.c_str(), d.dev_id, d.is_switch ? "switch" : "adapter",
               (unsigned long long)d.node_guid, (unsigned long long)d.sys_guid, ports.c_str());
    }
}

}  // namespace

// Arguments are taken in order and out is filled as they come, so after a failure it may be partly
// filled. Help and version return at once, which leaves later arguments unchecked and lets them
// work with no device given.
bool parse_korvasim_args(const std::vector<std::string>& args, KorvasimSetup& out, LastError& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            out.help = true;
            return true;
        }
        if (a == "-V" || a == "--version") {
            out.version = true;
            return true;
        }
        if (a.rfind("--", 0) != 0) {
            ServedDevice d;
            if (!parse_served_device(a, d, err)) return false;
            out.devices.push_back(d);
            continue;
        }
        if (a == "--split") {
            out.options.split = true;
            continue;
        }
        if (!takes_value(a)) return err.fail(korvasim_msg::ERR_BAD_OPTION, a.c_str());
        if (i + 1 >= args.size()) return err.fail(korvasim_msg::ERR_MISSING_VALUE, a.c_str());
        // The next argument is the value whatever it looks like, even one that starts with dashes;
        // advancing i keeps the loop from reading it again as an option.
        const std::string& v = args[++i];
        uint32_t n = 0;
        if (a == "--devices") {
            if (!read_served_devices(v, out.devices, err)) return false;
        } else if (a == "--listen") {
            out.options.address = v;
        } else if (a == "--port") {
            if (!number(a, v, n, err)) return false;
            out.options.port = n;
        } else if (a == "--multi-max") {
            if (!number(a, v, n, err)) return false;
            out.options.multi_max = n;
        } else if (a == "--ifc-version") {
            out.options.ifc_version = v;
        } else if (a == "--fail-device") {
            out.options.fail_devices.push_back(v);
        } else if (a == "--unreachable") {
            // The last colon splits the text, so a name may hold colons itself: a:b:3 gives device
            // a:b three requests. A bad count gets its message replaced by one that quotes the
            // whole value.
            const size_t colon = v.rfind(':');
            if (colon == std::string::npos || !number(a, v.substr(colon + 1), n, err))
                return err.fail(korvasim_msg::ERR_BAD_NUMBER, a.c_str(), v.c_str());
            out.options.unreachable_after[v.substr(0, colon)] = n;
        } else if (a == "--timeout") {
            // Seconds, kept in milliseconds; a bound that fits an int either way.
            if (!number(a, v, n, err)) return false;
            // The largest value, 86400, becomes 86400000 ms, well inside a 32-bit int. Both
            // deadlines change together, while turn_ms keeps its default.
            if (n == 0 || n > 86400) return err.fail(korvasim_msg::ERR_BAD_NUMBER, a.c_str(), v.c_str());
            out.options.request_ms = out.options.answer_ms = int(n) * 1000;
        } else if (a == "--queue") {
            if (!number(a, v, n, err)) return false;
            out.options.queue = n;
        } else if (a == "--drop-after") {
            if (!number(a, v, n, err)) return false;
            out.options.drop_after = n;
        }
    }
    if (out.devices.empty()) return err.fail(korvasim_msg::ERR_NO_DEVICES);
    return true;
}

int korvasim_main(const std::vector<std::string>& args) {
    KorvasimSetup setup;
    LastError err;
    if (!parse_korvasim_args(args, setup, err)) {
        fprintf(stderr, korvasim_msg::ERR_PREFIX, err.err());
        return 1;
    }
    if (setup.help) {
        fputs(korvasim_msg::KORVASIM_USAGE, stdout);
        return 0;
    }
    if (setup.version) {
        fputs(korvasim_msg::VERSION, stdout);
        return 0;
    }
    // Completed in place before the server takes its copy, so that print_served later shows the
    // same details as are served.
    for (ServedDevice& d : setup.devices) {
        if (!complete_served_device(d, err)) {
            fprintf(stderr, korvasim_msg::ERR_PREFIX, err.err());
            return 1;
        }
    }
    KorvaServer server(setup.devices, setup.options);
    if (!server.listen()) {
        fprintf(stderr, korvasim_msg::ERR_PREFIX, server.err());
        return 1;
    }
    running = &server;
    struct sigaction action{};
    action.sa_handler = on_sigterm;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    print_served(setup.devices);
    printf(korvasim_msg::LISTENING, server.port());
    if (server.reachable_from_outside()) printf(korvasim_msg::WARN_REACHABLE, setup.options.address.c_str());
    // Output to a pipe or file is buffered, and serve() blocks; without the flush, a program
    // waiting to read the port would not see it.
    fflush(stdout);
    server.serve();
    // The handlers stay installed after this, so the pointer is cleared before the server is
    // destroyed and a late signal does nothing.
    running = nullptr;
    return 0;
}
