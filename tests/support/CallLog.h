// The one ordered record of every call the program makes on the test doubles, with the
// failures a test asks the doubles to give. Each call is kept with its operation name
// and its arguments as text, so that a test compares whole sequences of strings like
//   "IDirect3DDevice8::SetRenderState(D3DRS_TEXTUREFACTOR, 0x0080CFE3)".
// Argument text: counts, sizes and indices in decimal; enumerations by their names
// (D3DFMT_A8R8G8B8, D3DTSS_COLOROP), and a state's value by the name it has in the
// enumeration that state takes (D3DTOP_MODULATE, D3DTA_TEXTURE, FALSE), from the one
// table in EnumNames.h; other values, flags, colours and vertex formats as 0x%08X;
// floats as %g; strings in double quotes; pointers by the name of the double they
// address, "null", or "ptr" for other memory.
// Pure out-parameters are left out. A texture's calls name the texture first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/ResultError.h"

struct RecordedCall {
    std::string name;               // "IDirect3DDevice8::Present"
    std::vector<std::string> args;  // formatted as above
    // The raw pointers among the arguments, in order, for identity checks.
    std::vector<const void*> pointers;
    // A copy of the memory the call was given: the vertices of DrawPrimitiveUP, the
    // presentation parameters of CreateDevice.
    std::vector<std::uint8_t> bytes;

    // "name(arg, arg, ...)"
    std::string Text() const;

    // The copied bytes read back as a record of type T (they must be exactly its size).
    template <typename T>
    T BytesAs() const {
        static_assert(std::is_trivially_copyable_v<T>);
        T value{};
        if (bytes.size() == sizeof(T)) std::memcpy(&value, bytes.data(), sizeof(T));
        return value;
    }
};

std::string Dec(long long value);
std::string Hex(std::uint32_t value);
std::string Flt(double value);
std::string Str(std::string_view text);
std::string Bool(bool value);

class CallLog {
public:
    // Appends the call. Returns the failure code a test asked for at this call, or 0.
    HRESULT Record(RecordedCall call);

    const std::vector<RecordedCall>& Calls() const { return calls_; }
    // The calls' texts from index `from` on, optionally only those whose name starts
    // with `prefix` (for example "IDirect3DDevice8::").
    std::vector<std::string> Texts(std::size_t from = 0, std::string_view prefix = {}) const;
    // How many calls carry exactly this operation name.
    std::size_t CountOf(std::string_view name) const;
    // Index one past the last call: a mark for Texts(from).
    std::size_t Size() const { return calls_.size(); }

    // Names the memory a pointer argument addresses; unnamed memory shows as "ptr".
    void Name(const void* address, std::string label);
    void Unname(const void* address);
    std::string Describe(const void* address) const;

    // Failure injection. Calls are counted from 1, from the start or from the last
    // StartCounting(); FailCall(n) fails the nth counted call.
    void StartCounting() { counted_ = 0; }
    void FailCall(std::size_t n, HRESULT code);
    // Fails the occurrence-th call of the operation made after this request, once.
    void FailOperation(std::string name, HRESULT code, std::size_t occurrence = 1);
    // Fails every call of the operation from now on.
    void FailOperationFromNowOn(std::string name, HRESULT code);
    // Forgets every failure still waiting, so that the calls after it succeed. For where
    // the test's objects are released by destructors (a failure thrown there would end
    // the whole test program, not the one case) and for after the end of the process.
    void EndFailures();

private:
    struct NamedFailure {
        std::string name;
        HRESULT code;
        std::size_t callsToSkip;  // calls of that name still to pass before the failure
        bool lasting;
    };

    std::vector<RecordedCall> calls_;
    std::map<const void*, std::string> names_;
    std::size_t counted_ = 0;
    std::map<std::size_t, HRESULT> failAtCount_;
    std::vector<NamedFailure> namedFailures_;
};
