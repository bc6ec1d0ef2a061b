#include "tools/jaxpack/source_tree.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "runtime/display_text.h"
#include "tools/jaxpack/file_streams.h"

namespace jaxpack {
namespace {
namespace fs = std::filesystem;

FileIdentity identity_from(const struct stat& info) {
  return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino)};
}

void note(const std::string& text) { std::fprintf(stderr, "jaxpack: %s\n", text.c_str()); }

// SOURCE_DATE_EPOCH, when set: no stored time is later than it (as tar's
// --clamp-mtime), so that a tree rebuilt later gives the same archive.
std::optional<long long> source_date_epoch() {
  static const std::optional<long long> epoch = []() -> std::optional<long long> {
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (text == nullptr || *text == 0) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long seconds = std::strtoll(text, &end, 10);
    if (*end != 0 || errno != 0 || seconds < 0) {
      note(std::string("ignoring SOURCE_DATE_EPOCH=") + text + ": not a number of seconds");
      return std::nullopt;
    }
    return seconds;
  }();
  return epoch;
}

ArchiveTime stored_mtime(const struct stat& info) {
  const std::optional<long long> epoch = source_date_epoch();
  if (epoch && info.st_mtim.tv_sec >= *epoch) return archive_time_from_unix(*epoch, 0);
  return archive_time_from_unix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

// A name as a message shows it: what is not UTF-8, and controls, as \xNN.
std::string shown_name(const std::string& name) {
  std::vector<char> shown(4 * name.size() + 1);
  escape_for_display(name.c_str(), shown.data(), shown.size(), DisplayCharset::utf8);
  return shown.data();
}

class TreeWalk {
 public:
  TreeWalk(const SourceWalkOptions& options, std::vector<SourceEntry>& out, bool& refused, std::string& error)
      : options_(options), out_(out), refused_(refused), error_(error) {}

  // name: the archived name so far as the bytes found on disk, "\" between
  // components. top: the argument itself.
  bool describe(const std::string& path, const std::string& name, bool top) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return fail("cannot examine " + system_error_text(path, errno));
    const bool link = S_ISLNK(info.st_mode);
    if (link) {
      if (!top && options_.links == LinkHandling::skip) {
        note("skipping link " + path);
        return true;
      }
      if (!top && options_.links == LinkHandling::store) return store_link(path, name, info);
      if (::stat(path.c_str(), &info) != 0) {
        if (top) return fail("cannot examine " + system_error_text(path, errno));
        return refuse("skipping link " + system_error_text(path, errno));
      }
    }
    const FileIdentity identity = identity_from(info);
    if (std::find(options_.excluded.begin(), options_.excluded.end(), identity) != options_.excluded.end()) {
      if (top) return fail(path + " is the archive being written");
      return true;  // the archive does not hold itself
    }
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
      return refuse("skipping " + path + ": neither a regular file nor a folder");
    }
    if (std::find(open_folders_.begin(), open_folders_.end(), identity) != open_folders_.end()) {
      return refuse("skipping " + path + ": a link to a folder that holds it");
    }
    if (link) note("following link " + path);
    SourceEntry entry;
    entry.path = path;
    entry.is_folder = S_ISDIR(info.st_mode);
    if (!name_entry(path, name, entry.info)) return true;
    // The archive is a Unix one: the attributes are the mode.
    entry.info.attributes = static_cast<uint32_t>(info.st_mode);
    entry.info.mtime = stored_mtime(info);
    out_.push_back(std::move(entry));
    if (!S_ISDIR(info.st_mode)) return true;

    return describe_children(path, name, identity);
  }

  // What the folder at path holds, each under name, "\\" and its own name
  // (its own name alone when name is empty).
  bool describe_children(const std::string& path, const std::string& name, const FileIdentity& identity) {
    std::vector<std::string> children;
    std::error_code ec;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
      children.push_back(it->path().filename().string());
    }
    if (ec) return fail("cannot list " + system_error_text(path, ec.value()));
    std::sort(children.begin(), children.end());
    open_folders_.push_back(identity);
    for (const std::string& child : children) {
      if (child.find('\\') != std::string::npos) {
        refuse("skipping " + path + "/" + child + ": \"\\\" in a name would become a folder separator");
        continue;
      }
      if (!describe((fs::path(path) / child).string(), name.empty() ? child : name + "\\" + child, false))
        return false;
    }
    open_folders_.pop_back();
    return true;
  }

 private:
  bool fail(std::string message) {
    error_ = std::move(message);
    return false;
  }

  bool refuse(const std::string& message) {
    note(message);
    refused_ = true;
    return true;
  }

  // A link as a link: its mode, and its target as its data. A target that
  // leads outside what is stored gets a note: installers refuse to make it.
  bool store_link(const std::string& path, const std::string& name, const struct stat& info) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(path, ec);
    if (ec) return refuse("skipping link " + system_error_text(path, ec.value()));
    SourceEntry entry;
    entry.path = path;
    if (!name_entry(path, name, entry.info)) return true;
    entry.info.attributes = static_cast<uint32_t>(info.st_mode);
    entry.info.mtime = stored_mtime(info);
    entry.link_target = target.string();
    if (leaves_stored_tree(name, target)) {
      note("link " + path + " leads outside the destination (" + target.string() +
           "); installers will not make it");
    }
    out_.push_back(std::move(entry));
    return true;
  }

  // The archived name, from a UTF-8 name; false (after a message) when the
  // name is refused. A name in another encoding has no form an installer
  // would give back: the archive's 8-bit names are in the OEM code page,
  // which installers turn into the system's names (on Linux each byte from
  // 0x80 up becomes a UTF-8 character, so caf\xE9 would become another
  // name), and its wide names are Unicode.
  bool name_entry(const std::string& path, const std::string& name, EntryInfo& info) {
    if (is_valid_utf8(name)) {
      info.name = from_utf8(name);
      return true;
    }
    refuse("skipping " + shown_name(path) +
           ": its name is not UTF-8, and an installer would give it another name");
    return false;
  }

  const SourceWalkOptions& options_;
  std::vector<SourceEntry>& out_;
  bool& refused_;
  std::string& error_;
  // The folders from the argument down to the one being walked.
  std::vector<FileIdentity> open_folders_;
};

}  // namespace

