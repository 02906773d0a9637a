// Opening a picture's file on Windows, whose file names are UTF-16: the UTF-8 path is
// converted first, and the file is read in binary mode, byte for byte. A folder is
// reported as one (EISDIR).
#include "platform/imaging/ReadOnlyFile.h"

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

int OpenReadOnly(const char* path) {
    std::filesystem::path widePath;
    try {
        widePath = std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(path)));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;
    } catch (const std::exception&) {
        // Bytes that are no UTF-8 name no file.
        errno = ENOENT;
        return -1;
    }
    const int descriptor = _wopen(widePath.c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
    // Windows refuses to open a folder as a file, as though access were denied.
    if (descriptor < 0 && errno == EACCES) {
        std::error_code error;
        if (std::filesystem::is_directory(widePath, error)) errno = EISDIR;
    }
    return descriptor;
}
