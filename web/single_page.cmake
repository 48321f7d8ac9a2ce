# Writes the page as one HTML file: the style, the module (the wasm inside it) and the page's script
# (its modules bundled into one classic script) inlined where index.html links them, so it opens
# from disk without a server.
#   cmake -DSOURCE=web -DMODULE=tesorivo-single.js -DSCRIPT=page.js -DICON=icon.svg -DOUTPUT=tesorivo.html -P single_page.cmake
file(READ "${SOURCE}/index.html" html)
file(READ "${ICON}" icon)
file(READ "${SOURCE}/page.css" style)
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
string(REPLACE "href=\"icon.svg\"" "href=\"data:image/svg+xml,${icon}\"" html "${html}")
# The file on its own: no app manifest or icons beside it to install it with, and the page knows it
# carries the wasm inside.
string(REGEX REPLACE "<link rel=\"(manifest|apple-touch-icon)\"[^>]*>\n?" "" html "${html}")
string(REPLACE "<html lang=\"it\">" "<html lang=\"it\" data-single>" html "${html}")
set(style_link "<link rel=\"stylesheet\" href=\"page.css\">")
set(module_link "<script src=\"tesorivo.js\"></script>")
set(script_link "<script src=\"page.js\"></script>")
foreach(link style_link module_link script_link)
  string(FIND "${html}" "${${link}}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "index.html lacks ${${link}}")
  endif()
endforeach()
string(REPLACE "${style_link}" "<style>\n${style}</style>" html "${html}")
string(REPLACE "${module_link}" "<script>\n${module}</script>" html "${html}")
string(REPLACE "${script_link}" "<script>\n${script}</script>" html "${html}")
file(WRITE "${OUTPUT}" "${html}")
