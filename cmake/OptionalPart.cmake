# The parts built only when what they need is found (the study tool, its
# MPI job, the Python module, the manuals) share one setting of three
# values: AUTO builds the part when its needs are found and leaves it out,
# in one line, when not; ON stops the configuration without them; OFF
# leaves the part out unasked.

# optional_part(<setting> <what the part is>): the cache setting, AUTO by default.
function(optional_part setting what)
  set(${setting} AUTO CACHE STRING "${what}: ON, OFF or AUTO (when what it needs is found)")
  set_property(CACHE ${setting} PROPERTY STRINGS AUTO ON OFF)
endfunction()

# part_lookup(<setting> <variable>): QUIET in <variable> under AUTO, where a
# missing need is no fault, and nothing otherwise.
function(part_lookup setting variable)
  if(${setting} STREQUAL "AUTO")
    set(${variable} QUIET PARENT_SCOPE)
  else()
    set(${variable} "" PARENT_SCOPE)
  endif()
endfunction()

# part_missing(<setting> <what is left out> <Debian package>...): under AUTO
# the one line that says so and what to install; under ON an error.
function(part_missing setting left_out)
  list(JOIN ARGN " " packages)
  if(${setting} STREQUAL "AUTO")
    message(STATUS "${left_out}: it needs the Debian packages ${packages}")
  else()
    message(FATAL_ERROR "${left_out}, though ${setting} is ON: it needs the Debian packages ${packages}")
  endif()
endfunction()
