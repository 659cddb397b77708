// The ways out that cannot unwind the stack: a second signal, a display that went away, memory
// gone. They still owe the user two things: no half-written file left behind, and one line
// saying why. Everything they call here is safe inside a signal handler.
#pragma once

#include <sys/types.h>

namespace brax {

struct PartialFileSlot;

// A temporary file the program is writing, which an abrupt end removes. Created and released
// by the thread that writes the outputs; seen by a signal handler on any thread.
class PartialFile {
  public:
    PartialFile() = default;
    ~PartialFile() { release(); }
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Creates `name` (a single path component) in the directory `dir_fd`, exclusively, and
    // registers it; returns the open descriptor, or -1 with errno set.
    int create(int dir_fd, const char* name, mode_t mode);
    // The file has taken its final name or has been removed: an abrupt end leaves it alone.
    void release();

  private:
    PartialFileSlot* slot_ = nullptr;
};

// Removes every registered partial file. Async-signal-safe.
void remove_partial_files() noexcept;

// Writes "brax3d: MESSAGE" as one line to the standard error the program started with,
// removes the partial files and ends the process with status 1. Async-signal-safe.
[[noreturn]] void end_abruptly(const char* message) noexcept;

// A crash (in the program or in a library under it, such as a graphics driver out of
// memory) still removes the partial files and says so in one line; then the signal takes its
// course as before: a core dump, or the sanitizers' report.
void clean_up_on_crash() noexcept;

// Run first thing: opens /dev/null on any of descriptors 0 to 2 that is closed, so no file
// the program opens later takes their place, and keeps a copy of standard error for
// end_abruptly (libraries' noise is sometimes diverted from descriptor 2).
void prepare_standard_streams() noexcept;

}  // namespace brax
