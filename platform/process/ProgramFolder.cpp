// Finds the running executable, its folder and its name, through the process's own
// link to it.
#include "platform/process/ProgramFolder.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "gfx/Desktop.h"
#include "gfx/ResultCodes.h"

namespace {

// Longer paths than this are not followed: no file system here makes them.
constexpr std::size_t LongestLinkTarget = 1 << 16;

}  // namespace

std::string FolderOfFile(const std::string& filePath) {
    const std::size_t lastSeparator = filePath.find_last_of(PathSeparator);
    if (lastSeparator == std::string::npos) return std::string();
    return filePath.substr(0, lastSeparator);
}

namespace {

// The running executable's absolute path, as the system links it.
HRESULT ExecutablePath(std::string* pPath) {
    // readlink does not say whether the target was cut short, so a result that fills
    // the buffer is read again with a larger one.
    std::vector<char> buffer(256);
    while (buffer.size() <= LongestLinkTarget) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        // The system gives no name for an executable whose path is longer than it takes.
        if (length < 0 && errno == ENAMETOOLONG) return HRESULT_ERROR_FILENAME_EXCED_RANGE;
        if (length <= 0) return E_FAIL;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            pPath->assign(buffer.data(), static_cast<std::size_t>(length));
            return pPath->front() == PathSeparator ? D3D_OK : E_FAIL;
        }
        buffer.resize(buffer.size() * 2);
    }
    return E_FAIL;
}

}  // namespace

HRESULT ExecutableFolder(std::string* pFolder) {
    if (pFolder == nullptr) return E_INVALIDARG;
    std::string executable;
    const HRESULT found = ExecutablePath(&executable);
    if (FAILED(found)) return found;
    *pFolder = FolderOfFile(executable);
    return D3D_OK;
}

HRESULT ExecutableName(std::string* pName) {
    if (pName == nullptr) return E_INVALIDARG;
    std::string executable;
    const HRESULT found = ExecutablePath(&executable);
    if (FAILED(found)) return found;
    *pName = executable.substr(executable.find_last_of(PathSeparator) + 1);
    return D3D_OK;
}
