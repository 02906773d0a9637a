// The leak check of a sanitizer build, run before the process ends at once: an end
// through std::_Exit skips LeakSanitizer's own check at exit.
#pragma once

// In a build with AddressSanitizer, checks now for memory that nothing refers to any
// more, as LeakSanitizer does at exit: a leak is reported on standard error and ends
// the process with LeakSanitizer's status. In any other build it does nothing.
void CheckForLeaksBeforeTheEnd();
