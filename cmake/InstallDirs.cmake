# Where an installed copy puts its files (under any prefix): the commands in
# bin/, the two shared libraries in a private lib/<multiarch>/valtorin/, the
# program's data in share/valtorin/. The executables find the libraries through
# a relative RPATH, so an installed tree works wherever it is unpacked.
include(GNUInstallDirs)
find_program(VLTR_GZIP gzip REQUIRED) # the manual pages and the changelog are installed compressed

if(CMAKE_LIBRARY_ARCHITECTURE)
  set(VLTR_INSTALL_LIBDIR "lib/${CMAKE_LIBRARY_ARCHITECTURE}/valtorin")
else()
  set(VLTR_INSTALL_LIBDIR "lib/valtorin")
endif()
set(VLTR_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/valtorin")
set(CMAKE_INSTALL_RPATH "$ORIGIN/../${VLTR_INSTALL_LIBDIR}")
