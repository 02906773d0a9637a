// Trial connections to the window systems the environment names. First the socket, by
// the libraries' own rules for the names: an X display "[protocol/][host]:number[.screen]"
// is a local socket for an empty host (then TCP on this machine) and TCP port 6000 +
// number on any other; a Wayland display is a socket in XDG_RUNTIME_DIR, or the path
// itself when it starts with '/'. Then the libraries' own connection, which must be
// answered within WindowSystemAnswerLimit: a server that accepts and never answers
// would otherwise hold the start for ever.
#include "platform/desktop/sdl/WindowSystems.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

#include "common/ResultError.h"
#include "platform/desktop/sdl/WindowSystemWatch.h"
#include "platform/process/DescriptorWait.h"
#include "platform/process/EndSignals.h"

namespace {

// Why a display cannot be reached; none when it answered.
using Unreachable = std::optional<std::string>;

// An X server far away gets this long to accept, so that a silent host cannot hold up
// the start for the system's own, much longer, limit.
constexpr int TcpTimeLimitMilliseconds = 5000;
constexpr long XTcpBasePort = 6000;
constexpr long LargestXDisplayNumber = 65535 - XTcpBasePort;

const char* EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0' ? value : nullptr;
}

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

// Why a wait for a trial connection's answer ended without one: none when the answer
// came. An end signal that came meanwhile ends the process by that signal.
Unreachable UnansweredWait(DescriptorWaitOutcome outcome) {
    switch (outcome) {
        case DescriptorWaitOutcome::EndSignal:
            EndProcessBySignal(ReceivedEndSignal());
        case DescriptorWaitOutcome::TimedOut:
            return "the server did not answer within " + std::to_string(WindowSystemAnswerLimit.count()) + " s";
        case DescriptorWaitOutcome::Failed:
            return std::string(std::strerror(errno));
        case DescriptorWaitOutcome::Ready:
            break;
    }
    return std::nullopt;
}

// A pipe whose two ends close with it.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() = default;
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    ~Pipe() {
        if (read >= 0) close(read);
        if (write >= 0) close(write);
    }
    bool Open() {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
        read = ends[0];
        write = ends[1];
        return true;
    }
};

// What the X trial connection found, shared between the waiting start and the thread
// that connects, which a server that never answers may keep for ever.
struct XTrial {
    std::string name;
    Pipe done;
    int connectionError = 0;
    int systemError = 0;
};

// xcb writes the server's reason for a refused connection ("Authorization required,
// but no authorization protocol specified", "Maximum number of clients reached")
// straight to standard error. While the trial connects, standard error goes into a pipe,
// so that the reason joins the program's one line instead.
class StandardErrorCaught {
public:
    bool Catch() {
        if (!caught_.Open()) return false;
        saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
        if (saved_ < 0) return false;
        return dup2(caught_.write, STDERR_FILENO) == STDERR_FILENO;
    }
    // Puts standard error back; the text written meanwhile, line breaks as spaces.
    std::string Release() {
        if (saved_ < 0) return "";
        static_cast<void>(dup2(saved_, STDERR_FILENO));
        close(saved_);
        saved_ = -1;
        std::string text;
        char piece[512];
        ssize_t count = 0;
        while ((count = read(caught_.read, piece, sizeof piece)) > 0) text.append(piece, static_cast<std::size_t>(count));
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        for (char& character : text) {
            if (character == '\n') character = ' ';
        }
        return text;
    }
    ~StandardErrorCaught() { static_cast<void>(Release()); }

private:
    Pipe caught_;
    int saved_ = -1;
};

