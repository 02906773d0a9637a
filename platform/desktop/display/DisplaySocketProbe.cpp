// The socket probe of a display's name: a local stream socket (abstract or a path) or a
// TCP connection with a time limit of its own, opened and closed at once.
#include "platform/desktop/display/DisplaySocketProbe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace {

// An X server far away gets this long to accept, so that a silent host cannot hold up
// the start for the system's own, much longer, limit.
constexpr int TcpTimeLimitMilliseconds = 5000;
constexpr long XTcpBasePort = 6000;
constexpr long LargestXDisplayNumber = 65535 - XTcpBasePort;

// Opens and closes a stream connection to the local socket at path, in the abstract
// namespace when `abstract`. False with the system's error in *pError when it fails.
bool ConnectLocal(const std::string& path, bool abstract, int* pError) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::size_t lead = abstract ? 1 : 0;
    if (lead + path.size() >= sizeof address.sun_path) {
        *pError = ENAMETOOLONG;
        return false;
    }
    std::memcpy(address.sun_path + lead, path.data(), path.size());
    // An abstract name is exactly its bytes; a path ends with its terminating zero.
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + lead + path.size() + (1 - lead));
    const int connection = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) {
        *pError = errno;
        return false;
    }
    const bool connected = connect(connection, reinterpret_cast<const sockaddr*>(&address), length) == 0;
    *pError = errno;
    close(connection);
    return connected;
}

// The error of a TCP connection to one address: 0 when it was accepted.
int ConnectTcpAddress(const addrinfo& address) {
    const int connection =
        socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (connection < 0) return errno;
    int error = 0;
    if (connect(connection, address.ai_addr, address.ai_addrlen) != 0) {
        error = errno;
        if (error == EINPROGRESS) {
            pollfd waiting{connection, POLLOUT, 0};
            const int ready = poll(&waiting, 1, TcpTimeLimitMilliseconds);
            socklen_t errorLength = sizeof error;
            if (ready == 0) {
                error = ETIMEDOUT;
            } else if (ready < 0) {
                error = errno;
            } else if (getsockopt(connection, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0) {
                error = errno;
            }
        }
    }
    close(connection);
    return error;
}

Unreachable ConnectTcp(const std::string& host, long port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    const int lookup = getaddrinfo(host.c_str(), service.c_str(), &hints, &found);
    if (lookup != 0) {
        return "host " + host + ": " + (lookup == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(lookup));
    }
    std::string reason = "host " + host + ": no address";
    for (const addrinfo* address = found; address != nullptr; address = address->ai_next) {
        const int error = ConnectTcpAddress(*address);
        if (error == 0) {
            freeaddrinfo(found);
            return std::nullopt;
        }
        reason = host + " port " + service + ": " + std::strerror(error);
    }
    freeaddrinfo(found);
    return reason;
}

}  // namespace

Unreachable ProbeXDisplaySocket(const std::string& name) {
    std::string rest = name;
    std::string protocol;
    const std::size_t slash = rest.find('/');
    if (slash != std::string::npos) {
        protocol = rest.substr(0, slash);
        rest = rest.substr(slash + 1);
    }
    const std::size_t colon = rest.rfind(':');
    if (colon == std::string::npos) return "not a display name";
    const std::string host = rest.substr(0, colon);
    const std::string number = rest.substr(colon + 1, rest.find('.', colon) - colon - 1);
    if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos) {
        return "not a display name";
    }
    const long displayNumber = std::strtol(number.c_str(), nullptr, 10);
    if (displayNumber > LargestXDisplayNumber) return "not a display name";
    const long port = XTcpBasePort + displayNumber;
    const bool local = protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"));
    if (!local) return ConnectTcp(host, port);

    const std::string path = "/tmp/.X11-unix/X" + number;
    int error = 0;
    if (ConnectLocal(path, true, &error) || ConnectLocal(path, false, &error)) return std::nullopt;
    const std::string reason = path + ": " + std::strerror(error);
    // Xlib tries TCP on this machine last when the name gives no host.
    if (protocol.empty() && host.empty() && !ConnectTcp("localhost", port)) return std::nullopt;
    return reason;
}

Unreachable ProbeWaylandDisplaySocket(const std::string& name) {
    std::string path = name;
    if (name.front() != '/') {
        const char* runtimeFolder = std::getenv("XDG_RUNTIME_DIR");
        if (runtimeFolder == nullptr || runtimeFolder[0] == '\0') return std::string("XDG_RUNTIME_DIR is not set");
        path = std::string(runtimeFolder) + "/" + name;
    }
    int error = 0;
    if (!ConnectLocal(path, false, &error)) return path + ": " + std::strerror(error);
    return std::nullopt;
}
