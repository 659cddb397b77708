// A key script read from its file: bounded in size and line length, read in a way that a
// signal always ends, and checked whole before the run starts.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/output_file.h"
#include "services/host.h"

namespace brax {

struct KeyScriptFile {
    std::string text;                // the whole script, every line of it good
    FileIdentity identity;           // the file it came from, which no output may replace
    std::optional<TimeOfDay> start;  // its start-time line
    std::optional<double> stop;      // its stop line
};

// Throws UsageError naming the file (it cannot be read, it is larger than
// kMaxKeyScriptBytes, "PATH:LINE: what is wrong" for its first bad line), and QuitRequested
// when `quit` is raised while it reads: a pipe that never ends holds the program no longer
// than the user wants.
KeyScriptFile load_key_script(const std::string& path, const std::atomic<bool>& quit);

}  // namespace brax
