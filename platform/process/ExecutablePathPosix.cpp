// Where the running executable lies on Linux: the process's own link to it.
#include "platform/process/ExecutablePath.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

namespace {

// Longer paths than this are not followed: no file system here makes them.
constexpr std::size_t LongestLinkTarget = 1 << 16;

}  // namespace

const char* const ExecutableFileSuffix = "";

ExecutablePathFound FindExecutablePath(std::string* pPath) {
    // readlink does not say whether the target was cut short, so a result that fills
    // the buffer is read again with a larger one.
    std::vector<char> buffer(256);
    while (buffer.size() <= LongestLinkTarget) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        // The system gives no name for an executable whose path is longer than it takes.
        if (length < 0 && errno == ENAMETOOLONG) return ExecutablePathFound::TooLong;
        if (length <= 0) return ExecutablePathFound::No;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            if (buffer.front() != '/') return ExecutablePathFound::No;
            pPath->assign(buffer.data(), static_cast<std::size_t>(length));
            return ExecutablePathFound::Yes;
        }
        buffer.resize(buffer.size() * 2);
    }
    return ExecutablePathFound::No;
}
