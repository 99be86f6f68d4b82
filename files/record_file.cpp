#include "files/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zeld {
namespace {

constexpr std::size_t kDoubleBytes = 8;

[[noreturn]] void refuse(const std::string& fault, const std::filesystem::path& path) {
  throw RecordFileError(fault + ": " + path.string());
}

// What an open(2) or stat(2) failure means to the user.
std::string access_fault(int error) {
  switch (error) {
    case ENOENT:
      return "File not found";
    case ELOOP:
      return "Symbolic link loop";
    case EACCES:
    case EPERM:
      return "Permission denied";
    case ENOTDIR:
      return "Path not found";
    case ENXIO:  // a socket, or a device with nothing behind it
    case ENODEV:
      return "Not a regular file";
    default:
      return "File cannot be opened (" + std::error_code(error, std::generic_category()).message() +
             ")";
  }
}

void require_directory(const std::filesystem::path& path) {
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM || error == ELOOP) refuse(access_fault(error), directory);
    refuse("Path not found", directory);
  }
  if (!S_ISDIR(status.st_mode)) refuse("Path not found", directory);
}

// Owns a file descriptor for the length of a read.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens without ever waiting: a FIFO or a device in the table's place would
// otherwise hold the open until a writer came, with every signal waiting
// behind it.
Descriptor open_for_reading(const std::filesystem::path& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) refuse(access_fault(errno), path);
  return Descriptor(fd);
}

// The size of what `file` stands for, checked on the open descriptor so that
// nothing can be swapped in between the check and the read.
std::size_t regular_file_size(const Descriptor& file, const std::filesystem::path& path) {
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) refuse("File cannot be read", path);
  if (S_ISDIR(status.st_mode)) refuse("Not a file", path);
  if (!S_ISREG(status.st_mode)) refuse("Not a regular file", path);
  if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > kLargestRecordFile) {
    refuse("File of " + std::to_string(status.st_size) + " bytes is larger than the " +
               std::to_string(kLargestRecordFile) + " bytes a table may have",
           path);
  }
  return static_cast<std::size_t>(status.st_size);
}

std::vector<unsigned char> read_all_bytes(const std::filesystem::path& path) {
  const Descriptor file = open_for_reading(path);
  const std::size_t size = regular_file_size(file, path);
  // The whole table in one read: a search visits its records many times over.
  // One byte to spare shows a file that grew after it was measured.
  std::vector<unsigned char> bytes(size + 1);
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      refuse("File cannot be read", path);
    }
    filled += static_cast<std::size_t>(count);
  }
  if (filled != size) refuse("File changed while it was read", path);
  bytes.resize(size);
  return bytes;
}

thread_local KeptRecordFiles* kept_files = nullptr;

}  // namespace

KeptRecordFiles::KeptRecordFiles() : outer_(std::exchange(kept_files, this)) {}

KeptRecordFiles::~KeptRecordFiles() {
  kept_files = outer_;
}

const std::vector<unsigned char>* KeptRecordFiles::find(const std::filesystem::path& path) {
  if (kept_files == nullptr) return nullptr;
  const auto found = kept_files->files_.find(path);
  return found != kept_files->files_.end() ? &found->second.bytes : nullptr;
}

void KeptRecordFiles::keep(const std::filesystem::path& path,
                           const std::vector<unsigned char>& bytes) {
  if (kept_files != nullptr) kept_files->files_.emplace(path, Kept{bytes, {}});
}

bool KeptRecordFiles::passed_check(const std::filesystem::path& path, const std::string& what) {
  if (kept_files == nullptr) return false;
  const auto found = kept_files->files_.find(path);
  return found != kept_files->files_.end() && found->second.checks.count(what) > 0;
}

void KeptRecordFiles::note_check(const std::filesystem::path& path, const std::string& what) {
  if (kept_files == nullptr) return;
  const auto found = kept_files->files_.find(path);
  if (found != kept_files->files_.end()) found->second.checks.insert(what);
}

RecordFile::RecordFile(const std::filesystem::path& path, std::size_t record_length)
    : path_(path), record_length_(record_length) {
  if (record_length_ < kDoubleBytes) {
    throw std::invalid_argument("a record must be long enough to hold a double");
  }
  if (const std::vector<unsigned char>* kept = KeptRecordFiles::find(path_)) {
    bytes_ = *kept;
  } else {
    require_directory(path_);
    bytes_ = read_all_bytes(path_);
    KeptRecordFiles::keep(path_, bytes_);
  }
  kept_ = KeptRecordFiles::find(path_) != nullptr;
  if (bytes_.size() % record_length_ != 0) {
    throw RecordFileError("File size of " + std::to_string(bytes_.size()) +
                          " bytes is not a whole number of " + std::to_string(record_length_) +
                          "-byte records: " + path_.string());
  }
}

bool RecordFile::checked(const std::string& what) const {
  return kept_ && KeptRecordFiles::passed_check(path_, what);
}

void RecordFile::mark_checked(const std::string& what) const {
  if (kept_) KeptRecordFiles::note_check(path_, what);
}

double RecordFile::read_double(std::size_t number) const {
  // The file holds whole records: record `number` is in it when its end is.
  if (number < 1 || number > bytes_.size() || number * record_length_ > bytes_.size()) {
    throw RecordFileError("Record " + std::to_string(number) +
                          " does not exist: " + path_.string());
  }
  std::uint64_t bits = 0;
  std::memcpy(&bits, bytes_.data() + (number - 1) * record_length_, kDoubleBytes);
  if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap64(bits);
  return std::bit_cast<double>(bits);
}

}  // namespace zeld
