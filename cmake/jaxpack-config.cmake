# find_package(jaxpack) in a CMake project: jaxpack_EXECUTABLE, the program
# installed beside this file (<prefix>/bin/jaxpack, this file being in
# <prefix>/lib/cmake/jaxpack), and jaxpack_add_installer().
get_filename_component(_jaxpack_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(NOT jaxpack_EXECUTABLE)
  set(jaxpack_EXECUTABLE "${_jaxpack_prefix}/bin/jaxpack" CACHE FILEPATH "the jaxpack program")
endif()
unset(_jaxpack_prefix)
if(NOT EXISTS "${jaxpack_EXECUTABLE}")
  set(jaxpack_FOUND FALSE)
  set(jaxpack_NOT_FOUND_MESSAGE "no jaxpack program at ${jaxpack_EXECUTABLE}")
  return()
endif()
include("${CMAKE_CURRENT_LIST_DIR}/jaxpack_add_installer.cmake")
