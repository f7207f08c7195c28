// The server's side of one connection: whole requests in, whole answers out.
// A request may take only so many bytes, framing and continued chunks
// included, so that a client cannot grow the server without end. Calls
// block; the server ends one that overruns its deadline by shutting the
// socket down, which wakes it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "korva/socket_layer.h"

class SessionLink {
public:
    enum class Got { MESSAGE, ENDED, TOO_LONG };

    SessionLink(const korva::SocketLayer& layer, int socket, size_t max_message);

    // One message; the chunks of a continued one are asked for as they come.
    Got receive(std::string& message);
    // One answer: in one piece (in lines that the client joins), or in
    // chunks that each wait for the client's continuation request.
    bool send(const std::string& answer, bool split);

private:
    Got read_line(std::string& line, size_t& budget);
    bool send_lines(const std::vector<std::string_view>& lines);

    korva::SocketLayer layer_;
    int socket_;
    size_t max_message_;
    std::string pending_;
    size_t pending_at_ = 0;
};
