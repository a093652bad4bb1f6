# Warnings for the project's own targets (JUCE and STK are compiled without them).
# CI builds with VAMEL_WERROR, so that a warning of ours fails the build.
function(vamel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${VAMEL_WERROR}>:-Werror>)
endfunction()
