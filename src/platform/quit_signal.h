// SIGINT and SIGTERM turned into a flag that the hosts' polls and waits look at, and a pipe a
// sleeping host can wait on.
#pragma once

#include <atomic>

namespace brax {

// Installs the handlers (once) and returns the flag they raise. Signals belong to the whole
// process, so this flag is the one piece of state that cannot live in an object of its own.
const std::atomic<bool>& install_quit_signals();

// A descriptor that becomes readable when a quit signal arrives (from the first call on;
// a signal that came before leaves it readable at once), so a thread can sleep until one
// comes instead of looking at the flag now and then. -1 when no pipe can be made.
int quit_signal_fd();

}  // namespace brax
