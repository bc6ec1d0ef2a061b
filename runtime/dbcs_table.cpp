/*
 * Keeps one process-wide table, filled from the platform's ANSI code-page queries by
 * build_dbcs_table.
 */
#include "runtime/dbcs_table.h"

#include "platform/text.h"

DbcsTable& dbcs_table() {
  static DbcsTable table;
  return table;
}

void build_dbcs_table() {
  DbcsTable& t = dbcs_table();
  t.multibyte = platform::ansi_is_multibyte();
  for (int c = 0; c < 256; c++) t.lead[c] = platform::is_lead_byte(static_cast<uint8_t>(c));
}
