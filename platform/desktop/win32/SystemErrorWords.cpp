// The system's text for an error code, in UTF-8.
#include "platform/desktop/win32/SystemErrorWords.h"

#include <windows.h>

std::string LastSystemErrorWords(const char* call) {
    const DWORD error = GetLastError();
    wchar_t* wide = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&wide), 0, nullptr);
    std::string words;
    if (length > 0) {
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
        if (bytes > 0) {
            words.resize(static_cast<std::size_t>(bytes));
            WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(length), words.data(), bytes, nullptr, nullptr);
        }
    }
    if (wide != nullptr) LocalFree(wide);
    // The system's text ends with a line break, and sometimes a stop before it.
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == ' ' ||
                              words.back() == '.')) {
        words.pop_back();
    }
    if (words.empty()) words = "system error " + std::to_string(error);
    return std::string(call) + " failed: " + words;
}
