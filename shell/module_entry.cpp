#include "shell/module_main.h"

#include "shell/module_marker.h"

// The marker by which the installer builder recognises a module. The entry
// names it, so that the linker, which drops what nothing refers to, keeps it.
constexpr ModuleMarker kModuleMarker = module_marker();
static inline void keep_module_marker() { asm volatile("" : : "r"(kModuleMarker.bytes)); }

#ifdef _WIN32
#include <stddef.h>

#include "platform/library_search.h"
#include "runtime/error_reports.h"
#include "runtime/heap_memory.h"

// The Windows module starts here, without the C runtime's start-up code: it
// needs none of it (nothing is constructed before the entry, and the command
// line and the module name come from the system), and leaving it out keeps
// the module small.
// The system calls it with the stack aligned to 4 bytes; the code below
// keeps values of 16 bytes on the stack and needs it aligned to 16.
// Before anything loads a library, the search for libraries leaves out the
// folder the installer was started from.
extern "C" __attribute__((force_align_arg_pointer)) void __stdcall module_start() {
  platform::restrict_library_search();
  keep_module_marker();
  module_main();
}

// Objects that live to the end of the process register their destructors
// here. The process ends through ExitProcess and runs no exit-time code, so
// nothing is kept (without the C runtime's start-up its own list does not
// exist).
extern "C" int atexit(void (*)(void)) { return 0; }

// The module's objects with virtual destructors name operator delete; the
// C++ runtime's own would come with its exception support. Objects made with
// new take their memory where every other block comes from, and running out
// of it ends the run as it does everywhere else.
void* operator new(size_t bytes) {
  void* block = mem_alloc(bytes ? bytes : 1);
  if (!block) fatal_out_of_memory();
  return block;
}
void operator delete(void* block) noexcept { mem_free(block); }
void operator delete(void* block, size_t) noexcept { mem_free(block); }
#else
int main() {
  keep_module_marker();
  module_main();
}
#endif
