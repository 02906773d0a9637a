// The end of the process after a console event on Windows, in a file of its own: the
// standard streams' header speaks the platform's types, which windows.h declares too.
#include "platform/process/EndSignals.h"
#include "platform/process/StandardStreams.h"

void EndProcessBySignal(int number) {
    FlushAndEndProcess(128 + number);
}
