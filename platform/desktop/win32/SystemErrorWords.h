// The system's own words for the error of its latest call on this thread, as the
// Windows parts of the platform report it: "CreateWindowExW failed: <words>".
#pragma once

#include <string>

// "<call> failed: " and the system's text for GetLastError(), without its line break.
std::string LastSystemErrorWords(const char* call);
