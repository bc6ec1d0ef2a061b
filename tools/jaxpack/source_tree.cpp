#include "tools/jaxpack/source_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

namespace jaxpack {
namespace {
namespace fs = std::filesystem;

bool describe(const fs::path& path, const std::u16string& name, std::vector<SourceEntry>& out,
              std::string& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot examine " + path.string();
    return false;
  }
  SourceEntry entry;
  entry.path = path.string();
  entry.info.name = name;
  entry.is_folder = S_ISDIR(st.st_mode);
  entry.info.attributes = entry.is_folder ? kAttributeFolder : kAttributeArchive;
  if (!(st.st_mode & S_IWUSR)) entry.info.attributes |= 0x01;  // read-only
  entry.info.mtime = archive_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  out.push_back(std::move(entry));
  if (!S_ISDIR(st.st_mode)) return true;

  std::vector<fs::path> children;
  std::error_code ec;
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    children.push_back(it->path());
  }
  if (ec) {
    error = "cannot list " + path.string();
    return false;
  }
  std::sort(children.begin(), children.end());
  for (const fs::path& child : children) {
    if (!describe(child, name + u"\\" + child.filename().u16string(), out, error)) return false;
  }
  return true;
}
}  // namespace

bool collect_sources(const std::string& argument, std::vector<SourceEntry>& out,
                     std::string& error) {
  fs::path path(argument);
  // "dir/" and "dir" name the same folder.
  if (!path.has_filename()) path = path.parent_path();
  const fs::path name = fs::absolute(path).lexically_normal().filename();
  if (name.empty() || name == "." || name == "..") {
    error = "cannot store " + argument + " by name; name a file or folder inside it";
    return false;
  }
  return describe(path, name.u16string(), out, error);
}

ArchiveTime archive_time_from_unix(long long seconds, long nanoseconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local {};
  localtime_r(&t, &local);
  ArchiveTime time;
  // DOS dates run from 1980 to 2107.
  if (local.tm_year < 80 || local.tm_year > 80 + 127) return time;
  time.dos_time = static_cast<uint32_t>(local.tm_year - 80) << 25 |
                  static_cast<uint32_t>(local.tm_mon + 1) << 21 |
                  static_cast<uint32_t>(local.tm_mday) << 16 |
                  static_cast<uint32_t>(local.tm_hour) << 11 |
                  static_cast<uint32_t>(local.tm_min) << 5 |
                  static_cast<uint32_t>(local.tm_sec / 2);
  time.add_second = (local.tm_sec & 1) != 0;
  time.fraction = static_cast<uint32_t>(nanoseconds / 100);
  return time;
}

}  // namespace jaxpack
