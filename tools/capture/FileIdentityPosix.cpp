// Names and their files on POSIX systems: lstat and stat, a file's device and inode number.
#include "tools/capture/FileIdentity.h"

#include <sys/stat.h>
#include <unistd.h>

#include "tools/capture/OutputFile.h"

namespace {

FileIdentity IdentityOf(const struct stat& status) {
    return FileIdentity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

NameStatus StatusOfName(const std::string& name) {
    struct stat status {};
    NameStatus known;
    if (name == StandardOutputName) {
        // Standard output is the file its descriptor holds open, however it is named.
        if (fstat(STDOUT_FILENO, &status) != 0) return known;
    } else {
        // One call for a name that is no link, which most names a run checks are not.
        if (lstat(name.c_str(), &status) != 0) return known;
        known.isLink = S_ISLNK(status.st_mode);
    }
    known.exists = !known.isLink || stat(name.c_str(), &status) == 0;
    known.identity = IdentityOf(status);
    return known;
}

bool IdentityOfDescriptor(int descriptor, FileIdentity* pIdentity) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) return false;
    *pIdentity = IdentityOf(status);
    return true;
}

bool RemoveFileAt(const std::string& path) {
    return unlink(path.c_str()) == 0;
}

std::filesystem::path PathOfName(const std::string& name) {
    return std::filesystem::path(name);
}
