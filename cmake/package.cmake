# The Debian package, made by CPack from the install rules (scripts/package runs it).

# The changelog's newest entry names the version being packaged.
file(STRINGS "${PROJECT_SOURCE_DIR}/dist/changelog" _tesorivo_changelog_top LIMIT_COUNT 1)
if(NOT _tesorivo_changelog_top MATCHES "^tesorivo \\(${PROJECT_VERSION}\\) ")
  message(WARNING "dist/changelog starts with \"${_tesorivo_changelog_top}\": give version ${PROJECT_VERSION} an entry before packaging")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tesorivo)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The Tesorivo developers")
set(CPACK_PACKAGE_CONTACT "The Tesorivo developers <sviluppo@tesorivo.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "choose the cheapest or most profitable bank current account")
# One string, its lines as the control file shows them (CPack indents them; an empty one is a new
# paragraph).
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Tesorivo is a full-screen, keyboard-driven program in Italian that helps a"
  "private customer choose a bank current account. It keeps a book of accounts"
  "(credit and debit rates, fixed charges, cost and number of free operations),"
  "asks for the expected number of operations and the probable average balance,"
  "and ranks the accounts over a grid of scenarios: a colour map of which account"
  "wins where, an advantage plot, a 3-D view and an automatic selection of every"
  "account that wins somewhere."
  ""
  "The program runs on an emulated PC of its own, shown in a window, in a"
  "terminal, or headless for scripts.")
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # tesorivo_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
