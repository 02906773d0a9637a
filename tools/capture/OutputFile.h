// Files written so that no name ever holds part of a picture: every output goes to a
// temporary file beside its target and is put in place only when it is whole and
// flushed. A killed, failed or concurrent writer leaves the old file or a whole new one,
// and a failed run takes back only the files it made. The temporary file has no name
// while it is written, where the file system allows, so that a writer killed meanwhile
// leaves nothing beside the target either. A name that held nothing when the run began
// is never taken from another writer that made it since: it is made only where it is
// still free. Every call that may wait (an open of a pipe, a write into one, a sync)
// gives way to an end signal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/capture/FileIdentity.h"

// The name that stands for standard output.
inline constexpr const char* StandardOutputName = "-";

// What a name held when the run began, as the run's check of its names found it.
enum class NameAtStart {
    // Not checked before: what the name holds when its file is created counts.
    Unchecked,
    // Nothing: the run makes the file only where the name is still free.
    Absent,
    // A file, which the run's file replaces.
    Present,
};

class OutputFile {
public:
    // Opens the name for writing, or gives nothing with the reason in *pError. "-" is
    // standard output. A name that is a link is written through to the file the link
    // leads to, and the link stays. A device or a pipe (/dev/stdout among them) is
    // written in place, since nothing can be renamed over it (on POSIX systems; on
    // Windows only standard output is, and every other name is a file's). A name that was
    // absent at the start and holds a file now was made by another writer meanwhile:
    // refused.
    static std::unique_ptr<OutputFile> Create(const std::string& name, NameAtStart atStart, std::string* pError);
    static std::unique_ptr<OutputFile> Create(const std::string& name, std::string* pError) {
        return Create(name, NameAtStart::Unchecked, pError);
    }

    // A reader that has gone and a file past the size limit become failed writes with
    // their reasons rather than signals that end the process (SIGPIPE and SIGXFSZ are
    // ignored where the system has them). False when the system refused.
    static bool KeepWriteFailuresAsErrors();

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A temporary file that was not committed is removed.
    ~OutputFile();

    const std::string& Name() const { return name_; }
    // The open descriptor, for settings of the file written in place (a pipe's size).
    int Descriptor() const { return descriptor_; }

    // False with the reason when the bytes could not all be written, an end signal among
    // the reasons.
    bool Write(const void* bytes, std::size_t size, std::string* pError);
    // After the last write: flushes, and for a temporary file syncs it to the disk and
    // closes it (an unnamed one when it has its name). The reason names the file and the
    // system's cause (a full disk, the file size limit, a reader that has gone).
    bool Finish(std::string* pError);
    // Puts a finished temporary file in its target's place: over the old file in one
    // rename, or, for a new file, only where the name is still free. A file written in
    // place needs nothing.
    bool Commit(std::string* pError);

    // The reason for a failed write to this file, from the errno the write left.
    std::string WriteFailure(int error) const;

    // True when the target did not exist when the file was created: a new file, which a
    // failed run may take back once it is in place.
    bool IsNew() const { return isNew_; }
    // True for a file put in place by Commit, false for one written in place.
    bool IsPlaced() const { return placing_ != Placing::InPlace; }
    const std::string& TargetPath() const { return targetPath_; }
    // The finished file's identity, by which a later removal knows it is still the one.
    const FileIdentity& Identity() const { return identity_; }

private:
    // How the written file comes to its target's name.
    enum class Placing {
        // Written at the name itself: standard output, a device, a pipe.
        InPlace,
        // A file without a name until it is whole, then linked at its target (a new
        // one) or beside it and renamed over it.
        FromUnnamed,
        // A temporary file beside the target from the start, renamed to it.
        FromNamed,
    };

    OutputFile(std::string name, std::string targetPath, Placing placing, std::string temporaryPath, int descriptor,
               bool ownsDescriptor, bool isNew);

    // Writes the bytes whole to the descriptor, waiting where a pipe is full; errno on a
    // failure.
    bool WriteOut(const std::uint8_t* bytes, std::size_t size);
    bool FlushBuffer();
    // After the flush (`finished` when it wrote everything): syncs a file to be placed
    // and keeps its identity, and closes what needs closing. False, with errno's value in
    // *pError, when that failed.
    bool SyncAndClose(bool finished, int* pError);
    // Gives the finished file its target's name; the reason on a failure.
    bool PlaceNew(std::string* pError);
    bool PlaceOver(std::string* pError);

    std::string name_;
    // The file the name's links lead to; the temporary file lies in its folder.
    std::string targetPath_;
    Placing placing_;
    // The temporary file's name beside the target; an unnamed file's only once it is whole.
    std::string temporaryPath_;
    int descriptor_;
    bool ownsDescriptor_;
    bool isNew_;
    bool finished_ = false;
    bool committed_ = false;
    FileIdentity identity_;
    // Bytes gathered into writes of a useful size; an encoder hands over small pieces.
    std::vector<std::uint8_t> buffer_;
};

// The files a run has put in place, from any thread. A run that fails takes back the
// ones it made anew; a file it replaced stays whole and new, since the old one is gone.
// A numbered picture at its own name is kept as its frame number alone, so that a run of
// a million pictures with long names holds a few numbers each, not each name.
class PlacedFiles {
public:
    // `picturePattern` names the numbered pictures of the run by their frames, as
    // NumberedPictureName does; empty for a run without them.
    explicit PlacedFiles(std::string picturePattern = {}) : picturePattern_(std::move(picturePattern)) {}

    // Commits the finished file and records it; `frame` is the number of a picture of
    // the pattern, 0 for any other file. False with the reason when it could not be put
    // in place; the file is then removed with its temporary.
    bool Place(std::unique_ptr<OutputFile> file, std::string* pError, int frame = 0);
    // The reason, or empty, when a file placed so far is no longer the one this run put
    // under its name: another writer has replaced or removed it since.
    std::string FirstNotOwn() const;
    // Removes every new file placed so far that its name still holds: one a concurrent
    // writer has put in its place since is not this run's to remove.
    void TakeBack();

private:
    struct Placed {
        // Empty for a picture at the pattern's name of its frame.
        std::string path;
        int frame;
        FileIdentity identity;
        bool isNew;
    };
    std::string PathOf(const Placed& placed) const;
    // True while the file the path names is still the one placed there.
    static bool StillHolds(const std::string& path, const Placed& placed);

    const std::string picturePattern_;
    mutable std::mutex mutex_;
    std::vector<Placed> placed_;
};
