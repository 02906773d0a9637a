// The coded error's message names the operation and the code in hexadecimal; control
// characters are escaped so that a report stays one line.
#include "common/ResultError.h"

#include <cstdio>
#include <utility>

std::string HexResultCode(HRESULT code) {
    // The longest result, "0x" with eight digits and the terminating zero, takes 11 bytes.
    char hex[16];
    // The cast prints a negative code as its bit pattern: -2147352566 gives 0x8002000A.
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    return hex;
}

// The base class is built first, so the message copies the operation before it is moved from.
ResultError::ResultError(HRESULT code, std::string operation, std::string cause)
    : std::runtime_error(operation + " failed with " + HexResultCode(code)),
      code_(code),
      operation_(std::move(operation)),
      cause_(std::move(cause)) {}

std::string EscapeControlCharacters(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char character : text) {
        // Where char is signed, 0xC3 would compare as -61 and be escaped; as unsigned, UTF-8 bytes
        // pass unchanged.
        const auto byte = static_cast<unsigned char>(character);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += character;
            continue;
        }
        switch (character) {
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            case '\t':
                escaped += "\\t";
                break;
            default: {
                char hex[8];
                // Two digits always suffice for one byte: 0x7F becomes \x7F, five bytes with the
                // terminator.
                std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(byte));
                escaped += hex;
                break;
            }
        }
    }
    return escaped;
}
