// The one writer of output files against what breaks writes: a full disk
// (the file-size limit stands in for it), signals, racing writers, links and
// targets that are no regular files.
#include "files/output_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "design/table_fixture.h"
#include "files/temporary_files.h"

namespace zeld {
namespace {

namespace fs = std::filesystem;
using testing::read_bytes;
using testing::ScratchDirectory;
using testing::write_bytes;

// Every name in the directory, hidden ones included.
std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

mode_t mode_of(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0);
  return status.st_mode & 07777;
}

std::string error_of(const fs::path& path, const std::string& bytes) {
  try {
    write_output_file(path, bytes);
  } catch (const OutputFileError& failure) {
    return failure.what();
  }
  return "";
}

// Runs `body` in a child process (which dumps no core when a signal ends
// it) and returns its wait status.
template <typename Body>
int in_child(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    body();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

TEST(OutputFile, NewFileTakesTheUmaskAndAReplacedOneKeepsItsModeAndOwner) {
  ScratchDirectory directory;
  const mode_t old_mask = ::umask(027);
  write_output_file(directory / "new.cir", "fresh");
  ::umask(old_mask);
  EXPECT_EQ(read_bytes(directory / "new.cir"), "fresh");
  EXPECT_EQ(mode_of(directory / "new.cir"), 0640u);

  write_bytes(directory / "private.cir", "old");
  ::chmod((directory / "private.cir").c_str(), 0600);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown((directory / "private.cir").c_str(), 1234, 4321), 0);
  }
  write_output_file(directory / "private.cir", "new content");
  EXPECT_EQ(read_bytes(directory / "private.cir"), "new content");
  EXPECT_EQ(mode_of(directory / "private.cir"), 0600u);
  if (root) {
    struct stat status {};
    ::stat((directory / "private.cir").c_str(), &status);
    EXPECT_EQ(status.st_uid, 1234u);
    EXPECT_EQ(status.st_gid, 4321u);
  }
  EXPECT_EQ(names_in(directory.path()), (std::set<std::string>{"new.cir", "private.cir"}));
}

TEST(OutputFile, FollowsSymbolicLinksToTheFileTheyNameAndReplacesOneHardLinkedName) {
  ScratchDirectory directory;
  fs::create_directory(directory / "real");
  write_bytes(directory / "real/target.png", "old");
  fs::create_symlink("real/target.png", directory / "link.png");
  fs::create_symlink("link.png", directory / "link-to-link.png");
  write_output_file(directory / "link-to-link.png", "new");
  EXPECT_TRUE(fs::is_symlink(directory / "link.png"));
  EXPECT_TRUE(fs::is_symlink(directory / "link-to-link.png"));
  EXPECT_EQ(read_bytes(directory / "real/target.png"), "new");
  EXPECT_EQ(names_in(directory / "real"), std::set<std::string>{"target.png"});

  // A link to no file yet makes the file it names.
  fs::create_symlink("real/later.png", directory / "dangling.png");
  write_output_file(directory / "dangling.png", "made");
  EXPECT_EQ(read_bytes(directory / "real/later.png"), "made");

  // A loop of links is refused.
  fs::create_symlink("loop-b", directory / "loop-a");
  fs::create_symlink("loop-a", directory / "loop-b");
  EXPECT_NE(error_of(directory / "loop-a", "x").find("Too many levels of symbolic links"),
            std::string::npos);

  // Replaced under the name given: the other name keeps the old content.
  write_bytes(directory / "first.cir", "shared");
  fs::create_hard_link(directory / "first.cir", directory / "second.cir");
  write_output_file(directory / "first.cir", "replaced");
  EXPECT_EQ(read_bytes(directory / "first.cir"), "replaced");
  EXPECT_EQ(read_bytes(directory / "second.cir"), "shared");
}

