#pragma once
#include <string>
#include <vector>

#include "tools/jaxpack/archive_writer.h"

namespace jaxpack {

// One file or folder to store, as found on disk.
struct SourceEntry {
  std::string path;  // where to read it
  EntryInfo info;    // name inside the archive and metadata
  bool is_folder = false;
};

// Collects what an argument names: a file as its own name, a folder as its
// name followed by everything below it, recursively, in name order, each
// with its path relative to the argument's parent. False (with error set)
// when something cannot be examined.
bool collect_sources(const std::string& argument, std::vector<SourceEntry>& out,
                     std::string& error);

// The local DOS date and time of a moment in Unix seconds, plus its odd
// second and the 100 ns fraction for the extended time.
ArchiveTime archive_time_from_unix(long long seconds, long nanoseconds);

}  // namespace jaxpack
