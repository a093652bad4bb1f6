# Warnings for the project's own targets (JUCE and STK are compiled without them).
# CI builds with VAMEL_WERROR, so that a warning of ours fails the build.
function(vamel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${VAMEL_WERROR}>:-Werror>)
endfunction()

# Glob the sources of one folder, with the configure step re-run when files come or go.
function(vamel_glob out)
  file(GLOB result CONFIGURE_DEPENDS ${ARGN})
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# A static library of globbed sources; an interface library while the folder is empty.
function(vamel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINKS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LINKS})
    vamel_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_LINKS})
  endif()
endfunction()
