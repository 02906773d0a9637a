// The error that carries a 32-bit result code, the operation that raised it and, where
// the platform said why, the cause in a few words. A failing platform call or an
// arithmetic fault becomes one of these and leaves the running procedure at once, until
// a procedure that traps errors catches it.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// A result code: negative is a failure, zero or positive a success.
using HRESULT = std::int32_t;

constexpr bool FAILED(HRESULT code) { return code < 0; }
constexpr bool SUCCEEDED(HRESULT code) { return code >= 0; }

// Codes of the arithmetic faults. The conversion overflow is the one a number
// conversion raises when its result does not fit; the three floating-point codes
// are the faults of an operation whose result is not a finite number.
inline constexpr HRESULT ERR_CONVERSION_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT ERR_FLOAT_DIVIDE_BY_ZERO = static_cast<HRESULT>(0xC000008Eu);
inline constexpr HRESULT ERR_FLOAT_INVALID_OPERATION = static_cast<HRESULT>(0xC0000090u);
inline constexpr HRESULT ERR_FLOAT_OVERFLOW = static_cast<HRESULT>(0xC0000091u);

class ResultError : public std::runtime_error {
public:
    ResultError(HRESULT code, std::string operation, std::string cause = std::string());

    HRESULT Code() const { return code_; }
    // What raised the error, for example "IDirect3DDevice8::Present" or a file path.
    const std::string& Operation() const { return operation_; }
    // Why, for example "no such file"; empty when the platform gave no cause.
    const std::string& Cause() const { return cause_; }

private:
    HRESULT code_;
    std::string operation_;
    std::string cause_;
};

// The code as "0x" and eight upper-case hexadecimal digits, for example "0x88760868".
std::string HexResultCode(HRESULT code);

// Shows the text on one line: each control character (a line break, a tab, an escape)
// becomes a backslash sequence ("\n", "\t", "\x1B"); every other byte stays.
std::string EscapeControlCharacters(const std::string& text);
