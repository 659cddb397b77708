// SIGINT and SIGTERM turned into a flag that the hosts' polls and waits look at.
#pragma once

#include <atomic>

namespace brax {

// Installs the handlers (once) and returns the flag they raise. Signals belong to the whole
// process, so this flag is the one piece of state that cannot live in an object of its own.
const std::atomic<bool>& install_quit_signals();

}  // namespace brax
