// The signals that end the program, turned into a flag that the hosts' polls and waits look at,
// and a pipe a sleeping host can wait on.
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

// A descriptor that becomes readable when a signal asks the program to end (from the first
// call on; one that came before leaves it readable at once), so a thread can sleep until one
// comes instead of looking at the flag now and then. -1 when no pipe can be made.
int quit_signal_fd();

}  // namespace brax
