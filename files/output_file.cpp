#include "files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/temporary_files.h"

namespace zeld {
namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int kMostLinks = 40;
// The part of the target's name the temporary file's name repeats: short
// enough that the temporary's name fits where the target's did.
constexpr std::size_t kNameInTemporary = 200;

[[noreturn]] void fail(const std::filesystem::path& path, const std::string& reason) {
  throw OutputFileError("cannot write " + path.string() + ": " + reason);
}

[[noreturn]] void fail_errno(const std::filesystem::path& path, int error) {
  fail(path, std::strerror(error));
}

std::string kind_of(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

// The existing file's status, nothing when there is none yet; refuses what
// is not a regular file.
std::optional<struct stat> existing_regular_file(const std::filesystem::path& asked,
                                                 const std::filesystem::path& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    fail_errno(asked, errno);
  }
  if (S_ISDIR(status.st_mode)) fail_errno(asked, EISDIR);
  if (!S_ISREG(status.st_mode)) fail(asked, kind_of(status.st_mode) + ", not a regular file");
  return status;
}

// A temporary file beside the target, created anew (never an existing one);
// `mode` before the umask. Returns its descriptor and fills `name`.
int create_temporary(const std::filesystem::path& asked, const std::filesystem::path& target,
                     mode_t mode, std::string& name) {
  const std::filesystem::path directory =
      target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
  std::string stem = ".";
  stem += target.filename().string().substr(0, kNameInTemporary);
  static constexpr char kLetters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device entropy;
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kLetters - 2);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string suffix = ".";
    for (int i = 0; i < 6; ++i) suffix += kLetters[letter(entropy)];
    name = (directory / (stem + suffix)).string();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return fd;
    if (errno != EEXIST) fail_errno(asked, errno);
  }
  fail_errno(asked, EEXIST);
}

// Writes every byte; false with errno set when a write fails.
bool write_whole(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The existing file's owner where this user may give it (a user may give a
// file to a group of theirs), then its permissions, which a change of owner
// would have cleared of set-id bits.
bool take_over_owner_and_mode(int fd, const struct stat& existing) {
  if (::fchown(fd, existing.st_uid, existing.st_gid) != 0) {
    [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), existing.st_gid);
  }
  return ::fchmod(fd, existing.st_mode & 07777) == 0;
}

}  // namespace

namespace {

// The descriptor a name stands for, read from the name alone.
std::optional<int> descriptor_named(const std::string& name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/", "/proc/thread-self/fd/"}) {
    if (name.size() <= folder.size() || name.compare(0, folder.size(), folder) != 0) continue;
    const std::string number = name.substr(folder.size());
    if (number.size() > 9 || number.find_first_not_of("0123456789") != std::string::npos) {
      return std::nullopt;
    }
    return std::stoi(number);
  }
  return std::nullopt;
}

}  // namespace

std::optional<int> output_descriptor(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int links = 0; links <= kMostLinks; ++links) {
    if (const auto fd = descriptor_named(current.lexically_normal().string())) return fd;
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return std::nullopt;
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(current, error);
    if (error) return std::nullopt;
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
  return std::nullopt;
}

std::filesystem::path output_target(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  for (int links = 0;; ++links) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    if (links == kMostLinks) fail_errno(path, ELOOP);
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink(current, error);
    if (error) fail(path, error.message());
    current = link.is_absolute() ? link : current.parent_path() / link;
  }
}

namespace {

// A file written whole to its temporary, waiting to take its name.
struct PreparedFile {
  std::filesystem::path asked;
  std::filesystem::path target;
  std::string temporary;
  int slot = -1;
};

void discard(const PreparedFile& file) {
  ::unlink(file.temporary.c_str());
  unregister_temporary(file.slot);
}

// Writes, flushes and closes the temporary beside the target; on failure
// removes it and throws. Call with a TemporaryFileWatch alive.
PreparedFile prepare(const std::filesystem::path& path, std::string_view bytes) {
  if (path.empty()) fail(path, "no file name");
  if (output_descriptor(path)) {
    fail(path, "a file of several written together cannot go to a descriptor");
  }
  PreparedFile file;
  file.asked = path;
  file.target = output_target(path);
  const std::optional<struct stat> existing = existing_regular_file(path, file.target);
  // A file its user may not write stays, as cp leaves it: a rename would
  // replace it all the same.
  if (existing && ::access(file.target.c_str(), W_OK) != 0 && errno == EACCES) {
    fail(path, "Permission denied (the file is read-only)");
  }
  int fd = -1;
  {
    // Created and registered together: a signal in between would leave it.
    const WatchedSignalsBlocked blocked;
    // A new file gets the usual permissions (the umask applies); a
    // replacement starts no wider than the file it replaces.
    fd = create_temporary(path, file.target, existing ? (existing->st_mode & 0666) : 0666,
                          file.temporary);
    file.slot = register_temporary(file.temporary);
  }
  const auto abandon = [&](int error) {
    if (fd >= 0) ::close(fd);
    discard(file);
    fail_errno(path, error);
  };
  if (existing && !take_over_owner_and_mode(fd, *existing)) abandon(errno);
  if (!write_whole(fd, bytes)) abandon(errno);
  if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS) abandon(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0 && errno != EINTR) abandon(errno);
  return file;
}

// The temporary takes the target's name; on failure it is removed. Returns
// what now stands under the name.
PlacedFile commit(const PreparedFile& file) {
  const WatchedSignalsBlocked blocked;
  struct stat status {};
  const bool known = ::lstat(file.temporary.c_str(), &status) == 0;
  if (std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
    const int error = errno;
    discard(file);
    fail_errno(file.asked, error);
  }
  unregister_temporary(file.slot);
  PlacedFile placed{file.target, 0, 0};
  if (known) {
    placed.device = static_cast<unsigned long long>(status.st_dev);
    placed.inode = static_cast<unsigned long long>(status.st_ino);
  }
  return placed;
}

}  // namespace

void write_output_file(const std::filesystem::path& path, std::string_view bytes) {
  if (const auto fd = output_descriptor(path)) {
    // Into the descriptor itself, after what standard output holds, as a
    // shell's redirection left it (appending where it appends).
    std::fflush(nullptr);
    if (!write_whole(*fd, bytes)) fail_errno(path, errno);
    return;
  }
  const TemporaryFileWatch watch;
  commit(prepare(path, bytes));
}

bool remove_placed_file(const PlacedFile& file) {
  struct stat status {};
  if (::lstat(file.path.c_str(), &status) != 0) return false;
  if (static_cast<unsigned long long>(status.st_dev) != file.device ||
      static_cast<unsigned long long>(status.st_ino) != file.inode) {
    return false;
  }
  return ::unlink(file.path.c_str()) == 0;
}

void write_output_files(const std::vector<OutputFileContent>& files,
                        std::vector<PlacedFile>* placed) {
  const TemporaryFileWatch watch;
  std::vector<PreparedFile> prepared;
  try {
    for (const OutputFileContent& file : files) prepared.push_back(prepare(file.path, file.bytes));
  } catch (const OutputFileError&) {
    for (const PreparedFile& file : prepared) discard(file);
    throw;
  }
  for (std::size_t k = 0; k < prepared.size(); ++k) {
    try {
      const PlacedFile file = commit(prepared[k]);
      if (placed) placed->push_back(file);
    } catch (const OutputFileError&) {
      for (std::size_t rest = k + 1; rest < prepared.size(); ++rest) discard(prepared[rest]);
      throw;
    }
  }
}

}  // namespace zeld
