# Writes a page's HTML from index.html, the style (minified) inlined where index.html links it, so
# that no style sheet is waited for before the first paint. With MODULE, the self-contained page
# that opens from disk: the module (the wasm inside it) and the page's script (its modules bundled
# into one classic script) inlined at the end of the body, where the folder's page defers them, the
# icon as a data address, and nothing that needs a file beside it (the manifest, its icons, the
# wasm's preload).
#   cmake -DSOURCE=web -DSTYLE=page.min.css -DOUTPUT=index.html -P page_html.cmake
#   cmake -DSOURCE=web -DSTYLE=page.min.css -DMODULE=tesorivo-single.js -DSCRIPT=page.js -DICON=icon.svg
#         -DOUTPUT=tesorivo.html -P page_html.cmake
file(READ "${SOURCE}/index.html" html)
file(READ "${STYLE}" style)

function(replace_once what with)
  string(FIND "${html}" "${what}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html lacks ${what}")
  endif()
  string(REPLACE "${what}" "${with}" html "${html}")
  set(html "${html}" PARENT_SCOPE)
endfunction()

replace_once("<link rel=\"stylesheet\" href=\"page.css\">" "<style>${style}</style>")

if(MODULE)
  file(READ "${ICON}" icon)
  file(READ "${MODULE}" module)
  file(READ "${SCRIPT}" script)
  # A script's text ends at the first "</script", wherever it stands.
  foreach(part module script)
    string(REPLACE "</script" "<\\/script" ${part} "${${part}}")
  endforeach()
  # The icon as a data address: the characters an address cannot hold, escaped.
  foreach(pair "%;%25" "#;%23" "<;%3C" ">;%3E" "\";%22" "\n;%0A")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(REPLACE "${from}" "${to}" icon "${icon}")
  endforeach()
  replace_once("href=\"icon.svg\"" "href=\"data:image/svg+xml,${icon}\"")
  string(REGEX REPLACE "<link rel=\"(manifest|apple-touch-icon|preload)\"[^>]*>\n?" "" html "${html}")
  replace_once("<html lang=\"it\">" "<html lang=\"it\" data-single>")
  replace_once("<script defer src=\"tesorivo.js\"></script>\n" "")
  replace_once("<script defer src=\"page.js\"></script>\n" "")
  replace_once("</body>" "<script>\n${module}</script>\n<script>\n${script}</script>\n</body>")
endif()
file(WRITE "${OUTPUT}" "${html}")
