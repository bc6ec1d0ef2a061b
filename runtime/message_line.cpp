/*
 * Builds one display line from a string-table text or a given text, escaping the argument before
 * it is formatted in.
 */
#include "runtime/message_line.h"

#include "platform/resources.h"
#include "platform/text.h"
#include "runtime/display_text.h"

bool format_message_line(int message_id, const char* arg, char* line) {
  char text[256];
  line[0] = 0;
  // The line was cleared beforehand, so an id without text leaves it empty.
  if (platform::load_string(message_id, text, sizeof(text)) == 0) return false;
  format_display_line(text, arg, line);
  return true;
}

void format_display_line(const char* text, const char* arg, char* line) {
  char shown[kDisplayNameSize];
  escape_for_display(arg, shown, sizeof(shown));
  platform::format(line, text, shown);
}
