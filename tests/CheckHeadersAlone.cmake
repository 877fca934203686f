# Every header under src/ compiles on its own: a file may include it first, without anything
# before it. For each library of src/ an object library (built only by this check, never linked)
# compiles one generated source per header of that library, holding nothing but its #include, with
# the library's own flags and include paths. CTest builds them (test HeadersAlone); a header that
# needs an earlier include fails there with the compiler's message.
#
# Included by tests/CMakeLists.txt after src/ has made its libraries.

get_property(_src_targets DIRECTORY ${CMAKE_SOURCE_DIR}/src PROPERTY BUILDSYSTEM_TARGETS)
file(GLOB_RECURSE _all_headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.h ${CMAKE_SOURCE_DIR}/src/*.hpp)
set(_checked_headers)
set(_check_targets)
foreach(_library IN LISTS _src_targets)
  get_target_property(_type ${_library} TYPE)
  if(NOT _type STREQUAL "STATIC_LIBRARY")
    continue()
  endif()
  get_target_property(_sources ${_library} SOURCES)
  list(FILTER _sources INCLUDE REGEX "\\.(h|hpp)$")
  if(NOT _sources)
    continue()
  endif()
  set(_generated)
  foreach(_header IN LISTS _sources)
    get_filename_component(_header "${_header}" ABSOLUTE BASE_DIR ${CMAKE_SOURCE_DIR}/src)
    list(APPEND _checked_headers "${_header}")
    get_filename_component(_name "${_header}" NAME)
    set(_source "${CMAKE_CURRENT_BINARY_DIR}/HeadersAlone/${_library}/${_name}.cpp")
    # Written only when it changes, so that a new configure does not compile everything again.
    file(CONFIGURE OUTPUT "${_source}" CONTENT "#include \"${_header}\"\n" @ONLY)
    list(APPEND _generated "${_source}")
  endforeach()
  add_library(${_library}_headers_alone OBJECT EXCLUDE_FROM_ALL ${_generated})
  target_link_libraries(${_library}_headers_alone PRIVATE ${_library})
  # Compiled only: no moc code is needed, and moc would not look into the generated sources anyway.
  set_target_properties(${_library}_headers_alone PROPERTIES AUTOMOC OFF)
  list(APPEND _check_targets ${_library}_headers_alone)
endforeach()

# A header that belongs to no library would go unchecked.
list(REMOVE_ITEM _all_headers ${_checked_headers})
if(_all_headers)
  list(JOIN _all_headers "\n  " _unowned)
  message(FATAL_ERROR "Headers under src/ that no library lists, so that no check compiles them:\n  ${_unowned}")
endif()

add_custom_target(vemitra_headers_alone DEPENDS ${_check_targets})
# Going on after a failure, so that one run names every header that does not compile alone.
set(_keep_going)
if(CMAKE_GENERATOR MATCHES "Ninja")
  set(_keep_going -- -k 0)
elseif(CMAKE_GENERATOR MATCHES "Makefiles")
  set(_keep_going -- -k)
endif()
add_test(NAME HeadersAlone
  COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target vemitra_headers_alone --parallel 3 ${_keep_going})
# The build runs three compilers at once; CTest counts them against its own -j.
set_tests_properties(HeadersAlone PROPERTIES PROCESSORS 3)
