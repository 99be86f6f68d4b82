// The temporary files an output file is written to before it takes its name,
// and the directories made for them, removed when a signal ends the program
// in the middle of a write. The
// registry is a fixed set of slots that a signal handler can read without
// allocating or locking.
#pragma once

#include <csignal>
#include <string>

namespace zeld {

// While one lives, SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGXFSZ remove every
// registered temporary file before they end the program as they would have.
// A signal the program ignores stays ignored, and one it handles itself
// goes to its handler with the temporary left alone (the program then ends
// in its own time, after the write). Nests; safe to use from several threads.
class TemporaryFileWatch {
 public:
  TemporaryFileWatch();
  ~TemporaryFileWatch();
  TemporaryFileWatch(const TemporaryFileWatch&) = delete;
  TemporaryFileWatch& operator=(const TemporaryFileWatch&) = delete;
};

// Registers `path` for removal. Returns its slot, or -1 when every slot is
// taken or the path is too long (a signal would then leave it behind).
int register_temporary(const std::string& path);
// Registers a directory this run made, removed by the same signals after
// every temporary file if it is empty by then. Returns its slot, or -1.
int register_temporary_directory(const std::string& path);
// Takes the slot's path out of the registry again (it was renamed or
// removed); -1 does nothing.
void unregister_temporary(int slot);

// Blocks the watched signals in this thread while it lives, so that a
// step such as a rename and the registry's update happen together.
class WatchedSignalsBlocked {
 public:
  WatchedSignalsBlocked();
  ~WatchedSignalsBlocked();
  WatchedSignalsBlocked(const WatchedSignalsBlocked&) = delete;
  WatchedSignalsBlocked& operator=(const WatchedSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace zeld
