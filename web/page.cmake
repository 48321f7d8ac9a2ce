# The page: the program with the browser host, as a folder of static files (TESORIVO_WEB_DIR) and as
# one self-contained HTML file in it that opens from disk.
set(TESORIVO_WEB_DIR "${TESORIVO_ROOT}/build/web" CACHE PATH "Where the page's static files go")

set(_page_sources
    "${TESORIVO_ROOT}/src/apps/page/page_main.cpp" "${TESORIVO_ROOT}/src/hosts/browser/browser_device.cpp"
    "${TESORIVO_ROOT}/src/hosts/browser/browser_files.cpp" "${TESORIVO_ROOT}/src/hosts/files/posix_files.cpp"
    "${TESORIVO_ROOT}/src/hosts/files/write_all.cpp"
    "${TESORIVO_ROOT}/src/hosts/browser/browser_keys.cpp" "${TESORIVO_ROOT}/src/hosts/keys/pc_keys.cpp"
    "${TESORIVO_ROOT}/src/hosts/keys/text_keys.cpp" "${TESORIVO_ROOT}/src/hosts/display/blink_and_cursor.cpp"
    "${TESORIVO_ROOT}/src/hosts/display/frame_change.cpp" "${TESORIVO_ROOT}/src/hosts/display/contrast_palette.cpp"
    "${TESORIVO_ROOT}/src/hosts/display/frame_fit.cpp" "${TESORIVO_ROOT}/src/hosts/display/screen_text.cpp"
    "${TESORIVO_ROOT}/src/hosts/files/book_text.cpp"
    # The report's option readers: the panel reads its profile by the report command's own rules.
    "${TESORIVO_ROOT}/src/apps/common/report_request.cpp" "${TESORIVO_ROOT}/src/hosts/common/texts.cpp")
set(_sample_book "${TESORIVO_ROOT}/data/QUIRVAL.NLS")

# The page speaks Italian: the host's messages (the panel's usage errors, say) from the same
# catalogue the installed program reads, embedded where the page's host binds it.
include("${TESORIVO_ROOT}/cmake/catalogue.cmake")
set(_page_catalogue "${CMAKE_CURRENT_BINARY_DIR}/locale/it/LC_MESSAGES/tesorivo.mo")
tesorivo_catalogue("${TESORIVO_ROOT}/po/it.po" "${_page_catalogue}")
add_custom_target(tesorivo_page_catalogue DEPENDS "${_page_catalogue}")
set(_page_link_options
    -sMODULARIZE=1 -sEXPORT_NAME=createTesorivo -sENVIRONMENT=web --no-entry -lidbfs.js
    # The program's waits unwind through the whole screen loop; the default room for that is 4 KB.
    -sASYNCIFY_STACK_SIZE=131072
    "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
    "-sEXPORTED_FUNCTIONS=['_malloc','_free']"
    "--embed-file=${_sample_book}@/sample/QUIRVAL.NLS"
    "--embed-file=${_page_catalogue}@/locale/it/LC_MESSAGES/tesorivo.mo")

# Both variants link the same objects.
add_library(tesorivo_page_objects OBJECT ${_page_sources})
target_compile_options(tesorivo_page_objects PRIVATE -Wall -Wextra)
target_link_libraries(tesorivo_page_objects PUBLIC tesorivo_core)

add_executable(tesorivo_page $<TARGET_OBJECTS:tesorivo_page_objects>)
target_link_libraries(tesorivo_page PRIVATE tesorivo_core)
target_link_options(tesorivo_page PRIVATE ${_page_link_options})
set_target_properties(tesorivo_page PROPERTIES OUTPUT_NAME tesorivo RUNTIME_OUTPUT_DIRECTORY "${TESORIVO_WEB_DIR}"
                                               LINK_DEPENDS "${_sample_book};${_page_catalogue}")

add_dependencies(tesorivo_page tesorivo_page_catalogue)

add_executable(tesorivo_page_single $<TARGET_OBJECTS:tesorivo_page_objects>)
add_dependencies(tesorivo_page_single tesorivo_page_catalogue)
target_link_libraries(tesorivo_page_single PRIVATE tesorivo_core)
target_link_options(tesorivo_page_single PRIVATE ${_page_link_options} -sSINGLE_FILE=1)
set_target_properties(tesorivo_page_single PROPERTIES OUTPUT_NAME tesorivo-single
                                                      RUNTIME_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/single"
                                                      LINK_DEPENDS "${_sample_book};${_page_catalogue}")

