# shareable_library(TARGET...): a library others can use. It states that
# its headers need C++20 (Date's operator<=>), so a project that adds this
# one with add_subdirectory gets it too, and it is built position
# independent, so that a shared object (the Python module) can link it.
# These libraries are never interposed, so GCC may inline within them as
# it does without -fPIC. A WebAssembly build links statically only.
function(shareable_library)
  foreach(target IN LISTS ARGN)
    target_compile_features(${target} PUBLIC cxx_std_20)
    if(NOT EMSCRIPTEN)
      set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
      target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-fno-semantic-interposition>)
    endif()
  endforeach()
endfunction()
