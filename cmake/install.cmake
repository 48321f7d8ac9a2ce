# Installing Tesorivo as a desktop program: the executable, its desktop entry, AppStream file and
# icons, the manual page, the bash completion, the sample book and the user's guides. cmake/package.cmake turns the same
# rules into a .deb.
include(GNUInstallDirs)

# Where the first run looks for the sample book: beside the executable, in the prefix built for, and
# (for a build that was never installed) in the source tree.
file(RELATIVE_PATH _tesorivo_data_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/tesorivo")
set(TESORIVO_UNINSTALLED_DATA_DIR "${PROJECT_SOURCE_DIR}/data" CACHE PATH
    "Where a build that was never installed finds the sample book; empty for none (packages)")
set(_tesorivo_first_run_definitions
    "TESORIVO_DATA_FROM_BIN=\"${_tesorivo_data_from_bin}\""
    "TESORIVO_DATA_DIR=\"${CMAKE_INSTALL_FULL_DATADIR}/tesorivo\"")
if(TESORIVO_UNINSTALLED_DATA_DIR)
  list(APPEND _tesorivo_first_run_definitions "TESORIVO_UNINSTALLED_DATA_DIR=\"${TESORIVO_UNINSTALLED_DATA_DIR}\"")
endif()
set_source_files_properties("${PROJECT_SOURCE_DIR}/src/apps/program/first_run.cpp" PROPERTIES
                            COMPILE_DEFINITIONS "${_tesorivo_first_run_definitions}")

# Where the executable finds the displays' module: the install tree's library folder for it; a build
# leaves it beside the executable, where it is looked for next.
set(TESORIVO_MODULE_DIR "${CMAKE_INSTALL_LIBDIR}/tesorivo")
file(RELATIVE_PATH _tesorivo_module_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_PREFIX}/${TESORIVO_MODULE_DIR}")
set_source_files_properties("${PROJECT_SOURCE_DIR}/src/apps/program/display_loader.cpp" PROPERTIES
                            COMPILE_DEFINITIONS "TESORIVO_MODULE_FROM_BIN=\"${_tesorivo_module_from_bin}\"")

option(TESORIVO_INSTALL "Install rules and the desktop files they need" ${PROJECT_IS_TOP_LEVEL})
if(NOT TESORIVO_INSTALL)
  return()
endif()

find_program(TESORIVO_RSVG_CONVERT rsvg-convert)
find_program(TESORIVO_GZIP gzip)
if(NOT TESORIVO_RSVG_CONVERT OR NOT TESORIVO_GZIP)
  message(FATAL_ERROR "rsvg-convert (Debian: librsvg2-bin) and gzip make the icons and the manual page: run scripts/setup first")
endif()

set(_tesorivo_dist "${PROJECT_SOURCE_DIR}/dist")
set(_tesorivo_made "${PROJECT_BINARY_DIR}/dist")
set(_tesorivo_made_files)

# The icon at the theme's usual sizes, drawn from the two SVGs: the small cut up to 32 pixels.
foreach(_size 16 22 24 32 48 64 128 256)
  if(_size LESS_EQUAL 32)
    set(_svg "${_tesorivo_dist}/tesorivo-small.svg")
  else()
    set(_svg "${_tesorivo_dist}/tesorivo.svg")
  endif()
  set(_png "${_tesorivo_made}/icons/${_size}x${_size}/tesorivo.png")
  add_custom_command(
    OUTPUT "${_png}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_tesorivo_made}/icons/${_size}x${_size}"
    COMMAND "${TESORIVO_RSVG_CONVERT}" --width=${_size} --height=${_size} --output=${_png} "${_svg}"
    DEPENDS "${_svg}"
    VERBATIM)
  list(APPEND _tesorivo_made_files "${_png}")
  install(FILES "${_png}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps")
endforeach()

# The manual page, the changelog and the user's guides, compressed as Debian keeps them (no name or
# time in the header).
foreach(_doc tesorivo.1 changelog guide.md guida.md)
  add_custom_command(
    OUTPUT "${_tesorivo_made}/${_doc}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${_tesorivo_dist}/${_doc}" "${_tesorivo_made}/${_doc}"
    COMMAND "${TESORIVO_GZIP}" -9nf "${_tesorivo_made}/${_doc}"
    DEPENDS "${_tesorivo_dist}/${_doc}"
    VERBATIM)
  list(APPEND _tesorivo_made_files "${_tesorivo_made}/${_doc}.gz")
endforeach()
# The screenshots the AppStream file names, made by the program itself on the sample book: the
# chart as the report's --map draws it, and the main screen of a headless run. They are for the site
# that serves them at the addresses the file gives; the package does not carry them. They are in
# lire, the program's default, whatever currency the one who builds chose once (a settings folder
# that no run makes).
set(_tesorivo_shots "${_tesorivo_made}/screenshots")
set(_tesorivo_no_settings "XDG_CONFIG_HOME=${_tesorivo_made}/no-settings")
set(_tesorivo_book "${PROJECT_SOURCE_DIR}/data/QUIRVAL.NLS")
file(WRITE "${_tesorivo_made}/screenshot-keys" "x150{ENTER}5000000{ENTER}{SNAP:tesorivo-book}{ESC}s")
add_custom_command(
  OUTPUT "${_tesorivo_shots}/tesorivo-chart.png"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${_tesorivo_shots}"
  COMMAND "${CMAKE_COMMAND}" -E env "${_tesorivo_no_settings}"
          sh -c "\"$1\" report --operations=150 --balance=5000000 --book=\"$2\" --map=\"$3\" >/dev/null" sh
          "$<TARGET_FILE:tesorivo>" "${_tesorivo_book}" "${_tesorivo_shots}/tesorivo-chart.png"
  DEPENDS tesorivo "${_tesorivo_book}"
  VERBATIM)
add_custom_command(
  OUTPUT "${_tesorivo_shots}/tesorivo-book.png"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${_tesorivo_shots}"
  COMMAND "${CMAKE_COMMAND}" -E copy "${_tesorivo_book}" "${_tesorivo_made}/screenshot-drive/QUIRVAL/QUIRVAL.NLS"
  COMMAND "${CMAKE_COMMAND}" -E env "${_tesorivo_no_settings}"
          "$<TARGET_FILE:tesorivo>" --display=headless "--drive-c=${_tesorivo_made}/screenshot-drive"
          "--keys=${_tesorivo_made}/screenshot-keys" "--snapshot-dir=${_tesorivo_shots}"
  COMMAND "${CMAKE_COMMAND}" -E remove "${_tesorivo_shots}/tesorivo-book.txt"
  DEPENDS tesorivo "${_tesorivo_book}" "${_tesorivo_made}/screenshot-keys"
  VERBATIM)
list(APPEND _tesorivo_made_files "${_tesorivo_shots}/tesorivo-chart.png" "${_tesorivo_shots}/tesorivo-book.png")

# The Italian manual page, kept in step with the English one by the install test.
add_custom_command(
  OUTPUT "${_tesorivo_made}/it/tesorivo.1.gz"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${_tesorivo_made}/it"
  COMMAND "${CMAKE_COMMAND}" -E copy "${_tesorivo_dist}/tesorivo.it.1" "${_tesorivo_made}/it/tesorivo.1"
  COMMAND "${TESORIVO_GZIP}" -9nf "${_tesorivo_made}/it/tesorivo.1"
  DEPENDS "${_tesorivo_dist}/tesorivo.it.1"
  VERBATIM)
list(APPEND _tesorivo_made_files "${_tesorivo_made}/it/tesorivo.1.gz")
add_custom_target(tesorivo_desktop_files ALL DEPENDS ${_tesorivo_made_files})

install(TARGETS tesorivo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
# The module as the build made it, never stripped afterwards: the executable checks it against the
# seal taken at its link.
install(FILES "$<TARGET_FILE:tesorivo_display_module>" DESTINATION "${TESORIVO_MODULE_DIR}")
install(FILES "${_tesorivo_dist}/tesorivo.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
install(FILES "${_tesorivo_dist}/example.tesorivo.tesorivo.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")
install(FILES "${_tesorivo_dist}/tesorivo.svg" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
install(FILES "${_tesorivo_made}/tesorivo.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")
install(FILES "${_tesorivo_dist}/tesorivo.bash-completion" DESTINATION "${CMAKE_INSTALL_DATADIR}/bash-completion/completions"
        RENAME tesorivo)
install(FILES "${_tesorivo_made}/it/tesorivo.1.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/it/man1")
install(FILES "${PROJECT_SOURCE_DIR}/data/QUIRVAL.NLS" DESTINATION "${CMAKE_INSTALL_DATADIR}/tesorivo")
# A person who installed the program reads its guide (English and Italian), not how to build it.
install(FILES "${_tesorivo_dist}/copyright" "${_tesorivo_made}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${_tesorivo_made}/guide.md.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME README.md.gz)
install(FILES "${_tesorivo_made}/guida.md.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME LEGGIMI.md.gz)

include("${CMAKE_CURRENT_LIST_DIR}/package.cmake")
