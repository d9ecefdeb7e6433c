# The packages of what cmake/Install.cmake installs: a .deb for Debian 12
# and a .tar.gz, each with every component, and the files Debian asks of a
# package (a DEP-5 copyright, a changelog). The .deb depends on what its
# binaries link, as dpkg-shlibdeps finds it (GMP's runtime, and Open MPI's
# in an MPI build), and on the python3 its module is built for; it
# recommends what its tools run or read with: gnuplot for the plots, numpy
# for the module, a reader for the man pages, and what loads bash's
# completions (a minimal Debian has none).
if(EMSCRIPTEN OR CMAKE_CROSSCOMPILING)
  return()
endif()
# Whoever builds a package signs it: the default says that nobody has.
set(PACKAGE_MAINTAINER "Maintainer Unset <maintainer-unset@unset.invalid>" CACHE STRING
  "The packages' maintainer, as Name <address> (the default is a placeholder that says it is unset)")

# A native package's changelog: one entry, this version, dated by
# SOURCE_DATE_EPOCH when set (script/package sets it from the last commit).
string(TIMESTAMP PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(cmake/debian/changelog.in "${PROJECT_BINARY_DIR}/debian/changelog" @ONLY)
set(package_docs "${PROJECT_BINARY_DIR}/debian/changelog")
if(GZIP)
  add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/debian/changelog.gz"
    COMMAND "${GZIP}" -9nkf "${PROJECT_BINARY_DIR}/debian/changelog"
    DEPENDS "${PROJECT_BINARY_DIR}/debian/changelog"
    VERBATIM)
  add_custom_target(package_changelog ALL DEPENDS "${PROJECT_BINARY_DIR}/debian/changelog.gz")
  set(package_docs "${PROJECT_BINARY_DIR}/debian/changelog.gz")
endif()
install(FILES cmake/debian/copyright ${package_docs} DESTINATION "${project_doc_dir}" COMPONENT docs)

set(CPACK_PACKAGE_NAME bst-heights)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "heights of random binary search trees: programs, study tool, module")
# The .deb's description under its summary, in lines of at most 79 columns.
set(CPACK_PACKAGE_DESCRIPTION "Two interactive programs, bst-fast and bst-slow, keep an unbalanced binary
search tree of dates and compute its height, once per node or exponentially
often. The study tool bst-heights measures the heights of many random trees
beside their exact law, as a table, CSV and plots, and the Python module
bst_heights measures the same trees into numpy arrays. The checker bst-check
runs another implementation of the two programs through what they must do.
.
The manual pages, shell completions, the guides and the programs' web page
come with them.")
set(CPACK_PACKAGE_CONTACT "${PACKAGE_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "bst-heights-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# python/CMakeLists.txt names the python3 its module is built for.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${PYTHON_MODULE_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot, python3-numpy, man-db, bash-completion")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A .deb installs under /usr; the archive holds bin/, share/ and lib/.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackagePrefix.cmake")
include(CPack)
