#include "archive/supplied_volumes.h"

#include <cstring>
#include <new>

#include "runtime/bounded_copy.h"
#include "runtime/name_parts.h"
#include "runtime/text_list.h"

namespace {
// Pairs of names: the expected name, then the supplied one. Made on first
// use in static storage and kept for the process, so that nothing runs at
// its exit.
alignas(TextList) unsigned char g_pairs_storage[sizeof(TextList)];
TextList* g_pairs = nullptr;
}  // namespace

void recall_supplied_volume(char* name) {
  if (g_pairs == nullptr) return;
  g_pairs->rewind();
  const char* expected = nullptr;
  const char* supplied = nullptr;
  while (g_pairs->next_text(&expected, nullptr) && g_pairs->next_text(&supplied, nullptr)) {
    if (std::strcmp(expected, name) == 0) {
      copy_bounded(name, supplied, kNameBufferSize);
      return;
    }
  }
}

void remember_supplied_volume(const char* expected, const char* supplied) {
  if (std::strcmp(expected, supplied) == 0) return;
  if (g_pairs == nullptr) g_pairs = new (g_pairs_storage) TextList;
  g_pairs->add_text(expected);
  g_pairs->add_text(supplied);
}
