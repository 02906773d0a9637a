// The tool's command-line arguments as the names it opens take them: as given on POSIX
// systems, in UTF-8 on Windows (read from the system's UTF-16 command line, since the
// narrow arguments there hold only what the code page can say).
#pragma once

#include <string>
#include <vector>

// Every argument after the program's name; nothing, with *pError, when the system's
// command line cannot be read.
std::vector<std::string> ToolArguments(int argc, char** argv, std::string* pError);
