// The temporary file beside the target on Windows, its writes, flush and the move that
// puts it in place: MoveFileExW replaces nothing unless asked to, so a new file is made
// only where its name is still free, and a file that was there at the start is replaced
// in one move. Windows has no files without a name: the temporary file is hidden, and an
// orderly end (an end signal's among them) removes it; only a writer killed outright
// leaves it beside the target.
#include "tools/capture/OutputFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <new>

#include "platform/desktop/win32/SystemErrorWords.h"
#include "tools/capture/FileIdentity.h"
#include "tools/capture/OutputFileWords.h"

namespace {

// Names tried for the temporary file before the folder counts as full of them.
constexpr int TemporaryNameTries = 100;

std::string FolderOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return ".";
    return path.substr(0, separator + (separator == 0 ? 1 : 0));
}

std::string LastPartOf(const std::string& path) {
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Opens a new hidden file beside the target under a name no other file has, named in
// *pTemporary. -1 with errno set on a failure.
int OpenTemporaryFile(const std::string& target, std::string* pTemporary) {
    static std::atomic<unsigned> nextName{0};
    for (int attempt = 0; attempt < TemporaryNameTries; ++attempt) {
        // A name left by a killed process of the same number is passed over.
        const std::string name = FolderOf(target) + "/." + LastPartOf(target) + "." +
                                 std::to_string(GetCurrentProcessId()) + "-" + std::to_string(nextName.fetch_add(1));
        const std::filesystem::path path = PathOfName(name);
        if (path.empty()) {
            errno = ENOENT;
            return -1;
        }
        const int descriptor =
            _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (descriptor >= 0) {
            // Hidden from a listing; a file that stays shown is no failure.
            static_cast<void>(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_HIDDEN));
            *pTemporary = name;
            return descriptor;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

bool OutputFile::KeepWriteFailuresAsErrors() {
    // Windows has neither signal: a write to a pipe without a reader, or past what the
    // disk holds, fails with its code.
    return true;
}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& name, NameAtStart atStart, std::string* pError) {
    const auto refuse = [&](int error) {
        *pError = ShownName(name) + ": the file could not be created (" + SystemWords(error) + ")";
        return nullptr;
    };
    if (name == StandardOutputName) {
        // Standard output takes the bytes as they are, without line ends made of them.
        if (_setmode(1, _O_BINARY) < 0) return refuse(errno);
        OutputFile* made = new (std::nothrow) OutputFile(name, name, Placing::InPlace, {}, 1, false, false);
        if (made == nullptr) return refuse(ENOMEM);
        return std::unique_ptr<OutputFile>(made);
    }
    const std::filesystem::path path = PathOfName(name);
    if (path.empty()) return refuse(ENOENT);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    if (exists && atStart == NameAtStart::Absent) {
        *pError = TakenByAnotherWriter(name);
        return nullptr;
    }
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return refuse(EISDIR);
    std::string temporary;
    const int descriptor = OpenTemporaryFile(name, &temporary);
    if (descriptor < 0) return refuse(errno);
    OutputFile* made =
        new (std::nothrow) OutputFile(name, name, Placing::FromNamed, temporary, descriptor, true, !exists);
    if (made == nullptr) {
        _close(descriptor);
        static_cast<void>(RemoveFileAt(temporary));
        return refuse(ENOMEM);
    }
    return std::unique_ptr<OutputFile>(made);
}

OutputFile::~OutputFile() {
    if (ownsDescriptor_ && descriptor_ >= 0) _close(descriptor_);
    if (!temporaryPath_.empty() && !committed_) static_cast<void>(RemoveFileAt(temporaryPath_));
}

bool OutputFile::WriteOut(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        if (EndSignalCame()) return false;
        const unsigned piece = size > INT_MAX ? INT_MAX : static_cast<unsigned>(size);
        const int written = _write(descriptor_, bytes, piece);
        if (written < 0) return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool OutputFile::SyncAndClose(bool finished, int* pError) {
    if (finished && placing_ != Placing::InPlace) {
        // On a full disk the data may be refused only when it goes to the disk.
        if (_commit(descriptor_) != 0) {
            finished = false;
            *pError = errno;
        }
        if (finished) static_cast<void>(IdentityOfDescriptor(descriptor_, &identity_));
    }
    if (ownsDescriptor_) {
        // A file is moved to its name only once it is closed.
        if (_close(descriptor_) != 0 && finished) {
            finished = false;
            *pError = errno;
        }
        descriptor_ = -1;
    }
    return finished;
}

namespace {

// Moves the finished temporary file to its target, over a file there only when told.
bool MoveInPlace(const std::string& name, const std::string& temporary, const std::string& target, bool replace,
                 std::string* pError) {
    const std::filesystem::path from = PathOfName(temporary);
    const std::filesystem::path to = PathOfName(target);
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (MoveFileExW(from.c_str(), to.c_str(), flags) != 0) return true;
    const DWORD error = GetLastError();
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS)) {
        *pError = TakenByAnotherWriter(name);
    } else {
        *pError = ShownName(name) + ": the file could not be put in place (" + LastSystemErrorWords("MoveFileExW") +
                  ")";
    }
    return false;
}

}  // namespace

bool OutputFile::PlaceNew(std::string* pError) {
    if (!MoveInPlace(name_, temporaryPath_, targetPath_, false, pError)) return false;
    committed_ = true;
    return true;
}

bool OutputFile::PlaceOver(std::string* pError) {
    if (!MoveInPlace(name_, temporaryPath_, targetPath_, true, pError)) return false;
    committed_ = true;
    return true;
}
