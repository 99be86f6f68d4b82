// Every file ZELD writes goes through here: the bytes are written whole to a
// temporary file beside the target and renamed over it only once every write,
// flush and close has succeeded, so a failure leaves the old file as it was
// and two programs writing one file at once leave one of their files whole.
//
// The target is followed through symbolic links (the link stays, its file is
// replaced); an existing file keeps its permissions and, where the user may
// give it, its owner and group. A file with several names (hard links) is
// replaced under the one name given, as a rename does: the other names keep
// the old content. A directory, FIFO, device or socket is refused, never
// replaced. The temporary file is removed on every error and when SIGINT,
// SIGTERM, SIGHUP or SIGQUIT end the program during the write.
#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zeld {

// Why a file could not be written; what() reads "cannot write FILE: REASON".
class OutputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes `bytes` as the whole content of `path`. Throws OutputFileError, the
// existing file (if any) untouched and no temporary file left beside it. A
// path that names a descriptor (/dev/stdout, /dev/stderr, /dev/fd/N,
// /proc/self/fd/N, or a link to one) is written into that descriptor, as
// `-` would be, never replaced: what the shell sent there stays.
void write_output_file(const std::filesystem::path& path, std::string_view bytes);

// The descriptor `path` names, through its chain of links: /dev/stdin,
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N; none for any other.
std::optional<int> output_descriptor(const std::filesystem::path& path);

// One file of several written together.
struct OutputFileContent {
  std::filesystem::path path;
  std::string bytes;
};

// Writes several files as one: every file is written whole to its temporary
// before the first takes its name, so a failure while writing (a full disk)
// leaves every existing file as it was and no new one. Only a rename that
// fails after others have been done (rare: the temporaries stand beside
// their targets) leaves those earlier files replaced. Throws OutputFileError
// naming the file that failed; refuses a path that names a descriptor.
// Each file that took its name is added to `placed`, where given, with the
// device and inode it was placed as, so that a caller may take back just
// what it placed when a later file fails.
struct PlacedFile {
  std::filesystem::path path;  // the target, links followed
  unsigned long long device = 0;
  unsigned long long inode = 0;
};
void write_output_files(const std::vector<OutputFileContent>& files,
                        std::vector<PlacedFile>* placed = nullptr);

// Removes `file` if the name still holds the very file placed there (same
// device and inode); true when it did.
bool remove_placed_file(const PlacedFile& file);

// The file a write to `path` replaces: `path` itself, or the file its chain
// of symbolic links ends at (which need not exist yet). Throws
// OutputFileError for a loop of links or a link that cannot be read.
std::filesystem::path output_target(const std::filesystem::path& path);

}  // namespace zeld