# The page's script: the ES modules of web/page/ beside the one the build writes from the C++
# declarations of what the page and the wasm share (boundary.js), bundled by Debian's esbuild into
# one classic script, page.js, which the folder's page loads as it is and the self-contained file
# inlines (a browser loads no module from a file:// address).
find_program(TESORIVO_ESBUILD esbuild NO_CMAKE_FIND_ROOT_PATH)
if(NOT TESORIVO_ESBUILD)
  message(FATAL_ERROR "esbuild (Debian: esbuild) bundles the page's modules: run scripts/setup first")
endif()
tesorivo_host_program(tesorivo_boundary_module SOURCES "${CMAKE_CURRENT_SOURCE_DIR}/tools/boundary_module.cpp")
set(_modules_dir "${CMAKE_CURRENT_BINARY_DIR}/page")
file(GLOB _page_modules CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}/page" "${CMAKE_CURRENT_SOURCE_DIR}/page/*.js")
add_custom_command(
  OUTPUT "${_modules_dir}/boundary.js"
  COMMAND "${_host_dir}/tesorivo_boundary_module" "${_modules_dir}/boundary.js"
  DEPENDS tesorivo_boundary_module "${_host_dir}/tesorivo_boundary_module"
  COMMENT "Writing the page's boundary module")
set(_module_copies "${_modules_dir}/boundary.js")
foreach(_module ${_page_modules})
  add_custom_command(
    OUTPUT "${_modules_dir}/${_module}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_SOURCE_DIR}/page/${_module}" "${_modules_dir}/${_module}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/page/${_module}")
  list(APPEND _module_copies "${_modules_dir}/${_module}")
endforeach()
# Both minified by esbuild: the script bundled, the style inlined into the pages' HTML.
set(_page_script "${TESORIVO_WEB_DIR}/page.js")
add_custom_command(
  OUTPUT "${_page_script}"
  COMMAND "${TESORIVO_ESBUILD}" --bundle --minify --format=iife --charset=utf8 --log-level=warning
          "--outfile=${_page_script}" "${_modules_dir}/main.js"
  DEPENDS ${_module_copies}
  COMMENT "Bundling the page's modules")
set(_page_style "${CMAKE_CURRENT_BINARY_DIR}/page.min.css")
add_custom_command(
  OUTPUT "${_page_style}"
  COMMAND "${TESORIVO_ESBUILD}" --minify --charset=utf8 --log-level=warning "--outfile=${_page_style}"
          "${CMAKE_CURRENT_SOURCE_DIR}/page.css"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/page.css"
  COMMENT "Minifying the page's style")
add_custom_command(
  OUTPUT "${TESORIVO_WEB_DIR}/index.html"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}" "-DSTYLE=${_page_style}"
          "-DOUTPUT=${TESORIVO_WEB_DIR}/index.html" -P "${CMAKE_CURRENT_SOURCE_DIR}/page_html.cmake"
  DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/index.html" "${_page_style}" "${CMAKE_CURRENT_SOURCE_DIR}/page_html.cmake"
  COMMENT "Writing the page")

set(_page_files manifest.webmanifest)
set(_icon "${TESORIVO_ROOT}/dist/tesorivo-small.svg")
add_custom_command(
  OUTPUT "${TESORIVO_WEB_DIR}/icon.svg"
  COMMAND "${CMAKE_COMMAND}" -E copy "${_icon}" "${TESORIVO_WEB_DIR}/icon.svg"
  DEPENDS "${_icon}")
set(_page_outputs "${TESORIVO_WEB_DIR}/icon.svg" "${_page_script}" "${TESORIVO_WEB_DIR}/index.html")
foreach(_file ${_page_files})
  add_custom_command(
    OUTPUT "${TESORIVO_WEB_DIR}/${_file}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_CURRENT_SOURCE_DIR}/${_file}" "${TESORIVO_WEB_DIR}/${_file}"
    DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${_file}")
  list(APPEND _page_outputs "${TESORIVO_WEB_DIR}/${_file}")
endforeach()

# The app's icons, drawn from the desktop icon's SVG as the desktop's own are (cmake/install.cmake);
# the maskable one on a full black square with the tile inside the middle 62.5 %, where no mask
# reaches.
find_program(TESORIVO_RSVG_CONVERT rsvg-convert NO_CMAKE_FIND_ROOT_PATH)
if(NOT TESORIVO_RSVG_CONVERT)
  message(FATAL_ERROR "rsvg-convert (Debian: librsvg2-bin) draws the page's icons: run scripts/setup first")
endif()
set(_app_icon "${TESORIVO_ROOT}/dist/tesorivo.svg")
foreach(_size 192 512)
  add_custom_command(
    OUTPUT "${TESORIVO_WEB_DIR}/icon-${_size}.png"
    COMMAND "${TESORIVO_RSVG_CONVERT}" --width=${_size} --height=${_size}
            "--output=${TESORIVO_WEB_DIR}/icon-${_size}.png" "${_app_icon}"
    DEPENDS "${_app_icon}")
  list(APPEND _page_outputs "${TESORIVO_WEB_DIR}/icon-${_size}.png")
endforeach()
add_custom_command(
  OUTPUT "${TESORIVO_WEB_DIR}/icon-maskable-512.png"
  COMMAND "${TESORIVO_RSVG_CONVERT}" --width=320 --height=320 --page-width=512 --page-height=512 --left=96
          --top=96 --background-color=black "--output=${TESORIVO_WEB_DIR}/icon-maskable-512.png" "${_app_icon}"
  DEPENDS "${_app_icon}")
list(APPEND _page_outputs "${TESORIVO_WEB_DIR}/icon-maskable-512.png")

# The offline copy: every file the page needs, under a version that changes with any of them.
set(_cached_files index.html page.js manifest.webmanifest icon.svg icon-192.png icon-512.png
                  icon-maskable-512.png tesorivo.js tesorivo.wasm)
add_custom_command(
  OUTPUT "${TESORIVO_WEB_DIR}/sw.js"
  COMMAND "${CMAKE_COMMAND}" "-DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/sw.js" "-DFOLDER=${TESORIVO_WEB_DIR}"
          "-DFILES=$<JOIN:${_cached_files},|>" "-DOUTPUT=${TESORIVO_WEB_DIR}/sw.js"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/service_worker.cmake"
  DEPENDS tesorivo_page ${_page_outputs} "${CMAKE_CURRENT_SOURCE_DIR}/sw.js"
          "${CMAKE_CURRENT_SOURCE_DIR}/service_worker.cmake"
  COMMENT "Writing the service worker"
  VERBATIM)
list(APPEND _page_outputs "${TESORIVO_WEB_DIR}/sw.js")

add_custom_command(
  OUTPUT "${TESORIVO_WEB_DIR}/tesorivo.html"
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${CMAKE_CURRENT_SOURCE_DIR}" "-DSTYLE=${_page_style}"
          "-DMODULE=$<TARGET_FILE:tesorivo_page_single>" "-DSCRIPT=${_page_script}" "-DICON=${_icon}"
          "-DOUTPUT=${TESORIVO_WEB_DIR}/tesorivo.html" -P "${CMAKE_CURRENT_SOURCE_DIR}/page_html.cmake"
  DEPENDS tesorivo_page_single "${CMAKE_CURRENT_SOURCE_DIR}/page_html.cmake" "${_icon}" "${_page_script}"
          "${CMAKE_CURRENT_SOURCE_DIR}/index.html" "${_page_style}"
  WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
  COMMENT "Writing the self-contained page")

# Each published file also compressed beside itself, for hosts that serve such copies as they are
# (gzip -9 and brotli at its best; PNGs are compressed already): made reproducibly, with no name or
# time inside.
find_program(TESORIVO_GZIP gzip NO_CMAKE_FIND_ROOT_PATH REQUIRED)
find_program(TESORIVO_BROTLI brotli NO_CMAKE_FIND_ROOT_PATH)
if(NOT TESORIVO_BROTLI)
  message(FATAL_ERROR "brotli (Debian: brotli) compresses the page's files: run scripts/setup first")
endif()
set(_compressed_outputs "")
foreach(_file index.html page.js manifest.webmanifest icon.svg tesorivo.js tesorivo.wasm sw.js tesorivo.html)
  set(_from "${TESORIVO_WEB_DIR}/${_file}")
  # The link writes the module beside the script but names only the script as its output.
  set(_depends "${_from}")
  if(_file STREQUAL "tesorivo.wasm")
    set(_depends "$<TARGET_FILE:tesorivo_page>")
  endif()
  add_custom_command(
    OUTPUT "${_from}.gz" "${_from}.br"
    COMMAND "${TESORIVO_GZIP}" -9 -n -c "${_from}" > "${_from}.gz"
    COMMAND "${TESORIVO_BROTLI}" -q 11 -f -o "${_from}.br" "${_from}"
    DEPENDS "${_depends}" tesorivo_page
    COMMENT "Compressing ${_file}")
  list(APPEND _compressed_outputs "${_from}.gz" "${_from}.br")
endforeach()
add_custom_target(tesorivo_web ALL DEPENDS tesorivo_page ${_page_outputs} "${TESORIVO_WEB_DIR}/tesorivo.html"
                                           ${_compressed_outputs})
