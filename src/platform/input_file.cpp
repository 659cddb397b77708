// Reading an input file: poll before every read of anything that may wait, the size checked
// as it grows.
#include "platform/input_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/host.h"

namespace brax {
namespace {

constexpr int kPollMilliseconds = 50;  // longest wait for input before looking at the quit flag

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Fills `in.text`, or sets `in.error` or `in.too_large`.
void read_bounded(int fd, std::size_t limit, const std::atomic<bool>& quit, InputFile& in) {
    struct stat s {};
    bool known = fstat(fd, &s) == 0;
    if (known && S_ISREG(s.st_mode) && static_cast<std::size_t>(s.st_size) > limit) {
        in.too_large = true;
        return;
    }
    // A file's read never waits; a pipe's, a terminal's or a socket's may, so they are read
    // only when ready.
    bool may_wait = !known || S_ISFIFO(s.st_mode) || S_ISCHR(s.st_mode) || S_ISSOCK(s.st_mode);
    char buffer[64 * 1024];
    for (;;) {
        if (quit.load()) throw QuitRequested{};
        if (may_wait) {
            pollfd ready{fd, POLLIN, 0};
            int polled = poll(&ready, 1, kPollMilliseconds);
            if (polled < 0 && errno != EINTR) {
                in.error = errno;
                break;
            }
            if (polled <= 0) continue;
        }
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            in.error = errno;
            break;
        }
        if (n == 0) return;
        if (in.text.size() + static_cast<std::size_t>(n) > limit) {
            in.too_large = true;
            break;
        }
        in.text.append(buffer, static_cast<std::size_t>(n));
    }
    in.text.clear();
}

}  // namespace

InputFile read_input_file(const std::string& path, std::size_t limit,
                          const std::atomic<bool>& quit) {
    InputFile in;
    // Without O_NONBLOCK, opening a pipe nobody writes yet would wait deaf to signals.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) {
        in.error = errno;
        return in;
    }
    read_bounded(fd.get(), limit, quit, in);
    in.identity = input_identity(path, fd.get());
    return in;
}

}  // namespace brax
