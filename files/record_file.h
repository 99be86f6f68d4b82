// Random-access reading of a file of fixed-length records, numbered from 1.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <stdexcept>
#include <vector>

namespace zeld {

// A record file that cannot be read. what() is the one-line report naming the
// file and the fault, e.g. "File not found: /opt/zeld/share/zeld/5RESARY.DAT".
class RecordFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The largest record file read: the tables that come with the program are a
// few kilobytes.
inline constexpr std::size_t kLargestRecordFile = 1024 * 1024;

class RecordFile {
 public:
  // Reads the whole file in one go; its size must be a whole number of records
  // of `record_length` bytes. Throws RecordFileError when the file's directory
  // or the file itself is missing, cannot be opened (a symbolic link loop,
  // no permission), is not a regular file (a FIFO is never waited on), is
  // larger than kLargestRecordFile (refused before anything is read), cannot
  // be read, or when its size does not fit the record length. Never creates a
  // file.
  RecordFile(const std::filesystem::path& path, std::size_t record_length);

  const std::filesystem::path& path() const { return path_; }
  std::size_t record_length() const { return record_length_; }
  std::size_t record_count() const { return bytes_.size() / record_length_; }

  // The first 8 bytes of record `number` (1 to record_count()) read as a
  // little-endian IEEE double, whatever the byte order of the host.
  double read_double(std::size_t number) const;

  // Whether the check named `what` of these bytes passed before: never for
  // a file read from disk; for one kept by a KeptRecordFiles, once
  // mark_checked() said so (the same bytes need the same check once).
  bool checked(const std::string& what) const;
  void mark_checked(const std::string& what) const;

 private:
  std::filesystem::path path_;
  std::size_t record_length_;
  std::vector<unsigned char> bytes_;
  bool kept_ = false;
};

// While one of these lives, the record files read on its thread are kept: a
// file read again by the same path comes from memory, not from the file. A
// run of many designs (`zeld design --batch`) so reads each table once;
// without one, every RecordFile reads its file anew. A failed read is never
// kept.
class KeptRecordFiles {
 public:
  KeptRecordFiles();
  ~KeptRecordFiles();
  KeptRecordFiles(const KeptRecordFiles&) = delete;
  KeptRecordFiles& operator=(const KeptRecordFiles&) = delete;

 private:
  friend class RecordFile;
  // The bytes kept of `path` by the innermost one alive, or nullptr.
  static const std::vector<unsigned char>* find(const std::filesystem::path& path);
  static void keep(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);
  // Whether the check `what` of the kept file `path` passed; that it did.
  static bool passed_check(const std::filesystem::path& path, const std::string& what);
  static void note_check(const std::filesystem::path& path, const std::string& what);

  struct Kept {
    std::vector<unsigned char> bytes;
    std::set<std::string> checks;
  };
  std::map<std::filesystem::path, Kept> files_;
  KeptRecordFiles* outer_;
};

}  // namespace zeld