std::string XConnectionWords(int connectionError, int systemError, const std::string& serverWords,
                             const std::string& name) {
    switch (connectionError) {
        case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
            return "out of memory";
        case XCB_CONN_CLOSED_PARSE_ERR:
            return "not a display name";
        case XCB_CONN_CLOSED_INVALID_SCREEN: {
            const std::size_t dot = name.find('.', name.rfind(':'));
            return "the server has no screen " + (dot == std::string::npos ? std::string("0") : name.substr(dot + 1));
        }
        default:
            break;
    }
    if (!serverWords.empty()) return "the server refused the connection: " + serverWords;
    if (systemError != 0) return std::strerror(systemError);
    return "the connection failed";
}

// The full X connection, as Xlib makes it, on a thread of its own, waited for with the
// limit and the end signals.
Unreachable TryXConnection(const std::string& name) {
    std::shared_ptr<XTrial> trial;
    try {
        trial = std::make_shared<XTrial>();
        trial->name = name;
    } catch (const std::bad_alloc&) {
        return std::string("out of memory");
    }
    if (!trial->done.Open()) return std::string(std::strerror(errno));
    StandardErrorCaught serverWords;
    if (!serverWords.Catch()) return std::string(std::strerror(errno));
    try {
        std::thread([trial] {
            int screen = 0;
            xcb_connection_t* connection = xcb_connect(trial->name.c_str(), &screen);
            trial->systemError = errno;
            trial->connectionError = xcb_connection_has_error(connection);
            xcb_disconnect(connection);
            // A mark that cannot be written leaves the waiter to its deadline.
            const char finished = 1;
            while (write(trial->done.write, &finished, 1) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error& failure) {
        return "cannot start the trial connection: " + std::string(failure.code() == std::errc::resource_unavailable_try_again
                                                                       ? "out of memory"
                                                                       : failure.what());
    }
    const auto deadline = std::chrono::steady_clock::now() + WindowSystemAnswerLimit;
    const DescriptorWaitOutcome outcome = WaitForDescriptor(trial->done.read, POLLIN, deadline);
    const std::string words = serverWords.Release();
    const Unreachable unanswered = UnansweredWait(outcome);
    if (unanswered) return unanswered;
    if (trial->connectionError == 0) return std::nullopt;
    return XConnectionWords(trial->connectionError, trial->systemError, words, name);
}

Unreachable ReachXSocket(const std::string& name);

Unreachable ReachXDisplay(const std::string& name) {
    const Unreachable socketRefused = ReachXSocket(name);
    if (socketRefused) return socketRefused;
    return TryXConnection(name);
}

Unreachable ReachXSocket(const std::string& name) {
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

// libwayland's own lines ("error: XDG_RUNTIME_DIR is invalid or not set in the
// environment.") are kept from standard error; the last one is the reason for a
// connection that failed.
char waylandWords[256] = "";

extern "C" void KeepWaylandWords(const char* format, va_list arguments) {
    std::vsnprintf(waylandWords, sizeof waylandWords, format, arguments);
    std::size_t length = std::strlen(waylandWords);
    while (length > 0 && waylandWords[length - 1] == '\n') waylandWords[--length] = '\0';
}

// The heading libwayland gives its errors, which the program's line gives its own way.
constexpr char WaylandErrorHeading[] = "error: ";

// Reads the compositor's events until `answered` is set.
Unreachable AwaitAnswer(wl_display* display, std::chrono::steady_clock::time_point deadline, const bool& answered) {
    while (!answered) {
        if (wl_display_flush(display) < 0 && errno != EAGAIN) return std::string(std::strerror(errno));
        if (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return std::string(std::strerror(wl_display_get_error(display)));
            continue;
        }
        const DescriptorWaitOutcome outcome = WaitForDescriptor(wl_display_get_fd(display), POLLIN, deadline);
        if (outcome != DescriptorWaitOutcome::Ready) {
            wl_display_cancel_read(display);
            return UnansweredWait(outcome);
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            return std::string(std::strerror(wl_display_get_error(display)));
        }
    }
    return std::nullopt;
}

void MarkAnswered(void* answered, wl_callback*, std::uint32_t) {
    *static_cast<bool*>(answered) = true;
}

// The compositor's answer to one round trip, waited for with the limit and the end
// signals: wl_display_roundtrip in its pieces.
Unreachable AwaitRoundTrip(wl_display* display) {
    const auto deadline = std::chrono::steady_clock::now() + WindowSystemAnswerLimit;
    static const wl_callback_listener listener{MarkAnswered};
    bool answered = false;
    wl_callback* sync = wl_display_sync(display);
    if (sync == nullptr) return std::string(std::strerror(errno));
    wl_callback_add_listener(sync, &listener, &answered);
    const Unreachable unanswered = AwaitAnswer(display, deadline, answered);
    wl_callback_destroy(sync);
    return unanswered;
}

Unreachable TryWaylandConnection(const std::string& name) {
    KeepWaylandLinesFromStandardError();
    wl_display* display = wl_display_connect(name.c_str());
    if (display == nullptr) {
        const std::string words = LastWaylandWords();
        return words.empty() ? std::string(std::strerror(errno)) : words;
    }
    const Unreachable unanswered = AwaitRoundTrip(display);
    wl_display_disconnect(display);
    return unanswered;
}

Unreachable ReachWaylandDisplay(const std::string& name) {
    std::string path = name;
    if (name.front() != '/') {
        const char* runtimeFolder = EnvironmentValue("XDG_RUNTIME_DIR");
        if (runtimeFolder == nullptr) return std::string("XDG_RUNTIME_DIR is not set");
        path = std::string(runtimeFolder) + "/" + name;
    }
    int error = 0;
    if (!ConnectLocal(path, false, &error)) return path + ": " + std::strerror(error);
    return TryWaylandConnection(name);
}

// The drivers of a list such as SDL_VIDEODRIVER's ("x11,wayland") that are in `among`,
// a list of the same kind.
}  // namespace

void KeepWaylandLinesFromStandardError() {
    wl_log_set_handler_client(KeepWaylandWords);
    waylandWords[0] = '\0';
}

std::string LastWaylandWords() {
    const std::size_t headingLength = sizeof WaylandErrorHeading - 1;
    const bool headed = std::strncmp(waylandWords, WaylandErrorHeading, headingLength) == 0;
    return waylandWords + (headed ? headingLength : 0);
}

std::string DriversAmong(const std::string& list, const std::string& among) {
    std::string found;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string driver = list.substr(start, comma - start);
        if (!driver.empty() && ("," + among + ",").find("," + driver + ",") != std::string::npos) {
            found += found.empty() ? driver : "," + driver;
        }
        start = comma + 1;
    }
    return found;
}

std::string ReachableVideoDrivers(const std::string& among, std::string* pWhy) {
    struct WindowSystem {
        const char* variable;
        const char* kind;
        const char* driver;
        Unreachable (*reach)(const std::string& name);
    };
    // SDL's own order: an X display (Xwayland, too) before a Wayland compositor.
    constexpr WindowSystem Systems[] = {{"DISPLAY", "X display", "x11", ReachXDisplay},
                                        {"WAYLAND_DISPLAY", "Wayland display", "wayland", ReachWaylandDisplay}};
    std::string drivers;
    std::string reasons;
    for (const WindowSystem& system : Systems) {
        const char* name = EnvironmentValue(system.variable);
        if (name == nullptr || DriversAmong(system.driver, among).empty()) continue;
        const Unreachable unreachable = system.reach(name);
        // Appended piece by piece: g++ 12 warns, wrongly, on a literal added to a temporary string.
        if (!unreachable) {
            if (!drivers.empty()) drivers += ',';
            drivers += system.driver;
            continue;
        }
        if (!reasons.empty()) reasons += "; ";
        reasons += std::string(system.kind) + " \"" + EscapeControlCharacters(name) +
                   "\": " + EscapeControlCharacters(*unreachable);
    }
    if (drivers.empty() && pWhy != nullptr) *pWhy = reasons;
    return drivers;
}
