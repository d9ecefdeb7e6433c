# The packages of what cmake/Install.cmake installs: a .deb for Debian 12
# and a .tar.gz, each with every component. The .deb depends on what its
# binaries link, as dpkg-shlibdeps finds it (GMP's runtime, and Open MPI's
# in an MPI build), and recommends what its tools run or read with:
# gnuplot for the plots, numpy for the module, a reader for the man pages.
if(EMSCRIPTEN OR CMAKE_CROSSCOMPILING)
  return()
endif()
set(CPACK_PACKAGE_NAME bst-heights)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "heights of random binary search trees: two programs, a study tool, a Python module")
set(CPACK_PACKAGE_DESCRIPTION
  "Two interactive programs, bst-fast and bst-slow, keep an unbalanced binary search tree of dates and "
  "compute its height, once per node or exponentially often. The study tool bst-heights measures the heights "
  "of many random trees beside their exact law, as a table, CSV and plots, and the Python module bst_heights "
  "measures the same trees into numpy arrays. The guides and the programs' web page come with them.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGE_CONTACT "bst-heights developers <bst-heights@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "bst-heights-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnuplot-nox | gnuplot, python3-numpy, man-db")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A .deb installs under /usr; the archive holds bin/, share/ and lib/.
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/PackagePrefix.cmake")
include(CPack)
