// What a trial connection to a window system finds: why its display cannot be reached,
// and the words of a wait for its server's answer that ended without one.
#pragma once

#include <optional>
#include <string>

#include "platform/process/DescriptorWait.h"

// Why a display cannot be reached; none when it answered.
using Unreachable = std::optional<std::string>;

// Why a wait for a trial connection's answer ended without one: none when the answer
// came. An end signal that came meanwhile ends the process by that signal.
Unreachable UnansweredWait(DescriptorWaitOutcome outcome);
