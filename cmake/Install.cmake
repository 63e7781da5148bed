# cmake --install: the window as bin/valtorin (the build keeps "Valtorin", which
# scripts and tests start), bin/valtorin-query, the libraries and the program
# folder's data. The simulator, the build tools and the tests stay in the build.

# The libraries need no search path of their own.
set_target_properties(Landivo Fetchwell PROPERTIES INSTALL_RPATH "")
install(TARGETS Landivo Fetchwell LIBRARY DESTINATION "${VLTR_INSTALL_LIBDIR}" NAMELINK_SKIP)
install(TARGETS valtorin-query Valtorin RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(CODE "
  set(vltr_installed_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(RENAME \"\${vltr_installed_bin}/Valtorin\" \"\${vltr_installed_bin}/valtorin\")
")

set(vltr_bin "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
install(FILES
  "${PROJECT_SOURCE_DIR}/assets/treeviewcfg.new"
  "${vltr_bin}/treeviewcfg.xml"
  "${vltr_bin}/unknownmap.png"
  "${vltr_bin}/net.jpg"
  DESTINATION "${VLTR_INSTALL_DATADIR}")
# Built without country data (scripts/setup not run), the tree has none to ship.
install(FILES "${vltr_bin}/dbip-country-ipv4-num.csv" "${vltr_bin}/landivo.dat"
  DESTINATION "${VLTR_INSTALL_DATADIR}" OPTIONAL)
install(DIRECTORY "${vltr_bin}/flags" DESTINATION "${VLTR_INSTALL_DATADIR}")
