// The leak check before the end of the process, where the build has LeakSanitizer.
#include "platform/process/LeakCheck.h"

#if defined(QUILLMERE_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

void CheckForLeaksBeforeTheEnd() {
#if defined(QUILLMERE_LEAK_CHECK)
    __lsan_do_leak_check();
#endif
}
