// The temporary file beside the target on POSIX systems, its writes, flush and sync, and
// the rename or link that puts it in place. POSIX and Linux calls throughout: the link
// chain, the file's mode, the sync, a rename that replaces nothing and a file without a
// name have no portable form in std::filesystem.
#include "tools/capture/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <poll.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <new>
#include <system_error>

#include "platform/process/DescriptorWait.h"
#include "platform/process/EndSignals.h"
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/FileIdentity.h"
#include "tools/capture/OutputFileWords.h"

namespace {

// A chain of links longer than the system's own bound is a loop.
constexpr int LargestLinkChain = 40;
// Names tried for a whole file's moment between getting a name and taking its target's.
constexpr int LinkNameTries = 100;
// How long a wait on a full pipe or for a pipe's reader lasts before the end signals are
// looked at again: a signal that reached another thread ends this one's wait this soon.
constexpr std::chrono::milliseconds SignalLook(50);

// The mode a new file gets from open: read and write for all, less the umask. The umask
// can only be read by setting it, so it is read once, before any thread runs.
const mode_t NewFileMode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}();


std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that writing to the name writes to: each link replaced by its target, a
// relative target read from the link's folder. Empty with errno set on a failure.
std::string FollowLinks(const std::string& name) {
    std::string path = name;
    for (int link = 0; link <= LargestLinkChain; ++link) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0) {
            // A name that does not exist yet is written as a new file.
            if (errno == ENOENT) return path;
            return {};
        }
        if (!S_ISLNK(status.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) >= sizeof target) {
            errno = ENAMETOOLONG;
            return {};
        }
        const std::string read(target, static_cast<std::size_t>(length));
        path = read.front() == '/' ? read : FolderOf(path) + "/" + read;
    }
    errno = ELOOP;
    return {};
}

// A file without a name is given one through its entry in /proc/self/fd; without /proc
// each temporary file has a name from the start.
bool CanNameUnnamedFiles() {
    static const bool canName = access("/proc/self/fd", X_OK) == 0;
    return canName;
}

// A file in the folder that no other process sees until it is linked, and that vanishes
// with the process however it ends. -1 with errno set where the file system has no such
// files.
int OpenUnnamedFile(const std::string& folder) {
    if (!CanNameUnnamedFiles()) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
}

