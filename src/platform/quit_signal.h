// The signals that end the program, turned into a flag that the hosts' polls and waits look at.
#pragma once

#include <atomic>

namespace brax {

// Installs the handlers (once) and returns the flag they raise. Signals belong to the whole
// process, so this flag is the one piece of state that cannot live in an object of its own.
//
// SIGINT, SIGTERM, SIGHUP (the terminal closing), SIGQUIT and SIGPIPE (a reader gone) ask the
// program to end: the next poll or wait ends the run, and its outputs are completed. A SIGINT
// or SIGTERM that comes after any of them insists: the partial files are removed at once and
// the program dies of that signal, however stuck it is. SIGXFSZ is ignored, so a file-size
// limit is a write error like a full disk.
const std::atomic<bool>& install_quit_signals();

}  // namespace brax
