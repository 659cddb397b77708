// Reading a key script: poll before every read, so a pipe or terminal that gives nothing
// never keeps the quit flag from being seen; the size checked as it grows.
#include "platform/key_script_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/key_script.h"
#include "platform/options.h"
#include "services/host.h"

namespace brax {
namespace {

constexpr int kPollMilliseconds = 50;  // longest wait for input before looking at the quit flag
constexpr int kLinesBetweenLooks = 4096;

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

[[noreturn]] void cannot_read(const std::string& path, int error) {
    throw UsageError("cannot read key script " + path + ": " + std::strerror(error));
}

[[noreturn]] void too_large(const std::string& path) {
    throw UsageError("key script " + path + " is larger than " +
                     std::to_string(kMaxKeyScriptBytes >> 20) + " MiB");
}

std::string read_bounded(int fd, const std::string& path, const std::atomic<bool>& quit) {
    struct stat s {};
    bool known = fstat(fd, &s) == 0;
    if (known && S_ISREG(s.st_mode) && static_cast<std::size_t>(s.st_size) > kMaxKeyScriptBytes) {
        too_large(path);
    }
    // A file's read never waits; a pipe's, a terminal's or a socket's may, so they are read
    // only when ready.
    bool may_wait = !known || S_ISFIFO(s.st_mode) || S_ISCHR(s.st_mode) || S_ISSOCK(s.st_mode);
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        if (quit.load()) throw QuitRequested{};
        if (may_wait) {
            pollfd ready{fd, POLLIN, 0};
            int polled = poll(&ready, 1, kPollMilliseconds);
            if (polled < 0 && errno != EINTR) cannot_read(path, errno);
            if (polled <= 0) continue;
        }
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) continue;
            cannot_read(path, errno);
        }
        if (n == 0) return text;
        if (text.size() + static_cast<std::size_t>(n) > kMaxKeyScriptBytes) too_large(path);
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

KeyScriptFile load_key_script(const std::string& path, const std::atomic<bool>& quit) {
    // Without O_NONBLOCK, opening a pipe nobody writes yet would wait deaf to signals.
    Descriptor in(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in.get() < 0) cannot_read(path, errno);
    KeyScriptFile script{
        read_bounded(in.get(), path, quit), input_identity(path, in.get()), {}, {}};
    KeyScriptReader reader(script.text);
    while (reader.next()) {
        if (reader.lines() % kLinesBetweenLooks == 0 && quit.load()) throw QuitRequested{};
    }
    if (!reader.error().empty()) {
        throw UsageError(path + ":" + std::to_string(reader.error_line()) + ": " + reader.error());
    }
    script.start = reader.start();
    script.stop = reader.stop();
    return script;
}

}  // namespace brax
