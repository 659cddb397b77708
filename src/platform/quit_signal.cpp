// The quit signal handlers: they only raise a flag; the program ends from its next poll or wait.
#include "platform/quit_signal.h"

#include <csignal>

namespace brax {
namespace {

std::atomic<bool> quit_signalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the handler must not take a lock");

extern "C" void on_quit_signal(int) {
    quit_signalled.store(true);
}

}  // namespace

const std::atomic<bool>& install_quit_signals() {
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return quit_signalled;
}

}  // namespace brax
