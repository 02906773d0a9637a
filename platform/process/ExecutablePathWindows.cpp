// Where the running executable lies on Windows: the module file name of the process, in
// UTF-16, converted to UTF-8 with '/' between its folders (Windows takes both separators),
// so that the program joins its file names as everywhere else.
#include "platform/process/ExecutablePath.h"

#include <windows.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// The longest path Windows takes, in UTF-16 units.
constexpr DWORD LongestPath = 32768;

}  // namespace

const char* const ExecutableFileSuffix = ".exe";

ExecutablePathFound FindExecutablePath(std::string* pPath) {
    // A name cut short fills the buffer exactly; it is read again with a larger one.
    std::vector<wchar_t> wide(MAX_PATH);
    DWORD length = 0;
    for (;;) {
        const DWORD size = static_cast<DWORD>(wide.size());
        length = GetModuleFileNameW(nullptr, wide.data(), size);
        if (length == 0) return ExecutablePathFound::No;
        if (length < size) break;
        if (size >= LongestPath) return ExecutablePathFound::TooLong;
        wide.resize(std::min<DWORD>(size * 2, LongestPath));
    }
    const int bytes =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(length), nullptr, 0,
                            nullptr, nullptr);
    if (bytes <= 0) return ExecutablePathFound::No;
    std::string path(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(), static_cast<int>(length), path.data(), bytes,
                            nullptr, nullptr) != bytes) {
        return ExecutablePathFound::No;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    // A drive ("C:/") or a share ("//server/") begins every absolute path.
    const bool absolute = (path.size() > 2 && path[1] == ':' && path[2] == '/') || path.starts_with("//");
    if (!absolute) return ExecutablePathFound::No;
    *pPath = std::move(path);
    return ExecutablePathFound::Yes;
}
