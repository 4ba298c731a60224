# The install rules, and the packages CPack makes of them:
#
#   Linux:   cpack -G DEB   in build/release  ->  addressbook_<version>-<revision>_<arch>.deb
#   Windows: cpack -G ZIP   in build/windows  ->  addressbook-<version>-win64.zip
#
# `cmake --install` puts the program and its manual page in place. The
# Debian package adds files of its own (packaging/debian): the
# machine-readable copyright file and the Debian changelog in
# /usr/share/doc/addressbook, and in /usr/share/lintian/overrides what
# lintian is told to let pass, each with its reason. Its Depends line comes
# from dpkg-shlibdeps, which needs dpkg-dev and file. The zip holds
# addressbook.exe beside README.txt and LICENSE.txt, both with CR LF line
# ends for Windows.

include(GNUInstallDirs)

# The Debian revision of this version, and the maintainer, come from the top
# entry of packaging/debian/changelog; that entry must name this version.
set(debian_changelog "${PROJECT_SOURCE_DIR}/packaging/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${debian_changelog}")
file(STRINGS "${debian_changelog}" changelog_lines)
list(GET changelog_lines 0 changelog_top)
if(NOT changelog_top MATCHES "^addressbook \\(([^)-]+)-([^)]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog does not start with an entry of addressbook")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog starts at version ${CMAKE_MATCH_1}, not "
                      "${PROJECT_VERSION}: give this version an entry of its own")
endif()
set(debian_revision "${CMAKE_MATCH_2}")
set(debian_maintainer "")
foreach(line IN LISTS changelog_lines)
  if(line MATCHES "^ -- (.+>)  ")
    set(debian_maintainer "${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
if(debian_maintainer STREQUAL "")
  message(FATAL_ERROR "packaging/debian/changelog names no maintainer in its top entry")
endif()

# Directories made by the install get these whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  install(TARGETS addressbook RUNTIME DESTINATION .)
  configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES "${PROJECT_BINARY_DIR}/README.txt" "${PROJECT_BINARY_DIR}/LICENSE.txt"
          DESTINATION .)
else()
  install(TARGETS addressbook RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Manual pages and changelogs go compressed, at the highest level and
  # without a name or time stamp inside, so that the same text gives the
  # same bytes.
  set(man_page "${PROJECT_BINARY_DIR}/doc/addressbook.1")
  set(changelog "${PROJECT_BINARY_DIR}/doc/changelog.Debian")
  add_custom_command(
    OUTPUT "${man_page}.gz" "${changelog}.gz"
    COMMAND ${CMAKE_COMMAND} -E copy "${PROJECT_SOURCE_DIR}/doc/addressbook.1" "${man_page}"
    COMMAND ${CMAKE_COMMAND} -E copy "${debian_changelog}" "${changelog}"
    COMMAND gzip -9nf "${man_page}" "${changelog}"
    DEPENDS doc/addressbook.1 "${debian_changelog}"
    COMMENT "Compressing the manual page and the changelog"
    VERBATIM)
  add_custom_target(compressed_docs ALL DEPENDS "${man_page}.gz" "${changelog}.gz")
  install(FILES "${man_page}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The Debian package's own files, which `cmake --install` leaves out.
  install(FILES "${changelog}.gz" packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR}
          COMPONENT debian EXCLUDE_FROM_ALL)
  install(FILES packaging/debian/lintian-overrides
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME addressbook
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()

set(CPACK_PACKAGE_NAME addressbook)
set(CPACK_PACKAGE_VENDOR "The addressbook authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "interactive console address book kept in a text file")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "A menu-driven address book for the terminal. Each entry holds a first\n"
       "and last name, a postal address, a birth date, a phone number and a\n"
       "free-text status. The menu lists the entries in name order, level by\n"
       "level, or by last name, birth month or status, adds and deletes\n"
       "entries, and saves the book to data.txt in the current directory,\n"
       "replacing the file safely, so that the next start finds it as it was.\n"
       "\n"
       "At a terminal every answer is typed on an editable line with a\n"
       "history, and Tab completes names, cities, states and statuses from the\n"
       "book.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE "${debian_revision}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${debian_maintainer}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The control files get 0644 and the maintainer scripts (there are none)
# 0755, as Debian policy asks.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME "addressbook-${PROJECT_VERSION}-win64")
else()
  set(CPACK_GENERATOR DEB)
  # One package of everything installed, the debian component included.
  set(CPACK_COMPONENTS_ALL Unspecified debian)
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
endif()
include(CPack)