std::optional<FileIdentity> identity_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return identity_from(info);
}

bool leaves_stored_tree(const std::string& archived_name, const std::filesystem::path& target) {
  if (target.empty() || target.is_absolute()) return true;
  // Components of the link's folder (the argument's own name first: the
  // destination holds it), then the target's.
  long depth = static_cast<long>(std::count(archived_name.begin(), archived_name.end(), '\\'));
  for (const auto& part : target) {
    if (part == "..") {
      if (--depth < 0) return true;
    } else if (part != "." && !part.empty()) {
      depth++;
    }
  }
  return false;
}

bool collect_sources(const std::string& argument, const SourceWalkOptions& options,
                     std::vector<SourceEntry>& out, bool& refused, std::string& error) {
  fs::path path(argument);
  // "dir/" and "dir" name the same folder.
  if (!path.has_filename()) path = path.parent_path();
  if (path.filename() == "." || path.filename() == "..") {
    // ".", "dir/." and "..": what the folder holds, each under its own name,
    // as tar extracts "./x" as "x".
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
      error = "cannot examine " + system_error_text(argument, errno);
      return false;
    }
    if (!S_ISDIR(info.st_mode)) {
      error = "cannot store " + argument + ": not a folder";
      return false;
    }
    TreeWalk walk(options, out, refused, error);
    return walk.describe_children(path.string(), "", identity_from(info));
  }
  std::error_code ec;
  const fs::path name = fs::absolute(path, ec).lexically_normal().filename();
  if (ec || name.empty() || name == "." || name == "..") {
    error = "cannot store " + argument + " by name; name a file or folder inside it";
    return false;
  }
  if (name.string().find('\\') != std::string::npos) {
    error = "cannot store " + argument + ": \"\\\" in a name would become a folder separator";
    return false;
  }
  TreeWalk walk(options, out, refused, error);
  return walk.describe(path.string(), name.string(), true);
}

ArchiveTime archive_time_from_unix(long long seconds, long nanoseconds) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm local{};
  localtime_r(&t, &local);
  ArchiveTime time;
  // DOS dates run from 1980 to 2107.
  if (local.tm_year < 80 || local.tm_year > 80 + 127) return time;
  time.dos_time = static_cast<uint32_t>(local.tm_year - 80) << 25 |
                  static_cast<uint32_t>(local.tm_mon + 1) << 21 | static_cast<uint32_t>(local.tm_mday) << 16 |
                  static_cast<uint32_t>(local.tm_hour) << 11 | static_cast<uint32_t>(local.tm_min) << 5 |
                  static_cast<uint32_t>(local.tm_sec / 2);
  time.add_second = (local.tm_sec & 1) != 0;
  time.fraction = static_cast<uint32_t>(nanoseconds / 100);
  return time;
}

}  // namespace jaxpack
