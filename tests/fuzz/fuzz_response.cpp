// The remote burner's reading of server responses: line framing with NEW_BUF,
// END_BUF and the continuation handshake, from whatever bytes the peer sends,
// then the classification and splitting of each response.
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "korva/answers.h"
#include "netburn/client_socket.h"
#include "korva/korva_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fds[1], data + done, size - done);
        if (n <= 0) std::abort();
        done += size_t(n);
    }
    shutdown(fds[1], SHUT_WR);
    // The peer takes the continuation answers, as a server would, so that they never fill the socket.
    std::thread drain([peer = fds[1]] {
        char buffer[4096];
        while (read(peer, buffer, sizeof buffer) > 0) {
        }
    });
    {
        ClientSocket socket(korva::SocketLayer(100), fds[0], "peer", 0);
        try {
            for (;;) {
                const std::string response = socket.receive();
                if (korva::Response::isError(response)) korva::Response::errorText(response);
                else korva::Response::TclSplit(response);
            }
        } catch (const korva::KorvaError&) {
            // The end of the bytes, or a response refused.
        }
    }
    drain.join();
    close(fds[1]);
    return 0;
}
