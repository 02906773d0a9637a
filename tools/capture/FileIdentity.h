// What a name holds and which file it is, as the capture tool asks its system: a file's
// identity (its device and number on POSIX systems, its volume and index on Windows) tells
// whether two names lead to one file, and whether a name still holds the file a run put
// there. Names are UTF-8 on Windows and bytes elsewhere.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct NameStatus {
    bool exists = false;
    // The name is a symbolic link (which may lead nowhere).
    bool isLink = false;
    // The file it leads to, when it exists.
    FileIdentity identity;
};

// What the name holds, links followed; "-" is the file standard output holds open.
NameStatus StatusOfName(const std::string& name);

// The identity of the file an open descriptor holds, or false.
bool IdentityOfDescriptor(int descriptor, FileIdentity* pIdentity);

// Removes the file the path names; false when it could not.
bool RemoveFileAt(const std::string& path);

// The name as the standard library's path: its bytes on POSIX systems, its UTF-8 read as
// Unicode on Windows (empty for bytes that are no UTF-8).
std::filesystem::path PathOfName(const std::string& name);
