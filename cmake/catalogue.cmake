# A language's message catalogue compiled by msgfmt: po/LANG.po into a .mo file, for the installed
# program (cmake/translations.cmake) and the page (web/page.cmake) alike. msgfmt runs on this
# machine, also when the build is for another.
find_program(TESORIVO_MSGFMT msgfmt NO_CMAKE_FIND_ROOT_PATH)
if(NOT TESORIVO_MSGFMT)
  message(FATAL_ERROR "msgfmt (Debian: gettext) builds the translations: run scripts/setup first")
endif()

function(tesorivo_catalogue po mo)
  get_filename_component(_folder "${mo}" DIRECTORY)
  add_custom_command(
    OUTPUT "${mo}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${_folder}"
    COMMAND "${TESORIVO_MSGFMT}" --check "--output-file=${mo}" "${po}"
    DEPENDS "${po}"
    VERBATIM)
endfunction()
