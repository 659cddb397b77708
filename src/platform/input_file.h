// Reading an input file whole: bounded in size, and in a way that a signal always ends, so a
// pipe or a terminal that gives nothing never holds the program longer than the user wants.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "platform/output_file.h"

namespace brax {

struct InputFile {
    std::string text;        // what was read: all of it, unless the read failed
    FileIdentity identity;   // the file it came from
    int error = 0;           // errno when it could not be opened or read
    bool too_large = false;  // more than the limit: nothing is kept
};

// Opens `path` and reads it to its end, at most `limit` bytes. A pipe, a terminal or a socket
// is read only when it is ready, so `quit` is looked at every 50 ms while it gives nothing;
// throws QuitRequested once it is raised.
InputFile read_input_file(const std::string& path, std::size_t limit,
                          const std::atomic<bool>& quit);

}  // namespace brax
