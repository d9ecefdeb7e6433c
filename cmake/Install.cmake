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
  function(strip_when_installed)
  endfunction()
  return()
endif()

optional_part(BUILD_MANUALS "Write bst-heights.1 (and the other tools' pages) with help2man")
if(BUILD_MANUALS)
  find_program(HELP2MAN help2man)
  if(NOT HELP2MAN)
    part_missing(BUILD_MANUALS "The man pages made from --help are not written" help2man)
  endif()
endif()

set(project_doc_dir "${CMAKE_INSTALL_DATADIR}/doc/bst-heights")
set(project_data_dir "${CMAKE_INSTALL_DATADIR}/bst-heights")
set(man_dir "${CMAKE_INSTALL_MANDIR}/man1")
# Debian's manuals are gzipped (-n: no name or time inside, so the same
# page gives the same bytes); without gzip they are installed as they are.
find_program(GZIP gzip)

# strip_when_installed(<path below the prefix> COMPONENT <component>)
# What install(TARGETS) does under `cmake --install --strip` and CPack's
# CPACK_STRIP_FILES, for a file installed by install(PROGRAMS): symbols
# and the compiler's notes go, the build tree keeps them.
function(strip_when_installed path)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPONENT" "")
  if(NOT CMAKE_STRIP)
    return()
  endif()
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded --remove-section=.comment --remove-section=.note
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\" COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT ${arg_COMPONENT})
endfunction()

# install_manual(<page.1 in the build tree> <target>)
# Installs the page gzipped where gzip is found, as it is otherwise; the
# target makes it in every build.
function(install_manual page target)
  if(GZIP)
    add_custom_command(OUTPUT "${page}.gz"
      COMMAND "${GZIP}" -9nkf "${page}"
      DEPENDS "${page}"
      VERBATIM)
    set(page "${page}.gz")
  endif()
  add_custom_target(${target} ALL DEPENDS "${page}")
  install(FILES "${page}" DESTINATION "${man_dir}" COMPONENT commands)
endfunction()

# install_command(TARGET NAME <name> [MANUAL <page.1>] [HELP2MAN <description>] [ALIASES <name>...])
# Installs TARGET's executable on PATH as <name> (stripped by
# `cmake --install --strip` and in the packages), with its man page: one
# written (MANUAL, a path from the calling folder), or one help2man makes at
# build time from the command's --help and --version (HELP2MAN, the line
# its NAME section gives; man/<name>.h2m adds sections when it exists).
# Each alias's page is a link to the first.
function(install_command target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;MANUAL;HELP2MAN" "ALIASES")
  install(PROGRAMS "$<TARGET_FILE:${target}>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME "${arg_NAME}"
    COMPONENT commands)
  strip_when_installed("${CMAKE_INSTALL_BINDIR}/${arg_NAME}" COMPONENT commands)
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
    # help2man reads the help's "Exit status:" as a section of its own
    # when it is marked as one; the help is that of a terminal of unknown
    # width.
    set(as_read "${PROJECT_BINARY_DIR}/man/${arg_NAME}-as-help2man-reads-it")
    # (CMake 3.25 takes FILE_PERMISSIONS after CONTENT only.)
    file(GENERATE OUTPUT "${as_read}"
      CONTENT "#!/bin/sh\n\"$<TARGET_FILE:${target}>\" \"$@\" | sed 's/^Exit status:$/*Exit status*/'\n"
      FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    add_custom_command(OUTPUT "${page}"
      COMMAND "${CMAKE_COMMAND}" -E env --unset=COLUMNS
              "${HELP2MAN}" --no-info --section 1 --name "${arg_HELP2MAN}" ${include_option}
              --output "${page}" "${as_read}"
      DEPENDS ${target} ${sections}
      COMMENT "Writing the man page ${arg_NAME}.1 with help2man"
      VERBATIM)
  else()
    return()  # without help2man: said once, where it is looked for
  endif()
  install_manual("${page}" ${target}_manual)
  foreach(alias IN LISTS arg_ALIASES)
    if(GZIP)
      file(CREATE_LINK "${arg_NAME}.1.gz" "${PROJECT_BINARY_DIR}/man/${alias}.1.gz" SYMBOLIC)
      install(FILES "${PROJECT_BINARY_DIR}/man/${alias}.1.gz" DESTINATION "${man_dir}" COMPONENT commands)
    else()
      file(WRITE "${PROJECT_BINARY_DIR}/man/${alias}.1" ".so man1/${arg_NAME}.1\n")
      install(FILES "${PROJECT_BINARY_DIR}/man/${alias}.1" DESTINATION "${man_dir}" COMPONENT commands)
    endif()
  endforeach()
endfunction()

# The two programs under names that say which is which; their build-tree
# files stay `sample`.
install_command(bst-fast NAME bst-fast MANUAL "${PROJECT_SOURCE_DIR}/man/bst-fast.1" ALIASES bst-slow)
install(PROGRAMS "$<TARGET_FILE:bst-slow>" DESTINATION "${CMAKE_INSTALL_BINDIR}" RENAME bst-slow
  COMPONENT commands)
strip_when_installed("${CMAKE_INSTALL_BINDIR}/bst-slow" COMPONENT commands)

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
