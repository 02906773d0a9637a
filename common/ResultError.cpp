// The coded error's message names the operation and the code in hexadecimal.
#include "common/ResultError.h"

#include <cstdio>

namespace {

std::string DescribeFailure(HRESULT code, const std::string& operation) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(code));
    return operation + " failed with " + hex;
}

}  // namespace

ResultError::ResultError(HRESULT code, std::string operation)
    : std::runtime_error(DescribeFailure(code, operation)), code_(code), operation_(std::move(operation)) {}
