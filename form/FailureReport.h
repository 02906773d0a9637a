// The words of the program's failure reports: the set-up bail-out line, the report of
// an unhandled error and the line for a failure that a procedure absorbs. All give a
// code as "0x%08X (NAME)", then the cause where one is known.
#pragma once

#include <exception>
#include <new>
#include <string>

#include "common/ResultError.h"
#include "common/StandardErrorLines.h"
#include "gfx/Desktop.h"
#include "gfx/ResultCodes.h"

// The application title, which heads the program's message boxes.
inline constexpr const char* ApplicationTitle = "Quillmere";
// The program's name as installed, which heads each of its lines on standard error.
inline constexpr const char* ProgramName = "quillmere";

// "0x88760868 (D3DERR_DEVICELOST)", or the hexadecimal alone for a code without a name.
inline std::string DescribeResultCode(HRESULT code) {
    const char* name = ResultCodeName(code);
    return name != nullptr ? HexResultCode(code) + " (" + name + ")" : HexResultCode(code);
}

// A failure that is not a ResultError, given the code that fits it best.
inline ResultError AsResultError(const std::exception& failure) {
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&failure) != nullptr;
    return ResultError(outOfMemory ? E_OUTOFMEMORY : E_FAIL, failure.what());
}

// ": no such file" after the code: the cause the platform gave, or for a code that names
// its cause by itself the words for it; empty when there is neither.
inline std::string CauseSuffix(const ResultError& error) {
    if (!error.Cause().empty()) return ": " + EscapeControlCharacters(error.Cause());
    if (error.Code() == HRESULT_ERROR_FILENAME_EXCED_RANGE) return ": path longer than the system allows";
    return std::string();
}

// "/opt/quillmere/heightmap.bmp: 0x88760B59 (D3DXERR_INVALIDDATA): no such file". A
// control character in the path is escaped, so that the report stays one line.
inline std::string SetUpFailureText(const ResultError& error) {
    return EscapeControlCharacters(error.Operation()) + ": " + DescribeResultCode(error.Code()) + CauseSuffix(error);
}

// "IDirect3DDevice8::Present failed: 0x88760868 (D3DERR_DEVICELOST)"
inline std::string UnhandledErrorText(const ResultError& error) {
    return EscapeControlCharacters(error.Operation()) + " failed: " + DescribeResultCode(error.Code()) +
           CauseSuffix(error);
}

// The error with the desktop's words for its latest failure as its cause, where it
// carries none of its own: a window, a box or a present that failed in the window
// system says why there. A failure elsewhere finds the desktop's latest call succeeded
// and its words empty.
inline ResultError WithDesktopCause(const ResultError& error, IDesktop& desktop) {
    std::string cause;
    if (!error.Cause().empty() || FAILED(desktop.GetFailureCause(&cause)) || cause.empty()) return error;
    return ResultError(error.Code(), error.Operation(), cause);
}

// One line on standard error, headed by the program's name.
inline void WriteReportLine(const std::string& text) {
    (void)WriteReportOnStandardError(ProgramName, text);
}

// What the line for a failure inside CreateNormalMap begins with: set-up goes on without
// the relief, and the square shows the blank normal map.
inline constexpr const char* ReliefNotMade = "the relief could not be made";

// Writes "what: IDirect3DTexture8::LockRect failed: 0x8876086C (D3DERR_INVALIDCALL)" for
// a failure that the procedure catching it absorbs, so that the success its caller sees
// does not hide it. Without memory even for the line, nothing is written; nor for a
// failure of no known kind, which the program never raises.
inline void ReportAbsorbedFailure(const char* what, const std::exception_ptr& failure) noexcept {
    try {
        try {
            std::rethrow_exception(failure);
        } catch (const ResultError& error) {
            WriteReportLine(std::string(what) + ": " + UnhandledErrorText(error));
        } catch (const std::exception& other) {
            WriteReportLine(std::string(what) + ": " + UnhandledErrorText(AsResultError(other)));
        }
    } catch (...) {
        // The failure stays absorbed all the same.
    }
}
