// The words and checks that the output files of every system share (OutputFile.cpp),
// for the files that make them on each system (OutputFilePosix.cpp, OutputFileWindows.cpp).
#pragma once

#include <string>

// The system's words for an errno value.
std::string SystemWords(int error);
// "standard output" for "-", the name itself otherwise.
std::string ShownName(const std::string& name);
// True, with errno EINTR, once an end signal has come: a call that was cut short by one
// (or is about to wait) is not tried again.
bool EndSignalCame();
// The reason for a name that another writer made while this run meant to make it.
std::string TakenByAnotherWriter(const std::string& name);
