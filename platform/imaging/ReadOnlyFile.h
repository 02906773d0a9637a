// Opening a picture's file for reading, by the system's own means: the path is UTF-8
// wherever the program runs.
#pragma once

// A descriptor open for reading the file at `path`, or -1 with errno set (EISDIR where
// the system refuses to open a folder). Opening a pipe
// does not wait for a writer, and the descriptor is not handed to programs started later.
int OpenReadOnly(const char* path);
