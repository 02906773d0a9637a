// Files written so that no name ever holds part of a picture: every output goes to a
// temporary file beside its target and is renamed over the target only when it is
// whole and flushed. A killed, failed or concurrent writer leaves the old file or a
// whole new one, and a failed run takes back only the temporary files it made.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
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
    // closes it. The reason names the file and the system's cause (a full disk, the
    // file size limit, a reader that has gone).
    bool Finish(std::string* pError);
    // Puts a finished temporary file in its target's place in one rename; a file
    // written in place needs nothing.
    bool Commit(std::string* pError);

    // The reason for a failed write to this file, from the errno the write left.
    std::string WriteFailure(int error) const;

private:
    OutputFile(std::string name, std::string targetPath, std::string temporaryPath, std::FILE* stream,
               bool ownsStream);

    std::string name_;
    // The file the name's links lead to; the temporary file lies in its folder.
    std::string targetPath_;
    // Empty when the name is written in place.
    std::string temporaryPath_;
    std::FILE* stream_;
    bool ownsStream_;
    bool committed_ = false;
};

// Commits every file, in order, or stops at the first that fails, with its reason;
// the ones not yet committed are then removed with the list.
bool CommitAll(std::vector<std::unique_ptr<OutputFile>>& files, std::string* pError);
