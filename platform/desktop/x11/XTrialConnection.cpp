// The X trial connection: xcb connects on a thread of its own, which a server that never
// answers may keep for ever, while the start waits for its finishing mark with a deadline.
#include "platform/desktop/x11/XTrialConnection.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>

#include "platform/desktop/display/WindowSystemWatch.h"
#include "platform/process/DescriptorWait.h"

namespace {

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
        while ((count = read(caught_.read, piece, sizeof piece)) > 0)
            text.append(piece, static_cast<std::size_t>(count));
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

}  // namespace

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
        return "cannot start the trial connection: " +
               std::string(failure.code() == std::errc::resource_unavailable_try_again ? "out of memory"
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
