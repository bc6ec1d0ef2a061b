#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/jaxpack/archive_writer.h"

namespace jaxpack {

// One file or folder to store, as found on disk.
struct SourceEntry {
  std::string path;  // where to read it
  EntryInfo info;    // name inside the archive and metadata
  bool is_folder = false;
  // A symbolic link stored as one: its target, which is the entry's data.
  std::optional<std::string> link_target;
};

// A file as the file system knows it, whatever name it is reached by.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file a path leads to (links followed); none when
// there is no such file.
std::optional<FileIdentity> identity_of(const std::string& path);

struct SourceWalkOptions {
  // Symbolic links met inside a folder are stored as links, followed (with
  // a note) or skipped (with a note). A link named as an argument is always
  // followed.
  LinkHandling links = LinkHandling::store;
  // Files never stored, such as the archive being written: named as an
  // argument, they are an error; met in a folder, they are left out.
  std::vector<FileIdentity> excluded;
};

// Collects what an argument names: a file as its own name, a folder as its
// name followed by everything below it, recursively, in name order, each
// with its path relative to the argument's parent.
//
// What the archive cannot hold is left out with a message on stderr and
// refused set: anything that is neither a regular file, a folder nor a
// symbolic link stored as one (FIFO, socket, device), a name holding "\" (the archive's separator), and a
// name that is not UTF-8 (no installer would give it back), a folder with everything in it. False (with
// error set) when the argument itself cannot be stored or something cannot be examined.
bool collect_sources(const std::string& argument, const SourceWalkOptions& options,
                     std::vector<SourceEntry>& out, bool& refused, std::string& error);

// Whether a link archived as archived_name ("\" between components, the
// argument's own name first) with this target leads outside the folder the
// archive is extracted into: an absolute target, or one whose ".." climb
// above it.
bool leaves_stored_tree(const std::string& archived_name, const std::filesystem::path& target);

// The local DOS date and time of a moment in Unix seconds, plus its odd
// second and the 100 ns fraction for the extended time.
ArchiveTime archive_time_from_unix(long long seconds, long nanoseconds);

}  // namespace jaxpack
