# jaxpack_add_installer(<target>
#     [OUTPUT <file>]          the installer (default: <NAME>-setup, with .exe
#                              for Windows), relative to the current build
#                              folder; not the target's own name
#     [SYSTEM linux|windows]   its module (default: the system the project is
#                              built for)
#     [NAME <folder>]          the folder the installer holds and installs
#                              (default: the project's name)
#     [COMMENT <file>]         the installer's text and script (jaxpack -z)
#     [CATALOGUE <file>]       a message catalogue (jaxpack -cat)
#     [COMPONENT <name>]       install only this component
#     [OPTIONS <switch>...]    jaxpack's packing switches (default: -m5 -s)
#     [DEPENDS <target>...])   targets to build first
#
# Adds the target <target>, built on request (cmake --build <build> --target
# <target>): it installs the project with its own install rules into a
# folder of its own (<target>-stage/<NAME> in the build folder) and packs that
# folder into the installer. Set SOURCE_DATE_EPOCH to have file times
# clamped to it: the same tree then gives the same installer, byte for byte.
function(jaxpack_add_installer target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "OUTPUT;SYSTEM;NAME;COMMENT;CATALOGUE;COMPONENT" "OPTIONS;DEPENDS")
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "jaxpack_add_installer: unknown arguments ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT ARG_SYSTEM)
    if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
      set(ARG_SYSTEM windows)
    else()
      set(ARG_SYSTEM linux)
    endif()
  endif()
  if(NOT ARG_SYSTEM MATCHES "^(linux|windows)$")
    message(FATAL_ERROR "jaxpack_add_installer: SYSTEM is linux or windows, not ${ARG_SYSTEM}")
  endif()
  if(NOT ARG_NAME)
    set(ARG_NAME ${PROJECT_NAME})
  endif()
  if(NOT ARG_OUTPUT)
    set(ARG_OUTPUT ${ARG_NAME}-setup)
    if(ARG_SYSTEM STREQUAL "windows")
      string(APPEND ARG_OUTPUT .exe)
    endif()
  endif()
  get_filename_component(output "${ARG_OUTPUT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_BINARY_DIR}")
  if(NOT DEFINED ARG_OPTIONS)
    set(ARG_OPTIONS -m5 -s)
  endif()
  set(switches -os:${ARG_SYSTEM} ${ARG_OPTIONS})
  if(ARG_COMMENT)
    get_filename_component(comment "${ARG_COMMENT}" ABSOLUTE)
    list(APPEND switches "-z${comment}")
  endif()
  if(ARG_CATALOGUE)
    get_filename_component(catalogue "${ARG_CATALOGUE}" ABSOLUTE)
    list(APPEND switches "-cat${catalogue}")
  endif()
  set(component "")
  if(ARG_COMPONENT)
    set(component --component ${ARG_COMPONENT})
  endif()
  set(stage "${CMAKE_CURRENT_BINARY_DIR}/${target}-stage")
  add_custom_target(${target}
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${stage}"
    COMMAND ${CMAKE_COMMAND} --install "${CMAKE_BINARY_DIR}" --prefix "${stage}/${ARG_NAME}"
            "$<$<BOOL:$<CONFIG>>:--config;$<CONFIG>>" ${component}
    COMMAND ${CMAKE_COMMAND} -E chdir "${stage}" "${jaxpack_EXECUTABLE}" a ${switches} -- "${output}" "${ARG_NAME}"
    BYPRODUCTS "${output}"
    COMMENT "Installer ${output}"
    COMMAND_EXPAND_LISTS
    VERBATIM)
  if(ARG_DEPENDS)
    add_dependencies(${target} ${ARG_DEPENDS})
  endif()
endfunction()
