#include "platform/shell_links.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/posix/parameter_split.h"

// Links are freedesktop.org desktop entries ("[Desktop Entry]" files of type
// Application). Every value comes from the archive: control characters
// become blanks, so that no value can end its line and add keys of its own,
// and Exec quotes the program and each argument so that none is read as a
// field code or as more than one argument.
namespace platform {

namespace {
constexpr int kMaxArguments = 256;

// A desktop entry under construction; full once something did not fit.
class EntryText {
 public:
  void raw(const char* text) {
    for (; *text; text++) put(*text);
  }
  // A value of type string: backslashes doubled, control characters blank.
  void value(const char* text) {
    for (; *text; text++) {
      unsigned char c = static_cast<unsigned char>(*text);
      if (c < 0x20 || c == 0x7F)
        put(' ');
      else if (c == '\\')
        raw("\\\\");
      else
        put(*text);
    }
  }
  // One argument of Exec: in double quotes, with the characters that are
  // special there escaped by a backslash and every percent sign doubled;
  // then written as a string value.
  void quoted_argument(const char* argument) {
    char quoted[8192];
    size_t n = 0;
    auto add = [&](char c) {
      if (n + 1 < sizeof(quoted))
        quoted[n++] = c;
      else
        overflow_ = true;
    };
    add('"');
    for (const char* p = argument; *p; p++) {
      if (*p == '"' || *p == '`' || *p == '$' || *p == '\\') add('\\');
      if (*p == '%') add('%');
      add(*p);
    }
    add('"');
    quoted[n] = 0;
    value(quoted);
  }
  bool complete() const { return !overflow_; }
  const char* data() const { return text_; }
  size_t size() const { return length_; }

 private:
  void put(char c) {
    if (length_ + 1 < sizeof(text_))
      text_[length_++] = c;
    else
      overflow_ = true;
  }
  char text_[32768];
  size_t length_ = 0;
  bool overflow_ = false;
};

bool absolute_variable(const char* name, const char** value) {
  const char* v = getenv(name);
  if (!v || v[0] != '/') return false;
  *value = v;
  return true;
}

bool join_folder(char* out, size_t size, const char* base, const char* rest) {
  size_t a = strlen(base), b = strlen(rest);
  if (a + b + 2 > size) {
    if (size) out[0] = 0;
    return false;
  }
  memcpy(out, base, a);
  size_t n = a;
  if (b) {
    if (a == 0 || base[a - 1] != '/') out[n++] = '/';
    memcpy(out + n, rest, b);
    n += b;
  }
  out[n] = 0;
  return true;
}

// The name shown for the link: its file name without the extension.
void link_name(const char* link_path, char* out, size_t size) {
  const char* name = link_path;
  for (const char* p = link_path; *p; p++)
    if (*p == '/' || *p == '\\') name = p + 1;
  size_t n = strlen(name);
  const size_t ext = sizeof(kShortcutExtension) - 1;
  if (n > ext && strcasecmp(name + n - ext, kShortcutExtension) == 0) n -= ext;
  if (n >= size) n = size - 1;
  memcpy(out, name, n);
  out[n] = 0;
}

bool write_all(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t w = write(fd, data, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    size -= static_cast<size_t>(w);
  }
  return true;
}
}  // namespace

bool special_folder_path(SpecialFolder folder, char* out, size_t size) {
  if (size) out[0] = 0;
  const char* variable = folder == SpecialFolder::desktop   ? "XDG_DESKTOP_DIR"
                         : folder == SpecialFolder::startup ? "XDG_CONFIG_HOME"
                                                            : "XDG_DATA_HOME";
  const char* below_variable = folder == SpecialFolder::desktop   ? ""
                               : folder == SpecialFolder::startup ? "autostart"
                                                                  : "applications";
  const char* below_home = folder == SpecialFolder::desktop   ? "Desktop"
                           : folder == SpecialFolder::startup ? ".config/autostart"
                                                              : ".local/share/applications";
  const char* base;
  if (absolute_variable(variable, &base)) return join_folder(out, size, base, below_variable);
  if (absolute_variable("HOME", &base)) return join_folder(out, size, base, below_home);
  return false;
}

bool create_shell_link(const char* target, const char* link_path, const char* description,
                       const char* arguments, const char* icon_location, const char* working_folder) {
  if (!target || !*target || !link_path || !*link_path) return false;
  char name[1024];
  link_name(link_path, name, sizeof(name));
  static EntryText entry;
  entry = EntryText();
  entry.raw("[Desktop Entry]\nType=Application\nVersion=1.0\nName=");
  entry.value(name);
  if (description && *description) {
    entry.raw("\nComment=");
    entry.value(description);
  }
  entry.raw("\nExec=");
  entry.quoted_argument(target);
  if (arguments && *arguments) {
    static char storage[8192];
    char* args[kMaxArguments];
    if (!split_parameters(arguments, storage, sizeof(storage), args, kMaxArguments)) return false;
    for (char** a = args; *a; a++) {
      entry.raw(" ");
      entry.quoted_argument(*a);
    }
  }
  if (working_folder && *working_folder) {
    entry.raw("\nPath=");
    entry.value(working_folder);
  }
  if (icon_location && *icon_location) {
    entry.raw("\nIcon=");
    entry.value(icon_location);
  }
  entry.raw("\nTerminal=false\n");
  if (!entry.complete()) return false;

  char path[4096];
  size_t path_len = strlen(link_path);
  if (path_len >= sizeof(path)) return false;
  for (size_t i = 0; i <= path_len; i++) path[i] = link_path[i] == '\\' ? '/' : link_path[i];
  // A link planted at the name is replaced, never written through.
  unlink(path);
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool written = write_all(fd, entry.data(), entry.size());
  if (close(fd) != 0) written = false;
  if (!written) unlink(path);
  return written;
}

void notify_folder_changed(const char*) {}

}  // namespace platform
