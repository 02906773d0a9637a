// What a launcher and a window manager see of the program's messages to the root window
// of the display in DISPLAY: the startup notification's messages, a request about the
// full-screen monitors, and the startup id a window carries. Read on a connection of
// the test's own.
#pragma once

#include <array>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

class RootMessageListener {
public:
    // Listens on the root window from here on, as a launcher and as a window manager
    // would; null when the display cannot be opened.
    static std::unique_ptr<RootMessageListener> Start();
    RootMessageListener(const RootMessageListener&) = delete;
    RootMessageListener& operator=(const RootMessageListener&) = delete;
    ~RootMessageListener();

    // The next whole startup-notification message, its pieces joined up to the
    // terminating zero; empty when none comes within the time limit.
    std::string NextStartupMessage(std::chrono::milliseconds timeLimit);

    // The five numbers of the next _NET_WM_FULLSCREEN_MONITORS request; none when none
    // comes within the time limit.
    std::optional<std::array<long, 5>> NextFullScreenMonitorsRequest(std::chrono::milliseconds timeLimit);

    // Adds the atom to the root window's _NET_SUPPORTED, as a manager that offers it
    // announces it.
    void AnnounceSupport(const char* atomName);

    struct Connection;

private:
    explicit RootMessageListener(std::unique_ptr<Connection> connection);

    std::unique_ptr<Connection> connection_;
};

// The _NET_STARTUP_ID of the window (an id as xdotool prints it); empty for none.
std::string WindowStartupId(const std::string& windowId);
