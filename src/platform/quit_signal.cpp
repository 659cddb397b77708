// The quit signal handlers. The first request raises a flag and writes a byte down a pipe; the
// program ends from its next poll or wait, at once where a thread sleeps on the pipe. A second
// one cannot wait for that, so it cleans up and dies right here.
#include "platform/quit_signal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/abrupt_end.h"

namespace brax {
namespace {

std::atomic<bool> quit_signalled{false};
std::atomic<int> requests{0};
std::atomic<int> wake_fd{-1};  // the pipe's write end
int read_fd = -1;
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the handler must not take a lock");

constexpr int kAsking[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

extern "C" void on_quit_signal(int signal) {
    int saved_errno = errno;
    bool insists = requests.fetch_add(1) > 0 && (signal == SIGINT || signal == SIGTERM);
    quit_signalled.store(true);
    if (int fd = wake_fd.load(); fd >= 0) {
        char byte = 'q';
        [[maybe_unused]] ssize_t n = write(fd, &byte, 1);  // a full pipe is awake already
    }
    if (insists) {
        remove_partial_files();
        struct sigaction fatal {};
        fatal.sa_handler = SIG_DFL;
        sigemptyset(&fatal.sa_mask);
        sigaction(signal, &fatal, nullptr);
        // Blocked while the handler runs, so delivered the moment it returns.
        raise(signal);
    }
    errno = saved_errno;
}

}  // namespace

const std::atomic<bool>& install_quit_signals() {
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    for (int s : kAsking) sigaddset(&action.sa_mask, s);
    // Reads and writes carry on across the signal; the waits that must notice it have
    // deadlines of their own.
    action.sa_flags = SA_RESTART;
    for (int s : kAsking) sigaction(s, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    return quit_signalled;
}

int quit_signal_fd() {
    if (read_fd >= 0) return read_fd;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    read_fd = fds[0];
    wake_fd.store(fds[1]);
    if (quit_signalled.load()) {
        char byte = 'q';
        [[maybe_unused]] ssize_t n = write(fds[1], &byte, 1);
    }
    return read_fd;
}

}  // namespace brax
