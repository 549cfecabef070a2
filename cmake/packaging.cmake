# Installing, and the Debian package: the program, its compressed manual
# page, the licence as a machine-readable copyright file, and the changelog.

# Debian's multiarch library folder (lib/x86_64-linux-gnu) when the
# compiler names one: ld.so, pkg-config and CMake look there under /usr and
# /usr/local, and lintian asks for it.
if(NOT DEFINED CMAKE_INSTALL_LIBDIR AND CMAKE_LIBRARY_ARCHITECTURE)
  set(CMAKE_INSTALL_LIBDIR lib/${CMAKE_LIBRARY_ARCHITECTURE} CACHE PATH "Object code libraries (LIBDIR)")
endif()
include(GNUInstallDirs)

# The package's maintainer: ZORVINDLE_MAINTAINER when set, otherwise the
# packager's own DEBFULLNAME and DEBEMAIL as Debian's tools take them,
# otherwise the project's maintainers as packaging/maintainer names them.
if(DEFINED ENV{DEBEMAIL})
  set(default_maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
else()
  file(STRINGS packaging/maintainer default_maintainer LIMIT_COUNT 1)
endif()
set(ZORVINDLE_MAINTAINER "${default_maintainer}" CACHE STRING "The Debian package's maintainer, \"Name <address>\"")
if(NOT ZORVINDLE_MAINTAINER MATCHES "^[^<]+ <[^@ ]+@[^@ >]+>$")
  message(WARNING "zorvindle: set ZORVINDLE_MAINTAINER to \"Name <address>\" for the Debian package")
endif()

# The manual page with the version and release date of this file's project(),
# its SYNOPSIS and OPTIONS made at build time from the program's table of
# options, as the completions are, so that no option can be missing there.
configure_file(man/zorvindle.1.in ${PROJECT_BINARY_DIR}/zorvindle.1.in @ONLY)
add_executable(zorvindle_manual man/generate.cpp)
target_link_libraries(zorvindle_manual PRIVATE zorvindle_driver)
add_custom_command(
  OUTPUT ${PROJECT_BINARY_DIR}/zorvindle.1
  COMMAND zorvindle_manual ${PROJECT_BINARY_DIR}/zorvindle.1.in ${PROJECT_BINARY_DIR}/zorvindle.1
  DEPENDS zorvindle_manual ${PROJECT_BINARY_DIR}/zorvindle.1.in
  VERBATIM)
add_custom_target(manual ALL DEPENDS ${PROJECT_BINARY_DIR}/zorvindle.1)

# Debian's machine-readable copyright file, from LICENSE.
file(READ LICENSE license_text)
string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" license_body "${license_text}")
string(REGEX REPLACE "\n+$" "" license_body "${license_body}")
string(REPLACE "\n\n" "\n.\n" license_body "${license_body}")
string(REPLACE "\n" "\n " license_body "${license_body}")
file(WRITE ${PROJECT_BINARY_DIR}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: zorvindle\n\n"
     "Files: *\n"
     "Copyright: 2026 the zorvindle developers\n"
     "License: Expat\n ${license_body}\n")

# CHANGELOG.md in Debian's changelog format: "## VERSION (YYYY-MM-DD)"
# headings and "- " items, continued on lines indented by two spaces. Each
# entry is stamped a minute before the one above it, so that versions of
# one day still come in order. The items under "## Unreleased" belong to
# no version yet, and to no package's changelog.
file(STRINGS CHANGELOG.md changelog_lines)
set(debian_changelog "")
set(entry_date "")
set(in_version OFF)
set(entry_index 0)
macro(close_entry)
  if(entry_date)
    execute_process(COMMAND date -u -R -d "${entry_date} 12:00 UTC ${entry_index} minutes ago"
                    OUTPUT_VARIABLE entry_stamp
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(APPEND debian_changelog "\n -- ${ZORVINDLE_MAINTAINER}  ${entry_stamp}\n\n")
    math(EXPR entry_index "${entry_index} + 1")
  endif()
endmacro()
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^## ([0-9.]+) \\(([0-9-]+)\\)$")
    close_entry()
    set(entry_date "${CMAKE_MATCH_2}")
    string(APPEND debian_changelog "zorvindle (${CMAKE_MATCH_1}) unstable; urgency=medium\n\n")
    set(in_version ON)
  elseif(line MATCHES "^## ")
    set(in_version OFF)
  elseif(NOT in_version)
  elseif(line MATCHES "^- (.*)$")
    string(APPEND debian_changelog "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  (.*)$")
    string(APPEND debian_changelog "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
close_entry()
string(REGEX REPLACE "\n+$" "\n" debian_changelog "${debian_changelog}")
file(WRITE ${PROJECT_BINARY_DIR}/changelog "${debian_changelog}")

# Compressed as Debian policy asks, without a time stamp.
add_custom_command(
  OUTPUT zorvindle.1.gz changelog.gz
  COMMAND gzip -9 -n -c zorvindle.1 > zorvindle.1.gz
  COMMAND gzip -9 -n -c changelog > changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/zorvindle.1 ${PROJECT_BINARY_DIR}/changelog
  WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
  VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS zorvindle.1.gz changelog.gz)

# Lintian's overrides mean something only in the Debian packages, whose
# prefix is /usr; an install into any other prefix leaves them out. The
# prefix is known only when installing.
function(install_lintian_overrides file name component)
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/lintian/overrides\"
           TYPE FILE RENAME ${name} FILES \"${PROJECT_SOURCE_DIR}/${file}\")
    endif()
    " COMPONENT ${component})
endfunction()

install(TARGETS zorvindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zorvindle)
install(FILES ${PROJECT_BINARY_DIR}/zorvindle.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT zorvindle)
# The Slurm job array's scripts, to copy or to run from there.
install(PROGRAMS examples/slurm/zorvindle-part.sbatch examples/slurm/zorvindle-join.sh
        DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvindle/slurm COMPONENT zorvindle)
# Shell completions, made at build time from the program's table of options
# by a generator linked with the same command-line code (a cross build runs
# it through the toolchain's emulator), and installed where each shell
# looks: bash-completion and fish search every prefix's share folder; zsh
# has a folder for the system's packages and one for local ones, which the
# prefix decides when installing.
add_executable(zorvindle_completions completions/generate.cpp)
target_link_libraries(zorvindle_completions PRIVATE zorvindle_driver)
set(completions_dir ${PROJECT_BINARY_DIR}/completions)
set(completion_scripts "")
foreach(shell_and_file IN ITEMS "bash zorvindle.bash" "zsh _zorvindle" "fish zorvindle.fish")
  separate_arguments(shell_and_file)
  list(GET shell_and_file 0 shell)
  list(GET shell_and_file 1 script)
  add_custom_command(
    OUTPUT ${completions_dir}/${script}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${completions_dir}
    COMMAND zorvindle_completions ${shell} ${PROJECT_SOURCE_DIR}/completions/${script}.in
            ${completions_dir}/${script}
    DEPENDS zorvindle_completions ${PROJECT_SOURCE_DIR}/completions/${script}.in
    VERBATIM)
  list(APPEND completion_scripts ${completions_dir}/${script})
endforeach()
add_custom_target(completions ALL DEPENDS ${completion_scripts})
install(FILES ${completions_dir}/zorvindle.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME zorvindle COMPONENT zorvindle)
install(FILES ${completions_dir}/zorvindle.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d
        COMPONENT zorvindle)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(zsh_folder vendor-completions)
  else()
    set(zsh_folder site-functions)
  endif()
  file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/zsh/\${zsh_folder}\"
       TYPE FILE FILES \"${completions_dir}/_zorvindle\")
  " COMPONENT zorvindle)
if(ZORVINDLE_STATIC AND NOT ZORVINDLE_SANITIZE AND NOT ZORVINDLE_FUZZ)
  install_lintian_overrides(packaging/lintian-overrides zorvindle zorvindle)
endif()

# The library: the shared one alone for programs that use it, and for
# building against it the headers, the static library, the link to the
# shared one, a CMake package and a pkg-config file. Shared objects are not
# executable files.
set(zorvindle_runtime libzorvindle${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
set(library_permissions OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zorvindle)
install(TARGETS zorvindle_shared EXPORT zorvindle_targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} PERMISSIONS ${library_permissions}
                COMPONENT ${zorvindle_runtime} NAMELINK_COMPONENT libzorvindle-dev)
install(TARGETS zorvindle_models EXPORT zorvindle_targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libzorvindle-dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install_lintian_overrides(packaging/lintian-overrides-library ${zorvindle_runtime} ${zorvindle_runtime})
install(DIRECTORY include/zorvindle DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT libzorvindle-dev)
install(EXPORT zorvindle_targets NAMESPACE zorvindle:: DESTINATION ${cmake_dir} COMPONENT libzorvindle-dev)
include(CMakePackageConfigHelpers)
file(WRITE ${PROJECT_BINARY_DIR}/zorvindleConfig.cmake
     "# zorvindle::zorvindle, the shared library, and zorvindle::zorvindle_static.\n"
     "include(CMakeFindDependencyMacro)\n"
     "find_dependency(Threads)\n"
     "include(\${CMAKE_CURRENT_LIST_DIR}/zorvindle_targets.cmake)\n")
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zorvindleConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zorvindleConfig.cmake ${PROJECT_BINARY_DIR}/zorvindleConfigVersion.cmake
        DESTINATION ${cmake_dir} COMPONENT libzorvindle-dev)
# Found from wherever the tree is installed: the prefix is the file's own place.
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
file(WRITE ${PROJECT_BINARY_DIR}/zorvindle.pc
     "prefix=\${pcfiledir}/${pc_to_prefix}\n"
     "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
     "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n\n"
     "Name: zorvindle\n"
     "Description: golden log-log coordinates driving a tanh lattice, oscillators or a circle\n"
     "Version: ${PROJECT_VERSION}\n"
     "Cflags: -I\${includedir}\n"
     "Libs: -L\${libdir} -lzorvindle\n"
     "Libs.private: -lsleef -lstdc++ -lm -pthread\n")
install(FILES ${PROJECT_BINARY_DIR}/zorvindle.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
        COMPONENT libzorvindle-dev)

# The Python module, in the interpreter's own dist-packages: Debian's
# /usr/lib/python3/dist-packages for the prefix /usr, where the packages put
# it, lib/python3.X/dist-packages under any other (/usr/local's is on
# Debian's path too). The prefix is known only when installing.
set(python_component python3-zorvindle)
if(zorvindle_python_built)
  set(python_version ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
  install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
      set(python_dir lib/python3/dist-packages)
    else()
      set(python_dir lib/python${python_version}/dist-packages)
    endif()
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/\${python_dir}/zorvindle\" TYPE FILE
         PERMISSIONS ${library_permissions} FILES \"$<TARGET_FILE:zorvindle_python>\"
         ${PROJECT_SOURCE_DIR}/src/python/zorvindle/__init__.py ${PROJECT_SOURCE_DIR}/src/python/zorvindle/_core.pyi
         ${PROJECT_SOURCE_DIR}/src/python/zorvindle/py.typed)
    if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${python_dir}/zorvindle/$<TARGET_FILE_NAME:zorvindle_python>\"
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    " COMPONENT ${python_component})
endif()

# Each package carries the copyright file and the changelog.
set(zorvindle_components zorvindle ${zorvindle_runtime} libzorvindle-dev)
if(zorvindle_python_built)
  list(APPEND zorvindle_components ${python_component})
endif()
foreach(component IN LISTS zorvindle_components)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component} COMPONENT ${component})
endforeach()

set(CPACK_PACKAGE_NAME zorvindle)
set(CPACK_PACKAGE_CONTACT "${ZORVINDLE_MAINTAINER}")
set(about_zorvindle
    "zorvindle reads unsigned 64-bit integers, maps each to a coordinate on a\n"
    "golden-ratio log-log scale, drives a small eight-element dynamical system\n"
    "from it (a ring lattice of nested hyperbolic tangents, Kuramoto\n"
    "oscillators, or a circle magnitude) and gives eight summary values per\n"
    "number. The same input gives byte-identical results on every run and\n"
    "with every compiler.")
string(JOIN "" about_zorvindle ${about_zorvindle})
# Each package's description begins with its own synopsis line.
set(CPACK_DEBIAN_ZORVINDLE_DESCRIPTION
    "golden log-log coordinates driving a tanh lattice, oscillators or a circle\n${about_zorvindle}\n.\n"
    "This package holds the program, a Unix filter that prints one tab-separated\nline per number.")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${zorvindle_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_ZORVINDLE_PACKAGE_NAME zorvindle)
set(CPACK_DEBIAN_ZORVINDLE_PACKAGE_SECTION utils)

string(TOUPPER ${zorvindle_runtime} runtime_var)
set(CPACK_DEBIAN_${runtime_var}_PACKAGE_NAME ${zorvindle_runtime})
set(CPACK_DEBIAN_${runtime_var}_PACKAGE_SECTION libs)
# The shlibs file (written for the one package with a shared library), and
# the ldconfig trigger; CPack also writes an ldconfig call into the
# maintainer scripts, which the trigger makes redundant (packaging/lintian-overrides-library).
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
configure_file(packaging/library-triggers ${PROJECT_BINARY_DIR}/triggers COPYONLY)
set(CPACK_DEBIAN_${runtime_var}_PACKAGE_CONTROL_EXTRA ${PROJECT_BINARY_DIR}/triggers)
# Debian's modes for control files, whatever the umask of whoever builds.
set(CPACK_DEBIAN_${runtime_var}_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_${runtime_var}_DESCRIPTION
    "zorvindle's number models as a shared library\n${about_zorvindle}\n.\n"
    "This package holds the shared library libzorvindle, with C and C++ interfaces.")

set(CPACK_DEBIAN_LIBZORVINDLE-DEV_PACKAGE_NAME libzorvindle-dev)
set(CPACK_DEBIAN_LIBZORVINDLE-DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBZORVINDLE-DEV_PACKAGE_DEPENDS "${zorvindle_runtime} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LIBZORVINDLE-DEV_DESCRIPTION
    "zorvindle's number models for C and C++: headers and libraries\n${about_zorvindle}\n.\n"
    "This package holds the headers zorvindle/zorvindle.h and\n"
    "zorvindle/zorvindle.hpp, the static library, a CMake package\n"
    "(zorvindle::zorvindle) and a pkg-config file.")

set(CPACK_DEBIAN_PYTHON3-ZORVINDLE_PACKAGE_NAME python3-zorvindle)
set(CPACK_DEBIAN_PYTHON3-ZORVINDLE_PACKAGE_SECTION python)
if(zorvindle_python_built)
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON3-ZORVINDLE_PACKAGE_DEPENDS
      "python3 (>= ${python_version}), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor}), python3-numpy")
endif()
set(CPACK_DEBIAN_PYTHON3-ZORVINDLE_DESCRIPTION
    "zorvindle's number models for Python, as numpy arrays\n${about_zorvindle}\n.\n"
    "This package holds the Python 3 module zorvindle.")
include(CPack)
