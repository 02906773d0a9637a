// Where the running executable lies, as the system says: the one question the process
// services ask each system in its own way. It uses neither the platform's names nor the
// system's, so that each system's answer is given in a file of its own.
#pragma once

#include <string>

enum class ExecutablePathFound {
    Yes,
    // Its path is longer than the system takes.
    TooLong,
    // The system does not say, or says something that is no absolute path.
    No,
};

// What ends an executable's file name on this system and is no part of the program's
// name: ".exe" on Windows, nothing elsewhere.
extern const char* const ExecutableFileSuffix;

// The running executable's absolute path in UTF-8, its folders separated by '/'. *pPath
// is left as it was unless the path is found.
ExecutablePathFound FindExecutablePath(std::string* pPath);
