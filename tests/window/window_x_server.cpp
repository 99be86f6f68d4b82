/*
 * Runs programs against a private X server and looks at their windows from outside, as a second X
 * client. The server is started first: its start waits for the display number and puts it in
 * DISPLAY, which programs launched afterwards inherit through the environment. Programs and server
 * go through the same fork and exec helper, and the objects holding their process ids end and reap
 * them when destroyed. A client connection then finds a window by title, gives it the focus and
 * polls screenshots until one satisfies the caller. Waiting is done by polling against a steady
 * clock deadline.
 */
#include "window_x_server.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace zeld::testing {

namespace {

// Screenshots of a window that is not (yet) viewable raise X errors; they
// must fail the one request, not end the test program.
int ignore_x_error(Display*, XErrorEvent*) {
  return 0;
}

// The program's file: a name with a slash as it is, else the first one on PATH.
std::string find_program(const std::string& program) {
  // A name with a slash is returned unchecked, so a missing file shows only when exec fails. An
  // empty result means that nothing on PATH matched.
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::istringstream directories(path != nullptr ? path : "");
  std::string directory;
  while (std::getline(directories, directory, ':')) {
    // An empty entry in PATH stands for the current directory: "/bin::/usr/bin" tries "/bin", "."
    // and "/usr/bin" in that order.
    const auto candidate = std::filesystem::path(directory.empty() ? "." : directory) / program;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return "";
}

// A descriptor of `path` above the standard three, closed in programs started.
int open_high(const char* path, int flags) {
  const int opened = open(path, flags | O_CLOEXEC, 0600);
  if (opened < 0) return -1;
  // The copy gets the lowest free number from 3 up. A descriptor that was already 0, 1 or 2 could
  // be overwritten by the dup2 calls in spawn, or, copied onto itself, keep its close-on-exec flag
  // and vanish at exec.
  const int high = fcntl(opened, F_DUPFD_CLOEXEC, 3);
  close(opened);
  return high;
}

// Starts the program with stdin and stdout on /dev/null and stderr on
// `error_path`, so that nothing it leaves running holds the test's output
// open; `inherited` stays open in it as well. It gets SIGKILL when the thread
// that started it ends, the test program crashing included.
pid_t spawn(const std::vector<std::string>& arguments, const char* error_path, int inherited = -1) {
  // The lookup and the argument array allocate memory, so both are finished before the fork. An
  // empty argument list makes at() throw.
  const std::string file = find_program(arguments.at(0));
  if (file.empty()) return -1;
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  const int null_fd = open_high("/dev/null", O_RDWR);
  const int error_fd = open_high(error_path, O_WRONLY | O_CREAT | O_TRUNC);
  // Taken before the fork so that the child can compare it with getppid(). If the parent ended
  // before prctl took effect no signal would come, and the changed parent id is then the only
  // sign.
  const pid_t parent = getpid();
  pid_t pid = -1;
  // When either descriptor could not be opened pid stays -1, which the callers read as a failed
  // start.
  if (null_fd >= 0 && error_fd >= 0) pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    // dup2 clears close-on-exec on the copies, so 0, 1 and 2 survive exec while the high originals
    // close.
    if (dup2(null_fd, 0) < 0 || dup2(null_fd, 1) < 0 || dup2(error_fd, 2) < 0) _exit(127);
    // The flag is cleared after the fork, in the child's own descriptor table. The parent's
    // descriptor keeps it and does not leak into other programs.
    if (inherited >= 0 && fcntl(inherited, F_SETFD, 0) != 0) _exit(127);
    // A failed exec is not seen by spawn, which still returns a valid pid; it appears later as
    // exit status 127.
    execve(file.c_str(), argv.data(), environ);
    _exit(127);
  }
  if (null_fd >= 0) close(null_fd);
  if (error_fd >= 0) close(error_fd);
  return pid;
}

// Ends the process: SIGTERM, and SIGKILL when it is still there after a while.
void end_process(pid_t pid) {
  kill(pid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // waitpid gives 0 while the process is still running. The process id once reaped, or -1 on an
  // error, ends the loop.
  while (waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The window's title: _NET_WM_NAME in UTF-8 as desktops read it, else WM_NAME.
std::string window_title(Display* display, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string title;
  // The length is counted in units of 32 bits, so 1024 reads up to 4096 bytes of title. With
  // format 8 the returned count is in bytes.
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_NAME", False), 0, 1024,
                         False, XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), count);
  }
  if (data != nullptr) XFree(data);
  if (!title.empty()) return title;
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

}  // namespace

bool on_path(const std::string& program) {
  return !find_program(program).empty();
}

bool run_program(const std::vector<std::string>& arguments, std::chrono::milliseconds timeout) {
  const auto program = ChildProgram::start(arguments);
  if (!program) {
    std::fprintf(stderr, "%s cannot be started\n", arguments.at(0).c_str());
    return false;
  }
  const std::optional<int> status = program->wait_exit(timeout);
  // An empty optional does not equal 0, so a timeout takes the failure path too. Leaving the
  // function destroys the child object, which kills a program still running.
  if (status == 0) return true;
  std::string command = arguments.at(0);
  for (std::size_t i = 1; i < arguments.size(); ++i) command += " " + arguments[i];
  std::fprintf(stderr, "%s: %s\n%s", command.c_str(), status ? "failed" : "did not end in time",
               program->error_output().c_str());
  return false;
}

std::unique_ptr<ChildProgram> ChildProgram::start(const std::vector<std::string>& arguments) {
  char path[] = "/tmp/zeld_stderr_XXXXXX";
  const int file = mkstemp(path);
  if (file < 0) return nullptr;
  close(file);
  // mkstemp has replaced the X characters in path with the name of a file it created; spawn opens
  // that file again by name and truncates it.
  const pid_t pid = spawn(arguments, path);
  if (pid < 0) {
    unlink(path);
    return nullptr;
  }
  return std::make_unique<ChildProgram>(pid, path);
}

ChildProgram::~ChildProgram() {
  // After wait_exit has reaped the child pid_ is -1, so this cannot signal an unrelated process
  // that was given the same id.
  if (pid_ >= 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  unlink(stderr_path_.c_str());
}

std::optional<int> ChildProgram::wait_exit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pid_ >= 0) {
    int status = 0;
    const pid_t ended = waitpid(pid_, &status, WNOHANG);
    if (ended == pid_) {
      pid_ = -1;
      // Death by a signal is reported as -1, which no normal exit status can equal.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Reached when the child was reaped by an earlier call: the status is handed out once, and later
  // calls return nothing.
  return std::nullopt;
}

std::string ChildProgram::error_output() const {
  std::ifstream in(stderr_path_);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<XvfbServer> XvfbServer::start(int width, int height) {
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0) return nullptr;
  // The end Xvfb writes to, clear of the descriptors it gets on /dev/null.
  const int low_end = pipe_ends[1];
  pipe_ends[1] = fcntl(low_end, F_DUPFD_CLOEXEC, 3);
  close(low_end);
  if (pipe_ends[1] < 0) {
    close(pipe_ends[0]);
    return nullptr;
  }
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // Xvfb's own chatter stays out of the test's output.
  const pid_t pid = spawn({"Xvfb", "-displayfd", std::to_string(pipe_ends[1]), "-screen", "0",
                           screen, "-nolisten", "tcp"},
                          "/dev/null", pipe_ends[1]);
  // The parent must drop its writing end, or the read below would not see end of file if Xvfb died
  // without an answer.
  close(pipe_ends[1]);
  if (pid < 0) {
    close(pipe_ends[0]);
    return nullptr;
  }
  // Xvfb writes its display number once it accepts connections.
  std::string number;
  pollfd ready{pipe_ends[0], POLLIN, 0};
  // The ten seconds apply to each wait for a byte. Reading "42" and a newline, for example, gives
  // the display name ":42".
  while (poll(&ready, 1, 10000) > 0) {
    char ch = 0;
    if (read(pipe_ends[0], &ch, 1) != 1 || ch == '\n') break;
    number.push_back(ch);
  }
  close(pipe_ends[0]);
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return nullptr;
  }
  auto server = std::make_unique<XvfbServer>(pid, ":" + number);
  setenv("DISPLAY", server->display_name().c_str(), 1);
  return server;
}

XvfbServer::~XvfbServer() {
  if (pid_ >= 0) end_process(pid_);
}

XClient::XClient(const std::string& display_name) {
  // The handler is global to the process and outlives this client. It is set before connecting so
  // that no request runs under Xlib's default handler, which exits.
  XSetErrorHandler(ignore_x_error);
  display_ = XOpenDisplay(display_name.c_str());
  if (display_ == nullptr) throw std::runtime_error("cannot connect to " + display_name);
}

XClient::~XClient() {
  XCloseDisplay(display_);
}

std::optional<Window> XClient::find_window(const std::string& title,
                                           std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::optional<Window> found;
    if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children,
                   &count) != 0) {
      for (unsigned int i = 0; i < count && !found; ++i) {
        XWindowAttributes attrs{};
        // Only direct children of the root are searched, which is where top-level windows sit
        // without a reparenting window manager. A window may also vanish between these calls; the
        // request then fails and the search goes on.
        if (window_title(display_, children[i]) == title &&
            XGetWindowAttributes(display_, children[i], &attrs) != 0 &&
            attrs.map_state == IsViewable) {
          found = children[i];
        }
      }
      if (children != nullptr) XFree(children);
    }
    if (found) return found;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

