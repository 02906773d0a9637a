// Names and their files on Windows: the UTF-8 name as the system's UTF-16 one, a file's
// volume serial number and index as its identity.
#include "tools/capture/FileIdentity.h"

#include <io.h>
#include <windows.h>

#include <new>

#include "tools/capture/OutputFile.h"

namespace {

bool IdentityOfHandle(HANDLE handle, FileIdentity* pIdentity) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (handle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(handle, &information) == 0) return false;
    *pIdentity = FileIdentity{information.dwVolumeSerialNumber,
                              (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) |
                                  information.nFileIndexLow};
    return true;
}

}  // namespace

std::filesystem::path PathOfName(const std::string& name) {
    try {
        return std::filesystem::path(std::u8string(name.begin(), name.end()));
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // Bytes that are no UTF-8 name no file.
        return {};
    }
}

NameStatus StatusOfName(const std::string& name) {
    NameStatus known;
    if (name == StandardOutputName) {
        known.exists = IdentityOfDescriptor(1, &known.identity);
        return known;
    }
    const std::filesystem::path path = PathOfName(name);
    if (path.empty()) return known;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return known;
    known.isLink = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // Opened for its identity alone, links followed; a folder opens only so.
    const HANDLE handle = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return known;
    known.exists = IdentityOfHandle(handle, &known.identity);
    CloseHandle(handle);
    return known;
}

bool IdentityOfDescriptor(int descriptor, FileIdentity* pIdentity) {
    return IdentityOfHandle(reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)), pIdentity);
}

bool RemoveFileAt(const std::string& path) {
    const std::filesystem::path widePath = PathOfName(path);
    return !widePath.empty() && DeleteFileW(widePath.c_str()) != 0;
}
