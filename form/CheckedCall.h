// A platform call checked as it returns, its method's name taken from the call itself:
// CHECKED_CALL(Device, BeginScene()) makes the call and, when it fails, raises a
// ResultError for "IDirect3DDevice8::BeginScene" with the object's words for which
// refusal it met. So each step of a frame or of set-up is written once, as the call it
// is, whatever platform object it is made on.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "common/ResultError.h"
#include "gfx/CountedRef.h"
#include "gfx/D3D8.h"
#include "gfx/D3DX8.h"
#include "gfx/Desktop.h"
#include "gfx/DirectX8.h"

// The interface name that heads a checked call's operation, for each platform object
// the program calls.
template <typename Interface>
inline constexpr const char* InterfaceName = nullptr;
template <>
inline constexpr const char* InterfaceName<IDirectXFactory> = "IDirectXFactory";
template <>
inline constexpr const char* InterfaceName<IDirectX8> = "IDirectX8";
template <>
inline constexpr const char* InterfaceName<IDirect3D8> = "IDirect3D8";
template <>
inline constexpr const char* InterfaceName<IDirect3DDevice8> = "IDirect3DDevice8";
template <>
inline constexpr const char* InterfaceName<IDirect3DTexture8> = "IDirect3DTexture8";
template <>
inline constexpr const char* InterfaceName<ID3DX8> = "ID3DX8";
template <>
inline constexpr const char* InterfaceName<IDesktop> = "IDesktop";

// The object a checked call is made on, whether a member holds it counted (the device,
// the textures) or by reference (the desktop, the factory).
template <typename Interface>
Interface* CalledObject(const CountedRef<Interface>& held) {
    return held.Get();
}
template <typename Interface>
Interface* CalledObject(CountedRef<Interface>& held) {
    return held.Get();
}
template <typename Interface>
Interface* CalledObject(Interface& object) {
    return &object;
}

// "IDirect3DDevice8::Clear" for the call written "Clear(0, nullptr, ...)" on a device.
template <typename Interface>
std::string CheckedCallOperation(const char* callText) {
    static_assert(InterfaceName<Interface> != nullptr, "a checked call names its interface");
    const std::string_view call(callText);
    return std::string(InterfaceName<Interface>) + "::" + std::string(call.substr(0, call.find('(')));
}

// Raises a ResultError for a failed call on object with the operation, and the object's
// words for which refusal it was as the cause where the object keeps words (the factory
// keeps none). Without the words the report still gives the operation and the code.
template <typename Interface>
[[noreturn]] void RaiseCallFailure(Interface* object, HRESULT code, std::string operation) {
    std::string cause;
    if constexpr (requires { object->GetFailureCause(&cause); }) {
        if (FAILED(object->GetFailureCause(&cause))) cause.clear();
    }
    throw ResultError(code, std::move(operation), std::move(cause));
}

// Checks a call's result as above, naming the method written in callText; a success
// passes through.
template <typename Interface>
void CheckCall(Interface* object, HRESULT code, const char* callText) {
    if (FAILED(code)) RaiseCallFailure(object, code, CheckedCallOperation<Interface>(callText));
}

// Checks the result of a call that reads a file; its failure names the file, not the
// method, so that the report says which file is missing or unreadable.
template <typename Interface>
void CheckFileCall(Interface* object, HRESULT code, const std::string& path) {
    if (FAILED(code)) RaiseCallFailure(object, code, path);
}

// Calls object->call and checks its result as above, naming the method written in call.
#define CHECKED_CALL(object, call) CheckCall(CalledObject(object), CalledObject(object)->call, #call)
// The same for a call that reads the file at path, naming the file.
#define CHECKED_FILE_CALL(object, path, call) CheckFileCall(CalledObject(object), CalledObject(object)->call, (path))
