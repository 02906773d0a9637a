// Opening a picture's file on a POSIX system, where a path is its bytes.
#include "platform/imaging/ReadOnlyFile.h"

#include <fcntl.h>

int OpenReadOnly(const char* path) {
    return open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}