std::optional<RgbImage> XClient::screenshot(Window window) {
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(display_, window, &attrs) == 0) return std::nullopt;
  XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attrs.width),
                            static_cast<unsigned>(attrs.height), AllPlanes, ZPixmap);
  if (image == nullptr) return std::nullopt;
  RgbImage shot(attrs.width, attrs.height);
  for (int y = 0; y < attrs.height; ++y) {
    for (int x = 0; x < attrs.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      // Moves a colour channel down to bit 0. With mask 0xff0000 and pixel 0x123456 the loop ends
      // with shift 16 and mask 0xff, giving 0x12. A zero mask gives 0.
      const auto channel = [pixel](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
          mask >>= 1;
          ++shift;
        }
        return static_cast<std::uint32_t>((pixel >> shift) & mask);
      };
      shot.at(x, y) = (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
                      channel(image->blue_mask);
    }
  }
  XDestroyImage(image);
  return shot;
}

std::optional<RgbImage> XClient::wait_for(Window window,
                                          const std::function<bool(const RgbImage&)>& good,
                                          std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::optional<RgbImage> last;
  do {
    if (auto shot = screenshot(window)) {
      last = std::move(shot);
      if (good(*last)) return last;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  // On a timeout the last screenshot comes back although it was not accepted, so that the caller
  // can report the difference; callers must test it again. It is empty if no screenshot succeeded.
  return last;
}

XWindowAttributes XClient::attributes(Window window) {
  XWindowAttributes attrs{};
  XGetWindowAttributes(display_, window, &attrs);
  return attrs;
}

void XClient::move_resize(Window window, int x, int y, int width, int height) {
  XMoveResizeWindow(display_, window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XSync(display_, False);
}

void XClient::focus(Window window) {
  // Key events go to the focused window, and without a window manager nothing else may assign the
  // focus. XSync returns once the server has processed the request.
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

void XClient::add_keysyms(const std::vector<std::string>& names) {
  int min_code = 0;
  int max_code = 0;
  XDisplayKeycodes(display_, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display_, static_cast<KeyCode>(min_code),
                                    max_code - min_code + 1, &per_code);
  std::size_t next = 0;
  for (int code = max_code; code >= min_code && next < names.size(); --code) {
    bool unused = true;
    for (int k = 0; k < per_code; ++k) {
      // The map holds per_code entries for each keycode, starting at min_code: with min_code 8 and
      // per_code 7, code 10 owns entries 14 to 20. A code counts as free when all of them are
      // NoSymbol.
      unused = unused && map[(code - min_code) * per_code + k] == NoSymbol;
    }
    if (!unused) continue;
    // The same symbol fills the plain and the shifted position, so Shift does not change what the
    // key gives.
    KeySym symbols[2] = {XStringToKeysym(names[next].c_str()),
                         XStringToKeysym(names[next].c_str())};
    XChangeKeyboardMapping(display_, code, 2, symbols, 1);
    ++next;
  }
  XFree(map);
  XSync(display_, False);
}

void XClient::request_close(Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // This asks the program to close its window by itself, unlike killing its connection. With an
  // empty event mask the event goes to the client that created the window.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

long differing_pixels(const RgbImage& a, const RgbImage& b) {
  // Images of different sizes give -1, which keeps them apart from 0 for equal ones.
  if (a.width != b.width || a.height != b.height) return -1;
  long count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) count += a.pixels[i] != b.pixels[i] ? 1 : 0;
  return count;
}

}  // namespace zeld::testing

// Under the leak checker: libdbus, which SDL opens for its desktop services,
// keeps one buffer of its own to the end of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n";
}
