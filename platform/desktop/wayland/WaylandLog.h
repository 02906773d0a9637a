// libwayland's error lines, which it writes on standard error, SDL's connection's as
// well as the trial's: kept from there so that the program's one line can give the last.
#pragma once

#include <string>

// From here on libwayland's lines are kept, the last one for LastWaylandWords, cleared.
void KeepWaylandLinesFromStandardError();

// libwayland's last error since KeepWaylandLinesFromStandardError, without its heading
// ("XDG_RUNTIME_DIR is invalid or not set in the environment."); empty for none.
std::string LastWaylandWords();
