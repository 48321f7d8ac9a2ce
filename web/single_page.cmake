# Writes the page as one HTML file: the style, the module (the wasm inside it) and the page's script
# inlined where index.html links them, so it opens from disk without a server.
#   cmake -DSOURCE=web -DMODULE=tesorivo-single.js -DOUTPUT=tesorivo.html -P single_page.cmake
file(READ "${SOURCE}/index.html" html)
file(READ "${SOURCE}/page.css" style)
file(READ "${MODULE}" module)
file(READ "${SOURCE}/page.js" script)
# A script's text ends at the first "</script", wherever it stands.
foreach(part module script)
  string(REPLACE "</script" "<\\/script" ${part} "${${part}}")
endforeach()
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
