// Standard error closed off for a while, for libraries that complain there on their own.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace brax {

// Libraries under SDL (ALSA, the Wayland probe) write their own complaints to stderr while
// devices are looked for. The program reports a missing device in one line of its own, so
// stderr goes to /dev/null while one of these lives.
class QuietStderr {
  public:
    QuietStderr() : saved_(dup(2)) {
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_;
};

}  // namespace brax
