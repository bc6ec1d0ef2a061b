// Program start for a module that must load with glibc 2.17.
//
// The startup code of glibc 2.34 and later calls __libc_start_main@GLIBC_2.34
// and leaves the program's constructors to it (it passes no init function).
// The link routes that call here (--wrap=__libc_start_main), and this calls
// the entry every glibc since 2.2.5 has, handing it an init function that runs
// the constructors the way the startup code of older glibc did: the older
// loaders do not run them for the main program.
#include <stddef.h>

extern "C" {
using MainFunction = int (*)(int, char**, char**);
using InitFunction = void (*)(int, char**, char**);
using ExitFunction = void (*)();

// Both bounds and _init come from the link (crti.o and the linker script).
void _init();
extern const InitFunction __init_array_start[];
extern const InitFunction __init_array_end[];

int first_libc_start_main(MainFunction main, int argc, char** argv, InitFunction init, ExitFunction fini,
                          ExitFunction rtld_fini, void* stack_end);
__asm__(".symver first_libc_start_main,__libc_start_main@GLIBC_2.2.5");

int __wrap___libc_start_main(MainFunction main, int argc, char** argv, InitFunction init, ExitFunction fini,
                             ExitFunction rtld_fini, void* stack_end);
}

namespace {
void run_constructors(int argc, char** argv, char** environment) {
  _init();
  size_t count = static_cast<size_t>(__init_array_end - __init_array_start);
  for (size_t i = 0; i < count; ++i) __init_array_start[i](argc, argv, environment);
}
}  // namespace

int __wrap___libc_start_main(MainFunction main, int argc, char** argv, InitFunction init, ExitFunction fini,
                             ExitFunction rtld_fini, void* stack_end) {
  // Startup code of an older glibc passes its own init function: keep it.
  return first_libc_start_main(main, argc, argv, init ? init : run_constructors, fini, rtld_fini, stack_end);
}
