# jax_subsystem(name [DEPS lib...]): one static library per subsystem folder,
# made of every .cpp file directly in that folder. The module's own code
# keeps a stricter set of warnings than the tests and tools.
set(JAX_MODULE_WARNINGS -Wshadow -Wmissing-declarations -Wimplicit-fallthrough -Wundef)
function(jax_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    target_compile_options(${name} PRIVATE ${JAX_MODULE_WARNINGS} ${JAX_MODULE_FLAGS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# jax_speed_sources(file...): the module is built for size (MinSizeRel, -Os),
# except the few files where extraction spends its time: those are compiled
# -O2 inside it. Benchmarks build the module the same way (scripts/bench), so
# they measure what ships.
function(jax_speed_sources)
  if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
    foreach(file ${ARGN})
      set_property(SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/${file} APPEND PROPERTY COMPILE_OPTIONS -O2)
    endforeach()
  endif()
endfunction()
