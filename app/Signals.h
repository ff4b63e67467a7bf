// SIGTERM, SIGINT and SIGHUP as a request to quit, seen by the frame loop.
#pragma once

namespace app {

struct QuitSignals {
    // Installs the handlers (once per process). They only note the signal; the program quits on its
    // next check as a player's quit would: the store flushed, every scene torn down.
    static void Install();
    // The signal that asked the program to end, or 0.
    static int Received();
    static void Clear();  // for tests that raise a signal in-process
};

}  // namespace app
