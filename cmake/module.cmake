# One module per top-level folder (app/ has three: the program, the window, the progress window).
#
# A module is a static library of its folder's sources: every *.cpp, of which *_posix.cpp only on POSIX and
# *_win32.cpp only on Windows. It exposes its own headers and nothing else: its include folder in the build tree
# holds one forwarding header per header of the folder, so a module sees another's headers only when it links it,
# and an include against the direction of the dependencies fails to compile.

option(QUILLMORA_WERROR "Treat compiler warnings as errors (CI)" OFF)

# The same warnings for every target of the project.
function(quillmora_warnings target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  if(MSVC)
    # The sources hold UTF-8 literals such as "©".
    target_compile_options(${target} PUBLIC /utf-8)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${QUILLMORA_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${QUILLMORA_WERROR}>:-Werror>)
  endif()
endfunction()

# The headers of the current source folder, as "<folder>/name.h" for the targets that link `target`.
function(quillmora_expose_headers target folder)
  string(REPLACE "/" "_" key ${folder})
  set(root ${CMAKE_BINARY_DIR}/modules/${key})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(wanted "")
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    list(APPEND wanted ${root}/${folder}/${name})
    # Written only when its text changes, so a new configure run rebuilds nothing.
    file(CONFIGURE OUTPUT ${root}/${folder}/${name} CONTENT "#include \"${header}\"\n")
  endforeach()
  file(GLOB present ${root}/${folder}/*.h)
  foreach(old IN LISTS present)
    if(NOT old IN_LIST wanted)
      file(REMOVE ${old})
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# The current folder's sources for this system.
function(quillmora_sources out)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(WIN32)
    list(FILTER sources EXCLUDE REGEX "_posix\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_win32\\.cpp$")
  endif()
  set(${out} ${sources} PARENT_SCOPE)
endfunction()

# quillmora_module(NAME [DEPENDS module...]): the library quillmora_NAME of the current folder.
function(quillmora_module name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPENDS")
  set(target quillmora_${name})
  quillmora_sources(sources)
  add_library(${target} STATIC ${sources})
  foreach(dependency IN LISTS arg_DEPENDS)
    target_link_libraries(${target} PUBLIC quillmora_${dependency})
  endforeach()
  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  quillmora_expose_headers(${target} ${folder})
  quillmora_warnings(${target})
endfunction()
