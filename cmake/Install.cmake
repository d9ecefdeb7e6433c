# What `cmake --install` installs, and the packages CPack makes of it
# (cmake/Package.cmake). Every installed file belongs to a component:
#   commands  the programs on PATH and their man pages (install_command)
#   python    the module bst_heights, where Debian's python3 finds it
#   docs      the README, the licence and the guides
#   web       the page's static site and its one-file page (WEB_BUILD)
# A new command is one call, in its folder's CMakeLists.txt:
#   install_command(bst-check NAME bst-check HELP2MAN "one-line description")
include(GNUInstallDirs)

# Nothing of a WebAssembly or a cross build is installed.
if(EMSCRIPTEN OR CMAKE_CROSSCOMPILING)
  function(install_command)
  endfunction()
  return()
endif()

set(BUILD_MANUALS AUTO CACHE STRING
  "Generate bst-heights.1 (and the other tools' pages) with help2man: ON, OFF or AUTO (when it is found)")
set_property(CACHE BUILD_MANUALS PROPERTY STRINGS AUTO ON OFF)
if(BUILD_MANUALS)
  if(BUILD_MANUALS STREQUAL "AUTO")
    find_program(HELP2MAN help2man)
  else()
    find_program(HELP2MAN help2man REQUIRED)
  endif()
endif()

set(project_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/bst-heights")
set(project_data_dir "${CMAKE_INSTALL_DATADIR}/bst-heights")

# install_command(TARGET NAME <name> [MANUAL <page.1>] [HELP2MAN <description>] [ALIASES <name>...])
# Installs TARGET's executable on PATH as <name>, with its man page: one
# written (MANUAL, a path from the calling folder), or one help2man makes at
# build time from the command's --help and --version (HELP2MAN, the line
# its NAME section gives; man/<name>.h2m adds sections when it exists).
# Each alias gets a page that names the first (.so).
function(install_command target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;MANUAL;HELP2MAN" "ALIASES")
  install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "${arg_NAME}"
    COMPONENT commands)
  set(man_dir "${CMAKE_INSTALL_MANDIR}/man1")
  set(page "${PROJECT_BINARY_DIR}/man/${arg_NAME}.1")
  if(arg_MANUAL)
    configure_file("${arg_MANUAL}" "${page}" COPYONLY)
  elseif(arg_HELP2MAN AND HELP2MAN)
    set(sections "${PROJECT_SOURCE_DIR}/man/${arg_NAME}.h2m")
    set(include_option)
    if(EXISTS "${sections}")
      set(include_option --include "${sections}")
    else()
      set(sections)
    endif()
    add_custom_command(OUTPUT "${page}"
      COMMAND "${HELP2MAN}" --no-info --section 1 --name "${arg_HELP2MAN}" ${include_option}
              --output "${page}" "$<TARGET_FILE:${target}>"
      DEPENDS ${target} ${sections}
      COMMENT "Writing the man page ${arg_NAME}.1 with help2man"
      VERBATIM)
    add_custom_target(${target}_manual ALL DEPENDS "${page}")
  else()
    message(STATUS "${arg_NAME}.1 is not written: it needs the Debian package help2man")
    return()
  endif()
  install(FILES "${page}" DESTINATION "${man_dir}" COMPONENT commands)
  foreach(alias IN LISTS arg_ALIASES)
    file(WRITE "${PROJECT_BINARY_DIR}/man/${alias}.1" ".so man1/${arg_NAME}.1\n")
    install(FILES "${PROJECT_BINARY_DIR}/man/${alias}.1" DESTINATION "${man_dir}" COMPONENT commands)
  endforeach()
endfunction()

# The two programs under names that say which is which; their build-tree
# files stay `sample`.
install_command(sample_fast NAME bst-fast MANUAL "${PROJECT_SOURCE_DIR}/man/bst-fast.1" ALIASES bst-slow)
install(PROGRAMS "$<TARGET_FILE:sample_slow>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME bst-slow
  COMPONENT commands)

install(FILES README.md LICENSE DESTINATION "${project_doc_dir}" COMPONENT docs)
install(DIRECTORY docs/ DESTINATION "${project_doc_dir}/docs" COMPONENT docs)

# The page is WebAssembly, which this build cannot make: a web build (preset
# `web`) makes it, and WEB_BUILD names that build's folder.
set(WEB_BUILD "" CACHE PATH "A web build whose site and one-file page are installed (empty: none)")
if(WEB_BUILD)
  if(NOT EXISTS "${WEB_BUILD}/bst-heights.html" OR NOT EXISTS "${WEB_BUILD}/site/index.html")
    message(FATAL_ERROR "WEB_BUILD=${WEB_BUILD} holds no page: build it first "
      "(cmake --preset web && cmake --build --preset web), or set -DWEB_BUILD= to install none")
  endif()
  install(DIRECTORY "${WEB_BUILD}/site/" DESTINATION "${project_data_dir}/web" COMPONENT web)
  install(FILES "${WEB_BUILD}/bst-heights.html" DESTINATION "${project_data_dir}" COMPONENT web)
endif()
