// Files written so that no name ever holds part of a picture: every output goes to a
// temporary file beside its target and is renamed over the target only when it is
// whole and flushed. A killed, failed or concurrent writer leaves the old file or a
// whole new one, and a failed run takes back only the files it made. The temporary file
// has no name while it is written, where the file system allows, so that a writer
// killed meanwhile leaves nothing beside the target either.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The name that stands for standard output.
inline constexpr const char* StandardOutputName = "-";

class OutputFile {
public:
    // Opens the name for writing, or gives nothing with the reason in *pError. "-" is
    // standard output. A name that is a link is written through to the file the link
    // leads to, and the link stays. A device or a pipe (/dev/stdout among them) is
    // written in place, since nothing can be renamed over it.
    static std::unique_ptr<OutputFile> Create(const std::string& name, std::string* pError);

    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // A temporary file that was not committed is removed.
    ~OutputFile();

    // The open stream, for encoders that write through stdio.
    std::FILE* Stream() const { return stream_; }
    const std::string& Name() const { return name_; }

    // False with the reason when the bytes could not all be written.
    bool Write(const void* bytes, std::size_t size, std::string* pError);
    // After the last write: flushes, and for a temporary file syncs it to the disk and
    // closes it (an unnamed one when it has its name). The reason names the file and the system's cause (a full disk, the
    // file size limit, a reader that has gone).
    bool Finish(std::string* pError);
    // Puts a finished temporary file in its target's place in one rename; a file
    // written in place needs nothing.
    bool Commit(std::string* pError);

    // The reason for a failed write to this file, from the errno the write left.
    std::string WriteFailure(int error) const;

    // True when the target did not exist before: a new file, which a failed run may
    // take back once it is in place.
    bool IsNew() const { return isNew_; }
    const std::string& TargetPath() const { return targetPath_; }
    // The finished file's identity, by which a later removal knows it is still the one.
    dev_t Device() const { return device_; }
    ino_t Inode() const { return inode_; }

private:
    // How the written file comes to its target's name.
    enum class Placing {
        // Written at the name itself: standard output, a device, a pipe.
        InPlace,
        // A file without a name until it is whole, then linked beside its target and
        // renamed over it.
        FromUnnamed,
        // A temporary file beside the target from the start, renamed over it.
        FromNamed,
    };

    OutputFile(std::string name, std::string targetPath, Placing placing, std::string temporaryPath,
               std::FILE* stream, bool ownsStream, bool isNew);

    std::string name_;
    // The file the name's links lead to; the temporary file lies in its folder.
    std::string targetPath_;
    Placing placing_;
    // The temporary file's name beside the target; an unnamed file's only once it is whole.
    std::string temporaryPath_;
    std::FILE* stream_;
    bool ownsStream_;
    bool isNew_;
    bool finished_ = false;
    bool committed_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// The files a run has put in place, from any thread. A run that fails takes back the
// ones it made anew; a file it replaced stays whole and new, since the old one is gone.
class PlacedFiles {
public:
    // Commits the finished file and records it. False with the reason when the rename
    // failed; the file is then removed with its temporary.
    bool Place(std::unique_ptr<OutputFile> file, std::string* pError);
    // Removes every new file placed so far that its name still holds: one a concurrent
    // writer has put in its place since is not this run's to remove.
    void TakeBack();

private:
    struct Placed {
        std::string path;
        dev_t device;
        ino_t inode;
    };
    std::mutex mutex_;
    std::vector<Placed> made_;
};
