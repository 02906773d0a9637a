// A platform call checked as it returns, its method's name taken from the call itself:
// CHECKED_CALL(Device, BeginScene()) makes the call and, when it fails, raises a
// ResultError for "IDirect3DDevice8::BeginScene" with the object's words for which
// refusal it met. So each step of a frame or of set-up is written once, as the call it is.
#pragma once

#include <string>
#include <string_view>

#include "common/ResultError.h"
#include "gfx/CountedRef.h"
#include "gfx/D3D8.h"
#include "gfx/D3DX8.h"

// The interface name that heads a checked call's operation, for each platform object
// that keeps words for its refusals (GetFailureCause).
template <typename Interface>
inline constexpr const char* InterfaceName = nullptr;
template <>
inline constexpr const char* InterfaceName<IDirect3D8> = "IDirect3D8";
template <>
inline constexpr const char* InterfaceName<IDirect3DDevice8> = "IDirect3DDevice8";
template <>
inline constexpr const char* InterfaceName<ID3DX8> = "ID3DX8";

// "IDirect3DDevice8::Clear" for the call written "Clear(0, nullptr, ...)" on a device.
template <typename Interface>
std::string CheckedCallOperation(const char* callText) {
    static_assert(InterfaceName<Interface> != nullptr, "a checked call names its interface");
    const std::string_view call(callText);
    return std::string(InterfaceName<Interface>) + "::" + std::string(call.substr(0, call.find('(')));
}

// Raises a ResultError for a failed call on object, with the object's words for which
// refusal it was as the cause; a success passes through. Without the words the report
// still gives the call and the code.
template <typename Interface>
void CheckCall(const CountedRef<Interface>& object, HRESULT code, const char* callText) {
    if (SUCCEEDED(code)) return;
    std::string cause;
    if (FAILED(object->GetFailureCause(&cause))) cause.clear();
    throw ResultError(code, CheckedCallOperation<Interface>(callText), cause);
}

// Calls object->call and checks its result as above, naming the method written in call.
#define CHECKED_CALL(object, call) CheckCall((object), (object)->call, #call)
