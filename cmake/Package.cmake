# The Debian package (scripts/package runs cpack): the installed tree under
# /usr, its dependencies computed from the shared libraries it links, with the
# changelog and the copyright file Debian expects in usr/share/doc/valtorin/.

set(vltr_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/valtorin")
set(vltr_changelog_gz "${CMAKE_BINARY_DIR}/packaging/changelog.Debian.gz")
add_custom_command(
  OUTPUT "${vltr_changelog_gz}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/packaging"
  # -n: no name or time stamp inside, so the same changelog gives the same bytes.
  COMMAND sh -c "${VLTR_GZIP} -9n < \"$0\" > \"$1\"" "${PROJECT_SOURCE_DIR}/packaging/changelog.Debian"
          "${vltr_changelog_gz}"
  DEPENDS "${PROJECT_SOURCE_DIR}/packaging/changelog.Debian"
  COMMENT "Compressing the Debian changelog"
  VERBATIM)
add_custom_target(package_changelog ALL DEPENDS "${vltr_changelog_gz}")
install(FILES "${vltr_changelog_gz}" "${PROJECT_SOURCE_DIR}/packaging/copyright"
  DESTINATION "${vltr_doc_dir}")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valtorin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT "Valtorin developers <maintainers@users.noreply.c-seed-3344b11c.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "browser for Quake III-family and idTech 4 game servers")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Valtorin fetches the server lists of nine shooters (Enemy Territory, Quake
Wars, Quake 3, Quake 4, Return to Castle Wolfenstein, Call of Duty 1, 2 and 4,
Warsow) from their master servers, queries every server over UDP and shows
them in a filterable, sortable list with players, rules, country and map. It
starts the game connected to the chosen server, keeps favourites and a buddy
list, and offers a remote console. valtorin-query does the same from the
command line.")
# The Debian revision makes it a packaging of the upstream version, whose
# changelog is changelog.Debian.gz; the file is valtorin_<version>-1_<arch>.deb.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# dpkg-shlibdeps resolves the two private libraries from the staged tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${VLTR_INSTALL_LIBDIR}")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
