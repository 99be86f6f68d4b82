#include "files/record_file.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "design/table_fixture.h"

namespace zeld {
namespace {

using testing::ScratchDirectory;
using testing::write_bytes;

// 1.0, -2.5 and 1e-9 as little-endian doubles, spelt out byte by byte.
const std::string kOne("\x00\x00\x00\x00\x00\x00\xf0\x3f", 8);
const std::string kMinusTwoAndAHalf("\x00\x00\x00\x00\x00\x00\x04\xc0", 8);
const std::string kOneNano("\x95\xd6\x26\xe8\x0b\x2e\x11\x3e", 8);

TEST(RecordFile, ReadsRecordsByNumberAsLittleEndianDoubles) {
  ScratchDirectory directory;
  const std::string padding("\xde\xad\xbe\xef", 4);
  write_bytes(directory / "T.DAT",
              kOne + padding + kMinusTwoAndAHalf + padding + kOneNano + padding);

  const RecordFile file(directory / "T.DAT", 12);
  ASSERT_EQ(file.record_count(), 3u);
  EXPECT_EQ(file.read_double(1), 1.0);
  EXPECT_EQ(file.read_double(2), -2.5);
  EXPECT_EQ(file.read_double(3), 1e-9);
  EXPECT_THROW(file.read_double(0), RecordFileError);
  EXPECT_THROW(file.read_double(4), RecordFileError);

  write_bytes(directory / "E.DAT", kOneNano + kOne);
  const RecordFile eight(directory / "E.DAT", 8);
  ASSERT_EQ(eight.record_count(), 2u);
  EXPECT_EQ(eight.read_double(1), 1e-9);
  EXPECT_EQ(eight.read_double(2), 1.0);
}

TEST(RecordFile, ReportsWhatKeepsItFromReadingAndCreatesNothing) {
  ScratchDirectory directory;
  const auto fault_of = [](const std::filesystem::path& path, std::size_t record_length) {
    try {
      RecordFile file(path, record_length);
    } catch (const RecordFileError& error) {
      return std::string(error.what());
    }
    return std::string("no fault");
  };
  const std::filesystem::path missing_directory = directory / "absent";
  EXPECT_EQ(fault_of(missing_directory / "T.DAT", 8),
            "Path not found: " + missing_directory.string());
  EXPECT_EQ(fault_of(directory / "T.DAT", 8), "File not found: " + (directory / "T.DAT").string());
  EXPECT_FALSE(std::filesystem::exists(directory / "T.DAT"));

  write_bytes(directory / "T.DAT", kOne + "abc");
  EXPECT_EQ(fault_of(directory / "T.DAT", 8),
            "File size of 11 bytes is not a whole number of 8-byte records: " +
                (directory / "T.DAT").string());
}

std::string fault_of(const std::filesystem::path& path) {
  try {
    RecordFile file(path, 8);
  } catch (const RecordFileError& error) {
    return error.what();
  }
  return "no fault";
}

struct Unreadable {
  const char* what;
  void (*make)(const std::filesystem::path& file);
  const char* fault;
};

TEST(RecordFile, RefusesWhatIsNotASmallRegularFileBeforeReadingIt) {
  const Unreadable cases[] = {
      {"a symbolic link to itself",
       [](const std::filesystem::path& file) { std::filesystem::create_symlink(file, file); },
       "Symbolic link loop"},
      {"a directory",
       [](const std::filesystem::path& file) { std::filesystem::create_directory(file); },
       "Not a file"},
      {"a device that never ends",
       [](const std::filesystem::path& file) {
         std::filesystem::create_symlink("/dev/zero", file);
       },
       "Not a regular file"},
      {"a socket",
       [](const std::filesystem::path& file) {
         const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         file.string().copy(address.sun_path, sizeof address.sun_path - 1);
         ASSERT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
         ::close(socket);
       },
       "Not a regular file"},
      {"a byte over the largest table",
       [](const std::filesystem::path& file) {
         write_bytes(file, "");
         std::filesystem::resize_file(file, kLargestRecordFile + 8);
       },
       "File of 1048584 bytes is larger than the 1048576 bytes a table may have"},
      {"a sparse file of 64 GB",
       [](const std::filesystem::path& file) {
         write_bytes(file, "");
         std::filesystem::resize_file(file, std::uintmax_t{64} << 30);
       },
       "File of 68719476736 bytes is larger than the 1048576 bytes a table may have"},
  };
  for (const Unreadable& c : cases) {
    ScratchDirectory directory;
    const std::filesystem::path file = directory / "T.DAT";
    c.make(file);
    EXPECT_EQ(fault_of(file), std::string(c.fault) + ": " + file.string()) << c.what;
  }
  // The largest table there may be is read.
  ScratchDirectory directory;
  write_bytes(directory / "T.DAT", "");
  std::filesystem::resize_file(directory / "T.DAT", kLargestRecordFile);
  EXPECT_EQ(RecordFile(directory / "T.DAT", 8).record_count(), kLargestRecordFile / 8);
}

// The fault a user without the right to read sees: root reads everything, so
// the check runs as the unprivileged user "nobody" there.
std::string fault_without_permission(const std::filesystem::path& path) {
  if (::geteuid() != 0) return fault_of(path);
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr || ::setgid(nobody->pw_gid) != 0 || ::setuid(nobody->pw_uid) != 0) {
      ::_exit(2);
    }
    const std::string fault = fault_of(path);
    [[maybe_unused]] const ssize_t written = ::write(pipe_fds[1], fault.data(), fault.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string fault;
  char buffer[512];
  for (ssize_t count; (count = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    fault.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return fault;
}

TEST(RecordFile, TellsAMissingPermissionFromAMissingFile) {
  ScratchDirectory directory;
  std::filesystem::permissions(directory.path(), std::filesystem::perms::all);
  const std::filesystem::path locked = directory / "locked";
  std::filesystem::create_directory(locked);
  write_bytes(locked / "T.DAT", kOne);
  write_bytes(directory / "U.DAT", kOne);
  std::filesystem::permissions(directory / "U.DAT", std::filesystem::perms::owner_write);
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read);

  EXPECT_EQ(fault_without_permission(locked / "T.DAT"),
            "Permission denied: " + (locked / "T.DAT").string());
  EXPECT_EQ(fault_without_permission(directory / "U.DAT"),
            "Permission denied: " + (directory / "U.DAT").string());
  EXPECT_EQ(fault_without_permission(directory / "V.DAT"),
            "File not found: " + (directory / "V.DAT").string());
  std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace zeld
