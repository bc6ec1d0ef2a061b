#include "crypt/secure_wipe.h"

void secure_wipe(void* data, size_t bytes) {
  // Stores through a volatile pointer are observable behaviour, so none of
  // them can be elided, whatever the caller does with the memory afterwards.
  volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
  while (bytes--) *p++ = 0;
}

// Not inlined, so its frame really sits where the callee frames were. 2 KB
// covers the deepest of them and stays under one guard page on Windows.
__attribute__((noinline)) void wipe_stack_below() {
  volatile unsigned char area[2048];
  for (size_t i = 0; i < sizeof(area); i++) area[i] = 0;
}
