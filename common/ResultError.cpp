// The coded error's message names the operation and the code in hexadecimal.
#include "common/ResultError.h"

#include <cstdio>
#include <utility>

std::string HexResultCode(HRESULT code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    return hex;
}

ResultError::ResultError(HRESULT code, std::string operation)
    : std::runtime_error(operation + " failed with " + HexResultCode(code)),
      code_(code),
      operation_(std::move(operation)) {}
