# The host's messages in other languages: po/LANG.po compiled by msgfmt into the build tree, where a
# build that was never installed finds them, and installed under share/locale. The template
# po/tesorivo.pot is made from the sources by xgettext (target tesorivo_update_po, which also merges
# it into every translation); the tests check that it holds every message of src/hosts and src/apps.
include(GNUInstallDirs)

include("${CMAKE_CURRENT_LIST_DIR}/catalogue.cmake")

set(TESORIVO_LANGUAGES it)
set(_tesorivo_locale_build "${PROJECT_BINARY_DIR}/locale")
set(_tesorivo_catalogues)
foreach(_language ${TESORIVO_LANGUAGES})
  set(_po "${PROJECT_SOURCE_DIR}/po/${_language}.po")
  set(_mo "${_tesorivo_locale_build}/${_language}/LC_MESSAGES/tesorivo.mo")
  tesorivo_catalogue("${_po}" "${_mo}")
  list(APPEND _tesorivo_catalogues "${_mo}")
  if(TESORIVO_INSTALL)
    install(FILES "${_mo}" DESTINATION "${CMAKE_INSTALL_LOCALEDIR}/${_language}/LC_MESSAGES")
  endif()
endforeach()
add_custom_target(tesorivo_translations ALL DEPENDS ${_tesorivo_catalogues})
add_dependencies(tesorivo tesorivo_translations)

# Where the executable looks for them: beside its bin folder, then (a build never installed, as the
# sample book's search has one) the build tree, then the prefix built for.
file(RELATIVE_PATH _tesorivo_locale_from_bin "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_LOCALEDIR}")
set(_tesorivo_locale_definitions
    "TESORIVO_LOCALE_FROM_BIN=\"${_tesorivo_locale_from_bin}\""
    "TESORIVO_LOCALE_DIR=\"${CMAKE_INSTALL_FULL_LOCALEDIR}\"")
if(TESORIVO_UNINSTALLED_DATA_DIR)
  list(APPEND _tesorivo_locale_definitions "TESORIVO_UNINSTALLED_LOCALE_DIR=\"${_tesorivo_locale_build}\"")
endif()
set_source_files_properties("${PROJECT_SOURCE_DIR}/src/hosts/common/texts.cpp" PROPERTIES
                            COMPILE_DEFINITIONS "${_tesorivo_locale_definitions}")

# The template made again from the sources, and merged into each translation.
find_program(TESORIVO_XGETTEXT xgettext)
find_program(TESORIVO_MSGMERGE msgmerge)
if(TESORIVO_XGETTEXT AND TESORIVO_MSGMERGE)
  set(_merges)
  foreach(_language ${TESORIVO_LANGUAGES})
    list(APPEND _merges COMMAND "${TESORIVO_MSGMERGE}" --quiet --update --backup=none
         "${PROJECT_SOURCE_DIR}/po/${_language}.po" "${PROJECT_SOURCE_DIR}/po/tesorivo.pot")
  endforeach()
  add_custom_target(tesorivo_update_po
    COMMAND sh "${PROJECT_SOURCE_DIR}/po/make-template" "${TESORIVO_XGETTEXT}" "${PROJECT_SOURCE_DIR}"
            "${PROJECT_SOURCE_DIR}/po/tesorivo.pot"
    ${_merges}
    VERBATIM)
endif()
