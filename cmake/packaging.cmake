# Installing, and the Debian package: the program, its compressed manual
# page, the licence as a machine-readable copyright file, and the changelog.

include(GNUInstallDirs)
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/zorvindle)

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

# The manual page with the version and release date of this file's project().
configure_file(man/zorvindle.1.in ${PROJECT_BINARY_DIR}/zorvindle.1 @ONLY)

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
# one day still come in order.
file(STRINGS CHANGELOG.md changelog_lines)
set(debian_changelog "")
set(entry_date "")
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

install(TARGETS zorvindle RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_BINARY_DIR}/zorvindle.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${doc_dir})
if(ZORVINDLE_STATIC AND NOT ZORVINDLE_SANITIZE AND NOT ZORVINDLE_FUZZ)
  install(FILES packaging/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
          RENAME zorvindle)
endif()

set(CPACK_PACKAGE_NAME zorvindle)
set(CPACK_PACKAGE_CONTACT "${ZORVINDLE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "golden log-log coordinates driving a tanh lattice, oscillators or a circle")
set(CPACK_PACKAGE_DESCRIPTION
    "zorvindle is a Unix filter that reads unsigned 64-bit integers, maps each\n"
    "to a coordinate on a golden-ratio log-log scale, drives a small\n"
    "eight-element dynamical system from it (a ring lattice of nested\n"
    "hyperbolic tangents, Kuramoto oscillators, or a circle magnitude) and\n"
    "prints one tab-separated line of results per number. The same input\n"
    "gives byte-identical output on every run and with every compiler.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
