// The few pieces of the C++ runtime the module uses, so that it needs no
// libstdc++ (whose versions tie a program to the system it was linked on).
// libstdc++'s own versions of these would bring in the exception and
// unwinding machinery, most of the module's size, for code that never throws.
#include <stdint.h>
#include <stdlib.h>

#include <new>

void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return malloc(bytes ? bytes : 1); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return malloc(bytes ? bytes : 1); }
void operator delete(void* block) noexcept { free(block); }
void operator delete(void* block, size_t) noexcept { free(block); }
void operator delete[](void* block) noexcept { free(block); }
void operator delete[](void* block, size_t) noexcept { free(block); }

struct _Unwind_Exception;

extern "C" {
void __cxa_pure_virtual();
int __cxa_guard_acquire(uint64_t* guard);
void __cxa_guard_release(uint64_t* guard);
void __cxa_guard_abort(uint64_t* guard);
void __gxx_personality_v0();
void _Unwind_Resume(_Unwind_Exception* exception);
}

// The ABI entries below are weak: should a program linked this way bring in
// the runtime's own versions after all (scripts/test then finds what they
// need of glibc), those take over instead of clashing.
__attribute__((weak)) void __cxa_pure_virtual() { abort(); }

// Function-local statics. The module runs one thread, so the guard needs no
// lock: its first byte says whether the object is built.
__attribute__((weak)) int __cxa_guard_acquire(uint64_t* guard) {
  return *reinterpret_cast<unsigned char*>(guard) == 0;
}
__attribute__((weak)) void __cxa_guard_release(uint64_t* guard) {
  *reinterpret_cast<unsigned char*>(guard) = 1;
}
__attribute__((weak)) void __cxa_guard_abort(uint64_t*) {}

// Builds that compile the module with exception support (those with tests)
// give its code clean-up paths, which name these two. Nothing in the module
// throws, so neither is ever reached.
__attribute__((weak)) void __gxx_personality_v0() { abort(); }
__attribute__((weak)) void _Unwind_Resume(_Unwind_Exception*) { abort(); }