TEST(OutputFile, RefusesWhatIsNoRegularFileAndLeavesItAsItWas) {
  ScratchDirectory directory;
  ASSERT_EQ(::mkfifo((directory / "pipe.png").c_str(), 0644), 0);
  fs::create_directory(directory / "folder.png");
  fs::create_symlink("pipe.png", directory / "to-pipe.png");
  struct Case {
    fs::path path;
    std::string message;
  };
  const Case cases[] = {
      {directory / "pipe.png",
       "cannot write " + (directory / "pipe.png").string() + ": a FIFO, not a regular file"},
      {directory / "to-pipe.png",
       "cannot write " + (directory / "to-pipe.png").string() + ": a FIFO, not a regular file"},
      {directory / "folder.png",
       "cannot write " + (directory / "folder.png").string() + ": Is a directory"},
      {"/dev/null", "cannot write /dev/null: a device, not a regular file"},
      {directory / "missing/x.png",
       "cannot write " + (directory / "missing/x.png").string() + ": No such file or directory"},
      {"", "cannot write : no file name"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(c.path, "bytes"), c.message) << c.path;
  EXPECT_TRUE(fs::is_fifo(directory / "pipe.png"));
  EXPECT_TRUE(fs::is_directory(directory / "folder.png"));
  EXPECT_TRUE(fs::is_empty(directory / "folder.png"));
  EXPECT_EQ(names_in(directory.path()),
            (std::set<std::string>{"folder.png", "pipe.png", "to-pipe.png"}));
}

// The file-size limit fails a write as a full disk does; with SIGXFSZ
// ignored the write reports EFBIG.
TEST(OutputFile, AWriteThatFailsLeavesTheOldFileWholeAndNothingBesideIt) {
  ScratchDirectory directory;
  const fs::path target = directory / "plot.png";
  write_bytes(target, "the old picture");
  const int status = in_child([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const std::string message = error_of(target, std::string(100000, 'x'));
    ::_exit(message == "cannot write " + target.string() + ": File too large" ? 0 : 1);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(read_bytes(target), "the old picture");
  EXPECT_EQ(names_in(directory.path()), std::set<std::string>{"plot.png"});
}

// A signal that ends the program in the middle of a write takes the
// temporary file with it and ends the program as it would have.
TEST(OutputFile, ASignalDuringTheWriteRemovesTheTemporaryFile) {
  ScratchDirectory directory;
  const fs::path target = directory / "big.png";
  write_bytes(target, "old");
  // Past the file-size limit, SIGXFSZ arrives inside the writer's write.
  int status = in_child([&] {
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    write_output_file(target, std::string(100000, 'x'));
  });
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(read_bytes(target), "old");
  EXPECT_EQ(names_in(directory.path()), std::set<std::string>{"big.png"});

  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    const fs::path temporary = directory / ".big.png.test";
    status = in_child([&] {
      write_bytes(temporary, "half a picture");
      const TemporaryFileWatch watch;
      register_temporary(temporary.string());
      ::raise(signal);
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_FALSE(fs::exists(temporary)) << signal;
  }

  // An ignored signal stays ignored, and the temporary stays registered for
  // the signals that do end the program.
  const fs::path temporary = directory / ".big.png.kept";
  status = in_child([&] {
    std::signal(SIGHUP, SIG_IGN);
    write_bytes(temporary, "half a picture");
    const TemporaryFileWatch watch;
    register_temporary(temporary.string());
    ::raise(SIGHUP);
    ::_exit(fs::exists(temporary) ? 3 : 4);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(OutputFile, RacingWritersLeaveOneWholeFile) {
  ScratchDirectory directory;
  const fs::path target = directory / "lowpass.cir";
  constexpr int kWriters = 6;
  std::vector<std::string> contents;
  for (int i = 0; i < kWriters; ++i) {
    contents.push_back(std::string(50000 + 1000 * i, static_cast<char>('a' + i)) + ".end\n");
  }
  std::vector<pid_t> writers;
  for (int i = 0; i < kWriters; ++i) {
    const pid_t child = ::fork();
    if (child == 0) {
      for (int round = 0; round < 30; ++round) write_output_file(target, contents[i]);
      ::_exit(0);
    }
    writers.push_back(child);
  }
  for (const pid_t writer : writers) {
    int status = 0;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string written = read_bytes(target);
  EXPECT_NE(std::find(contents.begin(), contents.end(), written), contents.end())
      << written.size() << " bytes, not one writer's file";
  EXPECT_EQ(names_in(directory.path()), std::set<std::string>{"lowpass.cir"});
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

// A name that stands for a descriptor is written into it, as the shell left
// it (appending after what was there), and never replaced.
TEST(OutputFile, ADescriptorPathIsWrittenIntoTheDescriptor) {
  for (const std::string& name : {std::string("/dev/fd/"), std::string("/proc/self/fd/")}) {
    ScratchDirectory directory;
    const fs::path log = directory / "log";
    write_bytes(log, "keep\n");
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    const int fd = ::open(log.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    write_output_file(name + std::to_string(fd), "netlist\n");
    ::close(fd);
    EXPECT_EQ(read_bytes(log), "keep\nnetlist\n") << name;
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << name;
    EXPECT_EQ(names_in(directory.path()), std::set<std::string>{"log"}) << name;
  }
  EXPECT_EQ(output_descriptor("/dev/stdout"), 1);
  EXPECT_EQ(output_descriptor("/dev/stderr"), 2);
  EXPECT_FALSE(output_descriptor("/dev/null"));
  EXPECT_FALSE(output_descriptor("/dev/fd/1x"));
  // Several files written as one cannot share a descriptor.
  EXPECT_THROW(write_output_files({{"/dev/stdout", "a"}}), OutputFileError);
}

// A file placed by a run is taken back only while its name still holds that
// very file: another run's file under the name stays.
TEST(OutputFile, APlacedFileIsRemovedOnlyWhileItIsTheOneThatWasPlaced) {
  ScratchDirectory directory;
  const fs::path first = directory / "a.net";
  std::vector<PlacedFile> placed;
  write_output_files({{first, "mine"}}, &placed);
  ASSERT_EQ(placed.size(), 1u);
  write_output_file(first, "another run's");  // a new file under the name
  EXPECT_FALSE(remove_placed_file(placed[0]));
  EXPECT_EQ(read_bytes(first), "another run's");
  placed.clear();
  write_output_files({{first, "mine again"}}, &placed);
  EXPECT_TRUE(remove_placed_file(placed[0]));
  EXPECT_FALSE(fs::exists(first));
}

}  // namespace
}  // namespace zeld

namespace zeld {
namespace {

// A file its user may not write is refused, as cp refuses it, though a
// rename in a writable directory would replace it.
TEST(OutputFile, AReadOnlyFileIsRefusedAndKept) {
  ScratchDirectory directory;
  const fs::path file = directory / "kept.cir";
  write_bytes(file, "was");
  fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(directory.path(), fs::perms::all);
  const auto refused = [&] {
    return error_of(file, "new") ==
           "cannot write " + file.string() + ": Permission denied (the file is read-only)";
  };
  if (::geteuid() != 0) {
    EXPECT_TRUE(refused());
  } else {
    // Root may write any file: the refusal is a user's, tried as nobody.
    const int status = in_child([&] {
      if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
      ::_exit(refused() ? 0 : 1);
    });
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "no user nobody to try as";
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  EXPECT_EQ(read_bytes(file), "was");
  EXPECT_EQ(names_in(directory.path()), std::set<std::string>{"kept.cir"});
}

}  // namespace
}  // namespace zeld
