// The temporary file beside the target, its flush and sync, and the rename that puts it
// in place. POSIX and Linux calls throughout: the link chain, the file's mode, the sync
// and a file without a name have no portable form in std::filesystem.
#include "tools/capture/OutputFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <new>
#include <system_error>

namespace {

// A chain of links longer than the system's own bound is a loop.
constexpr int LargestLinkChain = 40;
// Names tried for a whole file's moment between getting a name and taking its target's.
constexpr int LinkNameTries = 100;

// The mode a new file gets from fopen: read and write for all, less the umask. The umask
// can only be read by setting it, so it is read once, before any thread runs.
const mode_t NewFileMode = [] {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}();

std::string SystemWords(int error) {
    return std::error_code(error, std::generic_category()).message();
}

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
        const std::string name = folder + "/." + base + "." + std::to_string(getpid()) + "-" +
                                 std::to_string(nextLink.fetch_add(1));
        if (linkat(AT_FDCWD, entry.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return name;
        if (errno != EEXIST) return {};
    }
    errno = EEXIST;
    return {};
}

std::string ShownName(const std::string& name) {
    return name == StandardOutputName ? std::string("standard output") : name;
}

}  // namespace

OutputFile::OutputFile(std::string name, std::string targetPath, Placing placing, std::string temporaryPath,
                       std::FILE* stream, bool ownsStream, bool isNew)
    : name_(std::move(name)),
      targetPath_(std::move(targetPath)),
      placing_(placing),
      temporaryPath_(std::move(temporaryPath)),
      stream_(stream),
      ownsStream_(ownsStream),
      isNew_(isNew) {}

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& name, std::string* pError) {
    const auto refuse = [&](int error) {
        *pError = ShownName(name) + ": the file could not be created (" + SystemWords(error) + ")";
        return nullptr;
    };
    if (name == StandardOutputName) {
        std::unique_ptr<OutputFile> file(
            new (std::nothrow) OutputFile(name, name, Placing::InPlace, {}, stdout, false, false));
        return file != nullptr ? std::move(file) : refuse(ENOMEM);
    }
    struct stat status {};
    const bool exists = stat(name.c_str(), &status) == 0;
    if (!exists && errno != ENOENT) return refuse(errno);
    if (exists && !S_ISREG(status.st_mode)) {
        // A device, a pipe or a socket: written where it is. A folder fails here too.
        std::FILE* stream = std::fopen(name.c_str(), "wb");
        if (stream == nullptr) return refuse(errno);
        std::unique_ptr<OutputFile> file(
            new (std::nothrow) OutputFile(name, name, Placing::InPlace, {}, stream, true, false));
        if (file == nullptr) std::fclose(stream);
        return file != nullptr ? std::move(file) : refuse(ENOMEM);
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
        descriptor = mkstemp(temporary.data());
    }
    if (descriptor < 0) return refuse(errno);
    const auto discard = [&] {
        if (!temporary.empty()) unlink(temporary.c_str());
    };
    // The new file takes the mode of the one it replaces, or a new file's.
    const mode_t mode = exists ? static_cast<mode_t>(status.st_mode & 07777) : NewFileMode;
    std::FILE* stream = fchmod(descriptor, mode) == 0 ? fdopen(descriptor, "wb") : nullptr;
    if (stream == nullptr) {
        const int error = errno;
        close(descriptor);
        discard();
        return refuse(error);
    }
    std::unique_ptr<OutputFile> file(
        new (std::nothrow) OutputFile(name, target, placing, temporary, stream, true, !exists));
    if (file == nullptr) {
        std::fclose(stream);
        discard();
        return refuse(ENOMEM);
    }
    return file;
}

OutputFile::~OutputFile() {
    if (ownsStream_ && stream_ != nullptr) std::fclose(stream_);
    // An unnamed file vanishes as it is closed; one linked to a name but not moved over
    // its target is unlinked here.
    if (!temporaryPath_.empty() && !committed_) unlink(temporaryPath_.c_str());
}

std::string OutputFile::WriteFailure(int error) const {
    std::string cause;
    switch (error) {
        case EPIPE:
            cause = "its reader has gone";
            break;
        case EFBIG:
            cause = "File too large: the process's file size limit stops it";
            break;
        case 0:
            cause = "the encoder failed";
            break;
        default:
            cause = SystemWords(error);
    }
    return ShownName(name_) + ": the file could not be written (" + cause + ")";
}

bool OutputFile::Write(const void* bytes, std::size_t size, std::string* pError) {
    if (stream_ == nullptr) {
        *pError = WriteFailure(EBADF);
        return false;
    }
    errno = 0;
    if (std::fwrite(bytes, 1, size, stream_) == size) return true;
    *pError = WriteFailure(errno);
    return false;
}

bool OutputFile::Finish(std::string* pError) {
    if (stream_ == nullptr) {
        *pError = WriteFailure(EBADF);
        return false;
    }
    errno = 0;
    bool finished = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    int error = errno;
    if (placing_ != Placing::InPlace) {
        // On a full disk the data may be refused only when it goes to the disk.
        if (finished && fsync(fileno(stream_)) != 0) {
            finished = false;
            error = errno;
        }
        struct stat status {};
        if (finished && fstat(fileno(stream_), &status) == 0) {
            device_ = status.st_dev;
            inode_ = status.st_ino;
        }
    }
    // An unnamed file stays open until it has a name: closing it would be its end.
    if (ownsStream_ && (placing_ != Placing::FromUnnamed || !finished)) {
        if (std::fclose(stream_) != 0 && finished) {
            finished = false;
            error = errno;
        }
        stream_ = nullptr;
    }
    finished_ = finished;
    if (!finished) *pError = WriteFailure(error);
    return finished;
}

bool OutputFile::Commit(std::string* pError) {
    if (placing_ == Placing::InPlace || committed_) return true;
    if (!finished_) {
        *pError = ShownName(name_) + ": the file was not finished";
        return false;
    }
    if (placing_ == Placing::FromUnnamed && temporaryPath_.empty()) {
        const std::string target = targetPath_;
        const std::size_t slash = target.rfind('/');
        temporaryPath_ = LinkUnnamedFile(fileno(stream_), FolderOf(target),
                                         slash == std::string::npos ? target : target.substr(slash + 1));
        if (temporaryPath_.empty()) {
            *pError = ShownName(name_) + ": the file could not be named beside its target (" + SystemWords(errno) + ")";
            return false;
        }
        // Its data went to the disk in Finish: the close has nothing left to write.
        const int closed = std::fclose(stream_);
        stream_ = nullptr;
        if (closed != 0) {
            *pError = ShownName(name_) + ": the file could not be closed (" + SystemWords(errno) + ")";
            return false;
        }
    }
    if (std::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
        *pError = ShownName(name_) + ": the file could not be put in place (" + SystemWords(errno) + ")";
        return false;
    }
    committed_ = true;
    return true;
}

bool PlacedFiles::Place(std::unique_ptr<OutputFile> file, std::string* pError) {
    if (!file->Commit(pError)) return false;
    if (!file->IsNew()) return true;
    const std::lock_guard<std::mutex> lock(mutex_);
    made_.push_back(Placed{file->TargetPath(), file->Device(), file->Inode()});
    return true;
}

void PlacedFiles::TakeBack() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Placed& placed : made_) {
        struct stat status {};
        if (stat(placed.path.c_str(), &status) == 0 && status.st_dev == placed.device && status.st_ino == placed.inode) {
            unlink(placed.path.c_str());
        }
    }
    made_.clear();
}
