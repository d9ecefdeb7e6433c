# publish_folder(TARGET FOLDER): sources include the folder's headers as
# "FOLDER/Header.h". The target's include root holds that folder alone (a
# link in the build tree), so a target sees only its own headers and those
# of the targets it links: an include that points up a layer does not
# compile. Windows hosts, where links need privileges, use the source root.
function(publish_folder target folder)
  if(CMAKE_HOST_WIN32)
    target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
    return()
  endif()
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  set(link "${root}/${folder}")
  set(target_folder "${PROJECT_SOURCE_DIR}/${folder}")
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" linked)
    if(NOT linked STREQUAL target_folder)  # a build tree of sources that moved
      file(REMOVE "${link}")
    endif()
  endif()
  if(NOT IS_SYMLINK "${link}")
    get_filename_component(parent "${link}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${target_folder}" "${link}" SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC "${root}")
endfunction()
