// The quit signals: a handler that sets a flag, nothing more (nothing else is safe in a handler).
#include "app/Signals.h"

#include <csignal>
#include <initializer_list>

namespace app {

namespace {
volatile std::sig_atomic_t g_received = 0;

void note(int signo) { g_received = signo; }
}  // namespace

void QuitSignals::Install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = &note;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a console script read from a pipe wakes from its read and ends there.
    action.sa_flags = 0;
    for (int signo : {SIGTERM, SIGINT, SIGHUP}) sigaction(signo, &action, nullptr);
}

int QuitSignals::Received() { return g_received; }

void QuitSignals::Clear() { g_received = 0; }

}  // namespace app
