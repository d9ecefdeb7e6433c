# shareable_library(TARGET...): a library a shared object (the Python
# module) can link, so built position independent.
# These libraries are never interposed, so GCC may inline within them as
# it does without -fPIC. A WebAssembly build links statically only.
function(shareable_library)
  foreach(target IN LISTS ARGN)
    if(NOT EMSCRIPTEN)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-semantic-interposition>)
    endif()
  endforeach()
endfunction()
