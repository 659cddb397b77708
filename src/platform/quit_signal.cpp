// The quit signal handlers: they raise a flag and write a byte down a pipe; the program ends
// from its next poll or wait, or at once where a thread sleeps on the pipe.
#include "platform/quit_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace brax {
namespace {

std::atomic<bool> quit_signalled{false};
std::atomic<int> wake_fd{-1};  // the pipe's write end
int read_fd = -1;
static_assert(std::atomic<bool>::is_always_lock_free, "the handler must not take a lock");
static_assert(std::atomic<int>::is_always_lock_free, "the handler must not take a lock");

extern "C" void on_quit_signal(int) {
    quit_signalled.store(true);
    int fd = wake_fd.load();
    if (fd >= 0) {
        char byte = 'q';
        [[maybe_unused]] ssize_t n = write(fd, &byte, 1);  // a full pipe is woken already
    }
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

int quit_signal_fd() {
    if (read_fd >= 0) return read_fd;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    read_fd = fds[0];
    wake_fd.store(fds[1]);
    if (quit_signalled.load()) on_quit_signal(0);
    return read_fd;
}

}  // namespace brax
