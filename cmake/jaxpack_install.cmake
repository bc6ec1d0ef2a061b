# What `cmake --install` puts under the prefix, and the Debian package CPack
# makes of it (scripts/package):
#
#   bin/jaxpack                      the builder
#   lib/jaxpack/jaxsfx               the Linux module
#   lib/jaxpack/jaxsfx.exe           the Windows module (JAXPACK_WINDOWS_MODULE)
#   lib/cmake/jaxpack/               jaxpack_add_installer() for CMake projects
#   share/man/man1/jaxpack.1.gz, jaxsfx.1.gz
#
# An installed jaxpack finds the modules in ../lib/jaxpack from its own
# folder, so the tree can be moved as a whole.

# The Windows module comes from the i686 cross build, a configuration of its
# own (build/win32 in scripts/demo and scripts/test); name its file here to
# install it with the rest.
set(JAXPACK_WINDOWS_MODULE "" CACHE FILEPATH "the Windows module (jaxsfx.exe of the i686 build) to install")
set(jaxpack_module_folder lib/jaxpack)

install(TARGETS jaxpack RUNTIME DESTINATION bin)
install(TARGETS jaxsfx RUNTIME DESTINATION ${jaxpack_module_folder})
if(JAXPACK_WINDOWS_MODULE)
  # Not run here: read by jaxpack only.
  install(FILES ${JAXPACK_WINDOWS_MODULE} DESTINATION ${jaxpack_module_folder} RENAME jaxsfx.exe)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/cmake/jaxpack-config.cmake ${CMAKE_SOURCE_DIR}/cmake/jaxpack_add_installer.cmake
        DESTINATION lib/cmake/jaxpack)

# The manual pages are made from the programs' own --help, so that they say
# what the programs do.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  set(man_pages "")
  foreach(page jaxpack jaxsfx)
    if(page STREQUAL "jaxpack")
      set(description "build Jax archives and self-extracting installers")
      set(version_switch "")
    else()
      set(description "the self-extracting installer module for Linux")
      set(version_switch "--version-string=${JAXPACK_VERSION}")
    endif()
    set(page_file ${CMAKE_BINARY_DIR}/man/${page}.1)
    add_custom_command(
      OUTPUT ${page_file} ${page_file}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
      COMMAND ${HELP2MAN} --no-info --section=1 "--name=${description}" ${version_switch}
              --output=${page_file} $<TARGET_FILE:${page}>
      COMMAND gzip -9 -n -c ${page_file} > ${page_file}.gz
      DEPENDS ${page}
      COMMENT "Manual page ${page}(1) from ${page} --help"
      VERBATIM)
    list(APPEND man_pages ${page_file} ${page_file}.gz)
    install(FILES ${page_file}.gz DESTINATION share/man/man1)
  endforeach()
  add_custom_target(man_pages ALL DEPENDS ${man_pages})
else()
  message(WARNING "help2man not found: no manual pages (scripts/setup installs it)")
endif()

# The Debian package: cpack -G DEB in a build configured for it
# (scripts/package).
set(CPACK_PACKAGE_NAME jaxpack)
set(CPACK_PACKAGE_VERSION ${JAXPACK_VERSION})
set(CPACK_PACKAGE_VENDOR "Korvane")
set(CPACK_PACKAGE_CONTACT "Korvane SFX developers <sfx@korvane.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "builder of Jax archives and self-extracting installers")
set(CPACK_PACKAGE_DESCRIPTION
    "jaxpack packs files and folders into Jax archives and makes self-extracting\n installers of them for Linux and Windows: the installer module, an optional\n message catalogue and the archive in one executable file.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The documents a Debian package carries: copyright and changelog.
set(jaxpack_doc_folder ${CMAKE_BINARY_DIR}/package-doc)
configure_file(${CMAKE_SOURCE_DIR}/cmake/debian/changelog.in ${jaxpack_doc_folder}/changelog @ONLY)
add_custom_command(OUTPUT ${jaxpack_doc_folder}/changelog.gz
                   COMMAND gzip -9 -n -f -k ${jaxpack_doc_folder}/changelog
                   DEPENDS ${jaxpack_doc_folder}/changelog VERBATIM)
add_custom_target(package_doc ALL DEPENDS ${jaxpack_doc_folder}/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/cmake/debian/copyright ${jaxpack_doc_folder}/changelog.gz
        DESTINATION share/doc/jaxpack)
include(CPack)
