# The desktop's view of the program: the menu entry (also the handler of the
# nine game link schemes), the application icon in the hicolor theme (the SVG
# and PNGs drawn from it at build time) and the AppStream metadata.

set(vltr_desktop_dir "${PROJECT_SOURCE_DIR}/assets/desktop")
find_program(VLTR_RSVG_CONVERT rsvg-convert REQUIRED) # package librsvg2-bin

set(vltr_icon_pngs)
foreach(size 16 22 24 32 48 64 128 256)
  set(png "${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/valtorin.png")
  add_custom_command(
    OUTPUT "${png}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps"
    COMMAND "${VLTR_RSVG_CONVERT}" -w ${size} -h ${size} -o "${png}" "${vltr_desktop_dir}/valtorin.svg"
    DEPENDS "${vltr_desktop_dir}/valtorin.svg"
    COMMENT "Drawing the ${size} px application icon"
    VERBATIM)
  list(APPEND vltr_icon_pngs "${png}")
endforeach()
add_custom_target(app_icons ALL DEPENDS ${vltr_icon_pngs})

install(FILES "${vltr_desktop_dir}/valtorin.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${vltr_desktop_dir}/org.example.valtorin.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${vltr_desktop_dir}/valtorin.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(DIRECTORY "${CMAKE_BINARY_DIR}/icons/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons")
