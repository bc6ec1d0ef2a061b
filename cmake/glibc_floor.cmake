# jax_glibc_floor(target): links the Linux module so that it loads on any
# x86-64 glibc from 2.17 on, wherever it was built. The C++ runtime and libgcc
# are linked in (the module uses only the small part of the C++ runtime that
# platform/posix/glibc_floor/language_support.cpp provides), and the glibc
# entry points whose current versions are newer than 2.17 are routed through
# --wrap to the code in platform/posix/glibc_floor. scripts/test checks the
# result with objdump -T.
if(NOT WIN32)
  include(CheckSymbolExists)
  check_symbol_exists(__GLIBC__ features.h JAX_HAVE_GLIBC)
endif()

function(jax_glibc_floor target)
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux" OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$"
     OR NOT JAX_HAVE_GLIBC)
    return()
  endif()
  set(floor ${CMAKE_SOURCE_DIR}/platform/posix/glibc_floor)
  target_sources(${target} PRIVATE ${floor}/startup.cpp ${floor}/file_status.cpp ${floor}/language_support.cpp)
  set(wrapped __libc_start_main stat stat64 lstat lstat64 fstat fstat64 fstatat fstatat64)
  list(TRANSFORM wrapped PREPEND "LINKER:--wrap=")
  target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc ${wrapped})
  # Only the sections something reaches (the module's code has one per
  # function), and every glibc entry bound at load time, after which the
  # table that holds them is read-only (-z now with the default -z relro).
  target_link_options(${target} PRIVATE LINKER:--gc-sections LINKER:-z,now)
  # The start files name a few hooks weakly (__gmon_start__ for profiling,
  # the transactional memory clone tables) that no library the module loads
  # defines: resolved to null at link time, as they are at run time, they
  # need no dynamic symbols and relocations.
  target_link_options(${target} PRIVATE LINKER:-z,nodynamic-undefined-weak)
  if(NOT JAX_TESTS AND NOT JAX_FUZZ)
    # Code built without exceptions unwinds nothing: no unwind index.
    target_link_options(${target} PRIVATE LINKER:--no-eh-frame-hdr)
  endif()
endfunction()
