#include "files/temporary_files.h"

#include <pthread.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

namespace zeld {
namespace {

constexpr std::array<int, 5> kWatchedSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

// A slot is free, being filled or cleared by its writer, or holding a path
// that the handler may remove.
enum SlotState : int { kFree, kBusy, kArmed };

struct Slot {
  std::atomic<int> state{kFree};
  bool directory = false;
  char path[4096];
};

constexpr std::size_t kSlots = 16;
std::array<Slot, kSlots> slots;

std::mutex watch_mutex;
int watchers = 0;                 // guarded by watch_mutex
struct sigaction previous[NSIG];  // the actions in place before the first watch
bool installed[NSIG];             // whether ours replaced the previous one

extern "C" void remove_temporaries_and_end(int signal) {
  const int saved_errno = errno;
  for (Slot& slot : slots) {
    if (slot.state.load() == kArmed && !slot.directory) ::unlink(slot.path);
  }
  // The directories once their files are gone, innermost first whatever
  // their order in the slots: a pass for each level of nesting at most.
  for (std::size_t pass = 0; pass < kSlots; ++pass) {
    for (Slot& slot : slots) {
      if (slot.state.load() == kArmed && slot.directory) ::rmdir(slot.path);
    }
  }
  // The previous action was the default one (ours is installed over no
  // other): end the program as that signal does, once this handler returns
  // and unblocks it.
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  ::raise(signal);
  errno = saved_errno;
}

}  // namespace

TemporaryFileWatch::TemporaryFileWatch() {
  const std::lock_guard lock(watch_mutex);
  if (watchers++ > 0) return;
  for (const int signal : kWatchedSignals) {
    installed[signal] = false;
    if (::sigaction(signal, nullptr, &previous[signal]) != 0) continue;
    const bool by_default =
        (previous[signal].sa_flags & SA_SIGINFO) == 0 && previous[signal].sa_handler == SIG_DFL;
    if (!by_default) continue;  // ignored, or the program's own handler
    struct sigaction action {};
    action.sa_handler = remove_temporaries_and_end;
    sigemptyset(&action.sa_mask);
    for (const int other : kWatchedSignals) sigaddset(&action.sa_mask, other);
    installed[signal] = ::sigaction(signal, &action, nullptr) == 0;
  }
}

TemporaryFileWatch::~TemporaryFileWatch() {
  const std::lock_guard lock(watch_mutex);
  if (--watchers > 0) return;
  for (const int signal : kWatchedSignals) {
    if (installed[signal]) ::sigaction(signal, &previous[signal], nullptr);
    installed[signal] = false;
  }
}

namespace {

int register_slot(const std::string& path, bool directory) {
  if (path.size() >= sizeof(Slot::path)) return -1;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kBusy)) continue;
    std::memcpy(slots[i].path, path.c_str(), path.size() + 1);
    slots[i].directory = directory;
    slots[i].state.store(kArmed);
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int register_temporary(const std::string& path) {
  return register_slot(path, false);
}

int register_temporary_directory(const std::string& path) {
  return register_slot(path, true);
}

void unregister_temporary(int slot) {
  if (slot >= 0 && static_cast<std::size_t>(slot) < slots.size()) {
    slots[static_cast<std::size_t>(slot)].state.store(kFree);
  }
}

WatchedSignalsBlocked::WatchedSignalsBlocked() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : kWatchedSignals) sigaddset(&blocked, signal);
  ::pthread_sigmask(SIG_BLOCK, &blocked, &saved_);
}

WatchedSignalsBlocked::~WatchedSignalsBlocked() {
  ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
}

}  // namespace zeld
