// The running executable's folder and name, from its path as the system gives it
// (ExecutablePath.h).
#include "platform/process/ProgramFolder.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <utility>

#include "gfx/Desktop.h"
#include "gfx/ResultCodes.h"
#include "platform/process/ExecutablePath.h"

// Cuts the system's path of the running executable into a folder and a program name.
// ExecutableFolder and ExecutableName both ask for the path afresh through ExecutablePath, which
// turns the search result into an HRESULT, and both write to the caller's string after the path is
// found, so a failure leaves it unchanged. FolderOfFile works on the text alone and gives an empty
// string where there is no separator.
std::string FolderOfFile(const std::string& filePath) {
    const std::size_t lastSeparator = filePath.find_last_of(PathSeparator);
    if (lastSeparator == std::string::npos) return std::string();
    return filePath.substr(0, lastSeparator);
}

namespace {

// The running executable's absolute path, its separators PathSeparator.
HRESULT ExecutablePath(std::string* pPath) {
    switch (FindExecutablePath(pPath)) {
        case ExecutablePathFound::Yes:
            return D3D_OK;
        case ExecutablePathFound::TooLong:
            return HRESULT_ERROR_FILENAME_EXCED_RANGE;
        case ExecutablePathFound::No:
            break;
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
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so the whole string
    // would be the name.
    std::string name = executable.substr(executable.find_last_of(PathSeparator) + 1);
    // "quillmere" for quillmere.exe, whatever the case of the suffix.
    const std::string suffix = ExecutableFileSuffix;
    // The strict comparison keeps a file named just like the suffix from ending up with no name.
    // tolower needs the cast, as a negative char is outside its domain.
    if (name.size() > suffix.size() &&
        std::equal(suffix.begin(), suffix.end(), name.end() - static_cast<std::ptrdiff_t>(suffix.size()),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); })) {
        name.resize(name.size() - suffix.size());
    }
    *pName = std::move(name);
    return D3D_OK;
}
