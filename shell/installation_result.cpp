/*
 * Builds the closing lines of a run from string-table texts, filling their placeholders through
 * fill_message_text, which writes at most size - 1 bytes and ends out with a zero byte.
 */
#include "shell/installation_result.h"

#include "platform/files.h"
#include "platform/text.h"
#include "runtime/bounded_copy.h"
#include "runtime/display_text.h"
#include "runtime/message_ids.h"
#include "runtime/name_parts.h"
#include "shell/message_catalogue.h"

void fill_message_text(const char* text, const char* a, const char* b, char* out, size_t size) {
  const char* args[2] = {a, b};
  int used = 0;
  size_t n = 0;
  for (const char* p = text; *p && n + 1 < size; p++) {
    // Only "%s" pairs are filled, two at most; a third "%s" or a "%d" is copied as written, so "%s
    // of %s" with "3" and "x" gives "3 of x".
    if (p[0] == '%' && p[1] == 's' && used < 2) {
      for (const char* q = args[used++]; *q && n + 1 < size; q++) out[n++] = *q;
      // Steps over the 's' so that the loop's increment moves past the whole pair.
      p++;
    } else {
      out[n++] = *p;
    }
  }
  out[n] = 0;
}

void format_installed_line(int files, const char* destination, char* line, size_t size) {
  char folder[kNameBufferSize];
  // When the current folder cannot be read, the destination passed in is shown instead.
  if (!platform::current_folder(folder, sizeof(folder))) copy_bounded(folder, destination, sizeof(folder));
  char count[16];
  platform::format(count, "%d", files);
  char shown[kDisplayNameSize];
  escape_for_display(folder, shown, sizeof(shown));
  fill_message_text(message_text(kMsgInstalledFiles), count, shown, line, size);
}

void format_checked_line(int files, uint64_t bytes, char* line, size_t size) {
  char count[16];
  platform::format(count, "%d", files);
  char byte_count[32];
  platform::format(byte_count, "%llu", static_cast<unsigned long long>(bytes));
  fill_message_text(message_text(kMsgCheckedOk), count, byte_count, line, size);
}

void format_cancelled_line(bool license_declined, bool interrupted, char* line, size_t size) {
  int id = kMsgCancelled;
  if (license_declined)
    id = kMsgCancelledLicense;
  else if (interrupted)
    id = kMsgCancelledInterrupted;
  // Cancel texts take no arguments; empty strings fill any "%s" a translation holds.
  fill_message_text(message_text(id), "", "", line, size);
}
