// What a launcher sees of a program's startup notification on the display in DISPLAY:
// the messages sent to the root window, and the startup id a window carries. Read on a
// connection of the test's own.
#pragma once

#include <chrono>
#include <memory>
#include <string>

class StartupNoticeListener {
public:
    // Listens on the root window from here on; null when the display cannot be opened.
    static std::unique_ptr<StartupNoticeListener> Start();
    StartupNoticeListener(const StartupNoticeListener&) = delete;
    StartupNoticeListener& operator=(const StartupNoticeListener&) = delete;
    ~StartupNoticeListener();

    // The next whole message, its pieces joined up to the terminating zero; empty when
    // none comes within the time limit.
    std::string NextMessage(std::chrono::milliseconds timeLimit);

    struct Connection;

private:
    explicit StartupNoticeListener(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> connection_;
};

// The _NET_STARTUP_ID of the window (an id as xdotool prints it); empty for none.
std::string WindowStartupId(const std::string& windowId);
