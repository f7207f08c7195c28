#include "tools/korvasim/korvasim.h"

#include <csignal>
#include <cstdio>

#include "common/numbers.h"
#include "tools/korvasim/korvasim_messages.h"

namespace {

KorvaServer* running = nullptr;

void on_sigterm(int) {
    if (running) running->stop();
}

bool number(const std::string& option, const std::string& text, uint32_t& out, LastError& err) {
    if (!parse_dec_u32(text.c_str(), out)) return err.fail(korvasim_msg::ERR_BAD_NUMBER, option.c_str(), text.c_str());
    return true;
}

}  // namespace

bool parse_korvasim_args(const std::vector<std::string>& args, KorvasimSetup& out, LastError& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            out.help = true;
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
        if (i + 1 >= args.size()) return err.fail(korvasim_msg::ERR_MISSING_VALUE, a.c_str());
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
            const size_t colon = v.rfind(':');
            if (colon == std::string::npos || !number(a, v.substr(colon + 1), n, err))
                return err.fail(korvasim_msg::ERR_BAD_NUMBER, a.c_str(), v.c_str());
            out.options.unreachable_after[v.substr(0, colon)] = n;
        } else if (a == "--timeout") {
            // Seconds, kept in milliseconds; a bound that fits an int either way.
            if (!number(a, v, n, err)) return false;
            if (n == 0 || n > 86400) return err.fail(korvasim_msg::ERR_BAD_NUMBER, a.c_str(), v.c_str());
            out.options.request_ms = out.options.answer_ms = int(n) * 1000;
        } else if (a == "--queue") {
            if (!number(a, v, n, err)) return false;
            out.options.queue = n;
        } else if (a == "--drop-after") {
            if (!number(a, v, n, err)) return false;
            out.options.drop_after = n;
        } else {
            return err.fail(korvasim_msg::ERR_BAD_OPTION, a.c_str());
        }
    }
    if (out.devices.empty()) return err.fail(korvasim_msg::ERR_NO_DEVICES);
    return true;
}

int korvasim_main(const std::vector<std::string>& args) {
    KorvasimSetup setup;
    LastError err;
    if (!parse_korvasim_args(args, setup, err)) {
        printf(korvasim_msg::ERR_PREFIX, err.err());
        return 1;
    }
    if (setup.help) {
        fputs(korvasim_msg::KORVASIM_USAGE, stdout);
        return 0;
    }
    for (ServedDevice& d : setup.devices) {
        if (!complete_served_device(d, err)) {
            printf(korvasim_msg::ERR_PREFIX, err.err());
            return 1;
        }
    }
    KorvaServer server(setup.devices, setup.options);
    if (!server.listen()) {
        printf(korvasim_msg::ERR_PREFIX, server.err());
        return 1;
    }
    running = &server;
    struct sigaction action{};
    action.sa_handler = on_sigterm;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    printf(korvasim_msg::LISTENING, server.port());
    if (server.reachable_from_outside()) printf(korvasim_msg::WARN_REACHABLE, setup.options.address.c_str());
    fflush(stdout);
    server.serve();
    running = nullptr;
    return 0;
}
