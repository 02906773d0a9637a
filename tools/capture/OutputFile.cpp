// What the output files share on every system: their buffered writes, the reasons for
// their failures, the commit, and the run's record of the files it put in place.
#include "tools/capture/OutputFile.h"

#include <cerrno>
#include <system_error>

#include "platform/process/EndSignals.h"
#include "tools/capture/CaptureOptions.h"
#include "tools/capture/OutputFileWords.h"

namespace {

// Writes are gathered to this size: an encoder hands over pieces of a few kilobytes.
constexpr std::size_t WriteBufferBytes = 64 * 1024;

}  // namespace

std::string SystemWords(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::string ShownName(const std::string& name) {
    return name == StandardOutputName ? std::string("standard output") : name;
}


// Sets errno to EINTR so that a caller can fail as if a system call had been interrupted, and
// WriteFailure then words it as an end signal. Callers retry an EINTR of their own only while this
// returns false.
bool EndSignalCame() {
    if (ReceivedEndSignal() == 0) return false;
    errno = EINTR;
    return true;
}

std::string TakenByAnotherWriter(const std::string& name) {
    return ShownName(name) + ": another writer made the file during this run; it is left as that writer made it";
}

OutputFile::OutputFile(std::string name, std::string targetPath, Placing placing, std::string temporaryPath,
                       int descriptor, bool ownsDescriptor, bool isNew)
    : name_(std::move(name)),
      targetPath_(std::move(targetPath)),
      placing_(placing),
      temporaryPath_(std::move(temporaryPath)),
      descriptor_(descriptor),
      ownsDescriptor_(ownsDescriptor),
      isNew_(isNew) {
    buffer_.reserve(WriteBufferBytes);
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
        case EINTR:
            cause = "stopped by an end signal";
            break;
        // No system error was left behind, so the failure is put down to the encoder and not to
        // the disk.
        case 0:
            cause = "the encoder failed";
            break;
        default:
            cause = SystemWords(error);
    }
    return ShownName(name_) + ": the file could not be written (" + cause + ")";
}

// The buffer is emptied even when the write fails, so those bytes are not tried again. An empty
// buffer writes nothing and succeeds.
bool OutputFile::FlushBuffer() {
    const bool written = WriteOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return written;
}

bool OutputFile::Write(const void* bytes, std::size_t size, std::string* pError) {
    if (descriptor_ < 0) {
        *pError = WriteFailure(EBADF);
        return false;
    }
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    bool written = true;
    // Buffered bytes go out before a piece that would overflow them, which keeps the order: with
    // 60000 held and 10000 arriving, 70000 exceeds 65536, so the 60000 are written and the 10000
    // buffered. A piece of 65536 or more skips the buffer. The buffer thus never outgrows what the
    // constructor reserved.
    if (buffer_.size() + size > WriteBufferBytes) written = FlushBuffer();
    if (written && size >= WriteBufferBytes) {
        written = WriteOut(from, size);
    } else if (written) {
        buffer_.insert(buffer_.end(), from, from + size);
    }
    if (!written) *pError = WriteFailure(errno);
    return written;
}

bool OutputFile::Finish(std::string* pError) {
    if (descriptor_ < 0) {
        *pError = WriteFailure(EBADF);
        return false;
    }
    const bool flushed = FlushBuffer();
    // Read at once, before later calls can change errno. It matters only if the flush failed;
    // SyncAndClose runs even then, to close the descriptor, and overwrites the value only when a
    // step of its own fails after a good flush.
    int error = errno;
    finished_ = SyncAndClose(flushed, &error);
    if (!finished_) *pError = WriteFailure(error);
    return finished_;
}

bool OutputFile::Commit(std::string* pError) {
    // A second call after a successful commit does nothing, as the temporary file is already gone
    // from its old name.
    if (placing_ == Placing::InPlace || committed_) return true;
    if (!finished_) {
        *pError = ShownName(name_) + ": the file was not finished";
        return false;
    }
    return isNew_ ? PlaceNew(pError) : PlaceOver(pError);
}

// Owning the file here means that a failed commit destroys it on return, and its destructor
// removes the temporary.
bool PlacedFiles::Place(std::unique_ptr<OutputFile> file, std::string* pError, int frame) {
    if (!file->Commit(pError)) return false;
    if (!file->IsPlaced()) return true;
    // Compared with the target, not the given name: a picture name that is a link leads elsewhere,
    // and its full path must then be stored.
    const bool atOwnName = frame != 0 && file->TargetPath() == NumberedPictureName(picturePattern_, frame);
    // Locked only after the commit, so encoders do not wait for each other's renames.
    const std::lock_guard<std::mutex> lock(mutex_);
    placed_.push_back(
        Placed{atOwnName ? std::string() : file->TargetPath(), frame, file->Identity(), file->IsNew()});
    return true;
}

std::string PlacedFiles::PathOf(const Placed& placed) const {
    return placed.path.empty() ? NumberedPictureName(picturePattern_, placed.frame) : placed.path;
}

bool PlacedFiles::StillHolds(const std::string& path, const Placed& placed) {
    const NameStatus status = StatusOfName(path);
    return status.exists && status.identity == placed.identity;
}

std::string PlacedFiles::FirstNotOwn() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Files that replaced an old one are checked too, not just new ones.
    for (const Placed& placed : placed_) {
        const std::string path = PathOf(placed);
        if (!StillHolds(path, placed)) return path + ": another writer replaced or removed the file during this run";
    }
    return {};
}

void PlacedFiles::TakeBack() {
    const std::lock_guard<std::mutex> lock(mutex_);
    for (const Placed& placed : placed_) {
        if (!placed.isNew) continue;
        const std::string path = PathOf(placed);
        if (StillHolds(path, placed)) static_cast<void>(RemoveFileAt(path));
    }
    // Forgetting the records makes a second call harmless.
    placed_.clear();
}
