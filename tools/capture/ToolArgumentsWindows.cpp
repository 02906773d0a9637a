// The arguments on Windows: the UTF-16 command line split as the C runtime splits it, each
// argument converted to UTF-8.
#include "tools/capture/ToolArguments.h"

#include <windows.h>

#include <shellapi.h>

namespace {

// The UTF-8 form of a UTF-16 argument; false for one that holds no Unicode text.
bool ToUtf8(const wchar_t* wide, std::string* pNarrow) {
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return false;
    pNarrow->resize(static_cast<std::size_t>(size));
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide, -1, pNarrow->data(), size, nullptr, nullptr) != size) {
        return false;
    }
    // The count included the terminating zero.
    pNarrow->pop_back();
    return true;
}

}  // namespace

std::vector<std::string> ToolArguments(int, char**, std::string* pError) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        *pError = "the command line could not be read";
        return {};
    }
    std::vector<std::string> arguments;
    for (int index = 1; index < count; ++index) {
        std::string argument;
        if (!ToUtf8(wide[index], &argument)) {
            *pError = "argument " + std::to_string(index) + " is no Unicode text";
            LocalFree(wide);
            return {};
        }
        arguments.push_back(std::move(argument));
    }
    LocalFree(wide);
    return arguments;
}
