#include "platform/saved_settings.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// The settings file holds one line per setting: the escaped name, "=", the
// escaped value. Escaping doubles backslashes and writes line breaks, other
// control characters and "=" as backslash sequences, so that every setting
// stays on its line and a name never takes in part of its value.
namespace platform {

namespace {
constexpr size_t kFileNameSize = 4096;
// A setting line never needs more than four bytes per byte of its texts.
constexpr size_t kLineSize = 4 * 4096 + 8;

bool settings_folder(char* out, size_t size) {
  const char* config = getenv("XDG_CONFIG_HOME");
  const char* home = getenv("HOME");
  int n;
  if (config && config[0] == '/')
    n = snprintf(out, size, "%s/korvane-sfx", config);
  else if (home && home[0] == '/')
    n = snprintf(out, size, "%s/.config/korvane-sfx", home);
  else
    return false;
  return n > 0 && static_cast<size_t>(n) < size;
}

bool settings_file(char* out, size_t size) {
  char folder[kFileNameSize];
  if (!settings_folder(folder, sizeof(folder))) return false;
  int n = snprintf(out, size, "%s/saved-paths.ini", folder);
  return n > 0 && static_cast<size_t>(n) < size;
}

// Appends the escaped text to out; false when it does not fit.
bool escape(const char* text, char* out, size_t size, size_t* used) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
    char piece[5] = {};
    if (*p == '\\') {
      strcpy(piece, "\\\\");
    } else if (*p == '=') {
      strcpy(piece, "\\e");
    } else if (*p == '\n') {
      strcpy(piece, "\\n");
    } else if (*p < 0x20 || *p == 0x7F) {
      piece[0] = '\\';
      piece[1] = 'x';
      piece[2] = kHex[*p >> 4];
      piece[3] = kHex[*p & 15];
    } else {
      piece[0] = static_cast<char>(*p);
    }
    size_t n = strlen(piece);
    if (*used + n + 1 > size) return false;
    memcpy(out + *used, piece, n);
    *used += n;
  }
  out[*used] = 0;
  return true;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes escape in place; false for a sequence escape never writes.
bool unescape(char* text) {
  char* out = text;
  for (const char* p = text; *p; p++) {
    if (*p != '\\') {
      *out++ = *p;
      continue;
    }
    p++;
    if (*p == '\\') {
      *out++ = '\\';
    } else if (*p == 'e') {
      *out++ = '=';
    } else if (*p == 'n') {
      *out++ = '\n';
    } else if (*p == 'x' && hex_digit(p[1]) >= 0 && hex_digit(p[2]) >= 0) {
      char c = static_cast<char>(hex_digit(p[1]) * 16 + hex_digit(p[2]));
      if (c == 0) return false;
      *out++ = c;
      p += 2;
    } else {
      return false;
    }
  }
  *out = 0;
  return true;
}

// "name=" as the file writes it.
bool line_prefix(const char* name, char* out, size_t size) {
  size_t used = 0;
  if (!escape(name, out, size, &used) || used + 2 > size) return false;
  out[used++] = '=';
  out[used] = 0;
  return true;
}

// Whether the line (without its line break) is the setting with this prefix.
bool is_setting_line(const char* line, const char* prefix) {
  return strncmp(line, prefix, strlen(prefix)) == 0;
}
}  // namespace

bool read_saved_setting(const char* name, char* out, size_t size) {
  char file_name[kFileNameSize];
  static char prefix[kLineSize];
  if (!settings_file(file_name, sizeof(file_name)) || !line_prefix(name, prefix, sizeof(prefix)))
    return false;
  FILE* f = fopen(file_name, "re");
  if (!f) return false;
  char* line = nullptr;
  size_t capacity = 0;
  bool found = false;
  ssize_t n;
  while (!found && (n = getline(&line, &capacity, f)) >= 0) {
    if (n > 0 && line[n - 1] == '\n') line[--n] = 0;
    if (!is_setting_line(line, prefix)) continue;
    char* value = line + strlen(prefix);
    // A later line never has the same name: the file is written that way.
    if (unescape(value) && strlen(value) < size) {
      memcpy(out, value, strlen(value) + 1);
      found = true;
    }
    break;
  }
  free(line);
  fclose(f);
  return found;
}

bool write_saved_setting(const char* name, const char* value) {
  char folder[kFileNameSize], file_name[kFileNameSize], temp_name[kFileNameSize + 16];
  static char prefix[kLineSize];
  static char new_line[kLineSize];
  if (!settings_folder(folder, sizeof(folder)) || !settings_file(file_name, sizeof(file_name)) ||
      !line_prefix(name, prefix, sizeof(prefix)))
    return false;
  size_t used = strlen(prefix);
  memcpy(new_line, prefix, used + 1);
  if (!escape(value, new_line, sizeof(new_line) - 1, &used)) return false;
  new_line[used++] = '\n';
  new_line[used] = 0;

  // The folder and its parent, private to the user when they are new.
  char parent[kFileNameSize];
  memcpy(parent, folder, strlen(folder) + 1);
  *strrchr(parent, '/') = 0;
  if (parent[0]) mkdir(parent, 0700);
  if (mkdir(folder, 0700) != 0 && errno != EEXIST) return false;

  snprintf(temp_name, sizeof(temp_name), "%s.%ld.tmp", file_name, static_cast<long>(getpid()));
  int fd = open(temp_name, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  FILE* out = fdopen(fd, "w");
  if (!out) {
    close(fd);
    unlink(temp_name);
    return false;
  }
  bool ok = true;
  // Every other setting is copied as it stands; this one is replaced.
  if (FILE* in = fopen(file_name, "re")) {
    char* line = nullptr;
    size_t capacity = 0;
    ssize_t n;
    while ((n = getline(&line, &capacity, in)) >= 0) {
      if (is_setting_line(line, prefix)) continue;
      if (fwrite(line, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) ok = false;
      if (n > 0 && line[n - 1] != '\n' && fputc('\n', out) == EOF) ok = false;
    }
    free(line);
    fclose(in);
  }
  if (fputs(new_line, out) == EOF) ok = false;
  if (fflush(out) != 0 || fsync(fileno(out)) != 0) ok = false;
  if (fclose(out) != 0) ok = false;
  if (ok && rename(temp_name, file_name) == 0) return true;
  unlink(temp_name);
  return false;
}

}  // namespace platform
