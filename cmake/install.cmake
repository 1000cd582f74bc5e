# cmake --install: the game in bin/, its desktop entry, its icon in the hicolor theme at
# each size desktop/icons/ holds (made by tools/assetgen) and its AppStream metadata.
# The game carries all its resources, so nothing else is needed at run time.
include(GNUInstallDirs)
set(SKYLANCE_APP_ID io.github.skylance.Skylance)
install(TARGETS skylance RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES desktop/${SKYLANCE_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES desktop/${SKYLANCE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
file(GLOB _icons CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/desktop/icons/*.png)
foreach(_icon ${_icons})
  get_filename_component(_size ${_icon} NAME_WE)
  install(FILES ${_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME ${SKYLANCE_APP_ID}.png)
endforeach()
