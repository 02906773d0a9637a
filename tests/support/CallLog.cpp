// Recording, formatting and the failure rules of the shared call log.
#include "tests/support/CallLog.h"

#include <cstdio>

// Keeps every call in order as a name with argument texts, and decides in the same step whether
// that call is to fail. The free functions format single values and Text joins them, while Texts
// and CountOf read the list back. FailCall and the two FailOperation requests only store rules;
// Record matches them against its counter and the call's name.
std::string RecordedCall::Text() const {
    std::string text = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i > 0) text += ", ";
        text += args[i];
    }
    return text + ")";
}

std::string Dec(long long value) {
    return std::to_string(value);
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string Flt(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Str(std::string_view text) {
    std::string quoted = "\"";
    quoted += text;
    quoted += '"';
    return quoted;
}

std::string Bool(bool value) {
    return value ? "true" : "false";
}

HRESULT CallLog::Record(RecordedCall call) {
    // Copied first, because the call is moved into the list on the next line and the rules below
    // still need its name.
    const std::string name = call.name;
    calls_.push_back(std::move(call));
    ++counted_;

    HRESULT result = 0;
    if (auto at = failAtCount_.find(counted_); at != failAtCount_.end()) {
        result = at->second;
        failAtCount_.erase(at);
    }
    for (auto rule = namedFailures_.begin(); rule != namedFailures_.end();) {
        if (rule->name != name) {
            ++rule;
            continue;
        }
        // An occurrence of 3 is stored as 2 skips: two calls lower it to 0, and the third fails.
        if (rule->callsToSkip > 0) {
            --rule->callsToSkip;
            ++rule;
            continue;
        }
        // The counted failure wins over named ones, and the earliest named rule over later ones; a
        // one-time rule that loses is spent all the same.
        if (result == 0) result = rule->code;
        rule = rule->lasting ? rule + 1 : namedFailures_.erase(rule);
    }
    return result;
}

std::vector<std::string> CallLog::Texts(std::size_t from, std::string_view prefix) const {
    std::vector<std::string> texts;
    for (std::size_t i = from; i < calls_.size(); ++i) {
        if (calls_[i].name.starts_with(prefix)) texts.push_back(calls_[i].Text());
    }
    return texts;
}

std::size_t CallLog::CountOf(std::string_view name) const {
    std::size_t count = 0;
    for (const RecordedCall& call : calls_) count += call.name == name ? 1 : 0;
    return count;
}

void CallLog::Name(const void* address, std::string label) {
    names_[address] = std::move(label);
}

void CallLog::Unname(const void* address) {
    names_.erase(address);
}

std::string CallLog::Describe(const void* address) const {
    if (address == nullptr) return "null";
    auto named = names_.find(address);
    return named != names_.end() ? named->second : "ptr";
}

void CallLog::FailCall(std::size_t n, HRESULT code) {
    failAtCount_[n] = code;
}

void CallLog::FailOperation(std::string name, HRESULT code, std::size_t occurrence) {
    // An occurrence of 0 counts as 1; subtracting from it would wrap the unsigned number to a huge
    // skip.
    namedFailures_.push_back({std::move(name), code, occurrence > 0 ? occurrence - 1 : 0, false});
}

void CallLog::FailOperationFromNowOn(std::string name, HRESULT code) {
    namedFailures_.push_back({std::move(name), code, 0, true});
}

void CallLog::EndFailures() {
    failAtCount_.clear();
    namedFailures_.clear();
}
