// The registry of partial files: a list that only grows, of slots that are never reused, so a
// signal handler can walk it at any moment without a lock while the writing thread adds to it.
#include "platform/abrupt_end.h"

#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace brax {

struct PartialFileSlot {
    std::atomic<bool> live{false};  // set once the file exists; the fields below are written first
    int dir_fd = -1;
    char name[NAME_MAX + 1] = {};
    PartialFileSlot* next = nullptr;  // fixed before the slot is published
};

namespace {

std::atomic<PartialFileSlot*> slots{nullptr};
std::atomic<int> last_words_fd{2};
static_assert(std::atomic<PartialFileSlot*>::is_always_lock_free &&
                  std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler reads these");

void write_all(int fd, const char* text) noexcept {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    while (length > 0) {
        ssize_t n = write(fd, text, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        text += n;
        length -= static_cast<std::size_t>(n);
    }
}

// "brax3d: MESSAGE" as one line on the standard error the program started with.
void say_last_words(const char* message) noexcept {
    const int fd = last_words_fd.load();
    write_all(fd, "brax3d: ");
    write_all(fd, message);
    write_all(fd, "\n");
}

// Blocks every signal in this thread for the life of the object, so a handler running here
// never sees a file that exists without its slot being live.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t saved_;
};

}  // namespace

int PartialFile::create(int dir_fd, const char* name, mode_t mode) {
    if (std::strlen(name) > NAME_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    release();
    auto* slot = new PartialFileSlot;
    slot->dir_fd = dir_fd;
    std::strcpy(slot->name, name);
    slot->next = slots.load(std::memory_order_relaxed);
    slots.store(slot, std::memory_order_release);  // only this thread adds slots
    SignalsHeld held;
    int fd = openat(dir_fd, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) {
        slot->live.store(true, std::memory_order_release);
        slot_ = slot;
    }
    return fd;
}

void PartialFile::release() {
    if (slot_) slot_->live.store(false, std::memory_order_release);
    slot_ = nullptr;
}

void remove_partial_files() noexcept {
    for (PartialFileSlot* s = slots.load(std::memory_order_acquire); s; s = s->next) {
        if (s->live.load(std::memory_order_acquire)) unlinkat(s->dir_fd, s->name, 0);
    }
}

void end_abruptly(const char* message) noexcept {
    say_last_words(message);
    remove_partial_files();
    _exit(1);
}

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction before_crash[std::size(kCrashSignals)];

const char* crash_name(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "crashed: segmentation fault";
        case SIGBUS:
            return "crashed: bus error";
        case SIGFPE:
            return "crashed: arithmetic fault";
        case SIGILL:
            return "crashed: illegal instruction";
        default:
            return "crashed: aborted";
    }
}

extern "C" void on_crash(int signal, siginfo_t* info, void*) {
    say_last_words(crash_name(signal));
    remove_partial_files();
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
        if (kCrashSignals[i] == signal) sigaction(signal, &before_crash[i], nullptr);
    }
    // A fault happens again when the faulting instruction resumes, now under the handler
    // that was there before; a signal sent from outside must be sent again.
    if (info->si_code <= 0) raise(signal);
}

}  // namespace

void clean_up_on_crash() noexcept {
    struct sigaction action {};
    action.sa_sigaction = on_crash;
    action.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kCrashSignals); ++i) {
        sigaction(kCrashSignals[i], &action, &before_crash[i]);
    }
}

void prepare_standard_streams() noexcept {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free descriptor is `fd`, since those below it are open by now.
        int null = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (null >= 0 && null != fd) {
            dup2(null, fd);
            close(null);
        }
    }
    int copy = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (copy >= 0) last_words_fd.store(copy);
}

}  // namespace brax