// Gives the unnamed file a name of its own beside the target, which the rename then
// moves over the target. The name, or empty with errno set.
std::string LinkUnnamedFile(int descriptor, const std::string& folder, const std::string& base) {
    static std::atomic<unsigned> nextLink{0};
    const std::string entry = "/proc/self/fd/" + std::to_string(descriptor);
    for (int attempt = 0; attempt < LinkNameTries; ++attempt) {
        // A name left by an earlier process of the same number is passed over.
        const std::string name =
            folder + "/." + base + "." + std::to_string(getpid()) + "-" + std::to_string(nextLink.fetch_add(1));
        if (linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}


// Opens a device, a pipe or a socket's name to be written where it is, without waiting
// on it: a pipe without a reader yet is tried again every little while until one comes
// or an end signal does. -1 with errno set on a failure.
int OpenInPlace(const std::string& name, const struct stat& status) {
    int flags = O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    for (;;) {
        if (EndSignalCame()) return -1;
        const int descriptor = open(name.c_str(), flags);
        if (descriptor >= 0) {
            // The name was a device or a pipe when it was looked at; should it have become
            // a plain file since, it is no longer the one to write in place. Writes into
            // it never wait unseen, whatever way it was opened.
            struct stat opened {};
            const int openFlags = fcntl(descriptor, F_GETFL);
            if (fstat(descriptor, &opened) == 0 && !S_ISREG(opened.st_mode) && openFlags >= 0 &&
                fcntl(descriptor, F_SETFL, openFlags | O_NONBLOCK) == 0) {
                return descriptor;
            }
            const int error = S_ISREG(opened.st_mode) ? EEXIST : errno;
            close(descriptor);
            errno = error;
            return -1;
        }
        if (errno == EINTR) continue;
        if (errno != ENXIO || !S_ISFIFO(status.st_mode)) return -1;
        // A pipe without a name (reached through /proc/self/fd) never waits for a reader
        // as it opens: opened as it is, its first write says that the reader has gone.
        struct statfs fileSystem {};
        if (statfs(name.c_str(), &fileSystem) == 0 && fileSystem.f_type == PIPEFS_MAGIC) {
            flags &= ~O_NONBLOCK;
            continue;
        }
        const auto pause = std::chrono::duration_cast<std::chrono::nanoseconds>(SignalLook);
        const timespec wait{0, static_cast<long>(pause.count())};
        nanosleep(&wait, nullptr);
    }
}


}  // namespace


std::unique_ptr<OutputFile> OutputFile::Create(const std::string& name, NameAtStart atStart, std::string* pError) {
    const auto refuse = [&](int error) {
        *pError = ShownName(name) + ": the file could not be created (" + SystemWords(error) + ")";
        return nullptr;
    };
    const auto adopt = [&](OutputFile* made, int descriptor) -> std::unique_ptr<OutputFile> {
        if (made != nullptr) return std::unique_ptr<OutputFile>(made);
        if (descriptor != STDOUT_FILENO) close(descriptor);
        return refuse(ENOMEM);
    };
    if (name == StandardOutputName) {
        return adopt(new (std::nothrow) OutputFile(name, name, Placing::InPlace, {}, STDOUT_FILENO, false, false),
                     STDOUT_FILENO);
    }
    struct stat status {};
    const bool exists = stat(name.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return refuse(errno);
    if (exists && atStart == NameAtStart::Absent) {
        *pError = TakenByAnotherWriter(name);
        return nullptr;
    }
    if (exists && !S_ISREG(status.st_mode)) {
        // A device, a pipe or a socket: written where it is. A folder fails here too.
        const int descriptor = OpenInPlace(name, status);
        if (descriptor < 0) return refuse(errno);
        return adopt(new (std::nothrow) OutputFile(name, name, Placing::InPlace, {}, descriptor, true, false),
                     descriptor);
    }

    const std::string target = FollowLinks(name);
    if (target.empty()) return refuse(errno);
    const std::size_t slash = target.rfind('/');
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // An unnamed file, so that a writer killed while it writes leaves nothing behind; a
    // named one where the file system has no unnamed files.
    Placing placing = Placing::FromUnnamed;
    std::string temporary;
    int descriptor = OpenUnnamedFile(FolderOf(target));
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        placing = Placing::FromNamed;
        temporary = FolderOf(target) + "/." + base + ".XXXXXX";
        descriptor = mkostemp(temporary.data(), O_CLOEXEC);
    }
    if (descriptor < 0) return refuse(errno);
    // The new file takes the mode of the one it replaces, or a new file's.
    const mode_t mode = exists ? static_cast<mode_t>(status.st_mode & 07777) : NewFileMode;
    if (fchmod(descriptor, mode) != 0) {
        const int error = errno;
        close(descriptor);
        if (!temporary.empty()) unlink(temporary.c_str());
        return refuse(error);
    }
    OutputFile* made = new (std::nothrow) OutputFile(name, target, placing, temporary, descriptor, true, !exists);
    if (made == nullptr && !temporary.empty()) unlink(temporary.c_str());
    return adopt(made, descriptor);
}

bool OutputFile::KeepWriteFailuresAsErrors() {
    return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR && std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}

OutputFile::~OutputFile() {
    if (ownsDescriptor_ && descriptor_ >= 0) close(descriptor_);
    // An unnamed file vanishes as it is closed; one linked to a name but not moved over
    // its target is unlinked here.
    if (!temporaryPath_.empty() && !committed_) unlink(temporaryPath_.c_str());
}

bool OutputFile::WriteOut(const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
        if (EndSignalCame()) return false;
        const ssize_t written = write(descriptor_, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        // A pipe that is full: its reader is waited for a moment at a time.
        if (WaitForDescriptor(descriptor_, POLLOUT, std::chrono::steady_clock::now() + SignalLook) ==
            DescriptorWaitOutcome::Failed) {
            return false;
        }
    }
    return true;
}

bool OutputFile::SyncAndClose(bool finished, int* pError) {
    if (finished && placing_ != Placing::InPlace) {
        // On a full disk the data may be refused only when it goes to the disk.
        while (fsync(descriptor_) != 0) {
            if (errno == EINTR && !EndSignalCame()) continue;
            finished = false;
            *pError = errno;
            break;
        }
        if (finished) static_cast<void>(IdentityOfDescriptor(descriptor_, &identity_));
    }
    // An unnamed file stays open until it has a name: closing it would be its end.
    if (ownsDescriptor_ && (placing_ != Placing::FromUnnamed || !finished)) {
        // A close cut short by a signal has still closed the descriptor; the data of a
        // file to be placed is on the disk already.
        if (close(descriptor_) != 0 && errno != EINTR && finished) {
            finished = false;
            *pError = errno;
        }
        descriptor_ = -1;
    }
    return finished;
}

bool OutputFile::PlaceNew(std::string* pError) {
    const auto fail = [&](int error) {
        *pError = error == EEXIST
                      ? TakenByAnotherWriter(name_)
                      : ShownName(name_) + ": the file could not be put in place (" + SystemWords(error) + ")";
        return false;
    };
    if (placing_ == Placing::FromUnnamed) {
        // The unnamed file is linked at the target itself, which fails where the name has
        // been taken meanwhile.
        const std::string entry = "/proc/self/fd/" + std::to_string(descriptor_);
        while (linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, targetPath_.c_str(), AT_SYMLINK_FOLLOW) != 0) {
            if (errno == EINTR && !EndSignalCame()) continue;
            return fail(errno);
        }
        committed_ = true;
        // Its data went to the disk in Finish: the close has nothing left to write.
        close(descriptor_);
        descriptor_ = -1;
        return true;
    }
    for (;;) {
        if (renameat2(AT_FDCWD, temporaryPath_.c_str(), AT_FDCWD, targetPath_.c_str(), RENAME_NOREPLACE) == 0) break;
        if (errno == EINTR && !EndSignalCame()) continue;
        if (errno != EINVAL && errno != ENOSYS) return fail(errno);
        // A file system without the rename that replaces nothing: a second link, which
        // fails as that rename does, then the temporary name removed.
        if (link(temporaryPath_.c_str(), targetPath_.c_str()) != 0) return fail(errno);
        if (unlink(temporaryPath_.c_str()) != 0) {
            const int error = errno;
            // The run cannot leave a second name behind: the target it just made goes.
            unlink(targetPath_.c_str());
            return fail(error);
        }
        break;
    }
    committed_ = true;
    return true;
}

bool OutputFile::PlaceOver(std::string* pError) {
    if (placing_ == Placing::FromUnnamed && temporaryPath_.empty()) {
        const std::size_t slash = targetPath_.rfind('/');
        temporaryPath_ = LinkUnnamedFile(descriptor_, FolderOf(targetPath_),
                                         slash == std::string::npos ? targetPath_ : targetPath_.substr(slash + 1));
        if (temporaryPath_.empty()) {
            *pError = ShownName(name_) + ": the file could not be named beside its target (" + SystemWords(errno) + ")";
            return false;
        }
        // Its data went to the disk in Finish: the close has nothing left to write.
        close(descriptor_);
        descriptor_ = -1;
    }
    while (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        if (errno == EINTR && !EndSignalCame()) continue;
        *pError = ShownName(name_) + ": the file could not be put in place (" + SystemWords(errno) + ")";
        return false;
    }
    committed_ = true;
    return true;
}

