# Debian's libstk-dev ships no CMake or pkg-config file.
find_path(STK_INCLUDE_DIR stk/Stk.h REQUIRED)
find_library(STK_LIBRARY NAMES stk REQUIRED)
add_library(stk::stk SHARED IMPORTED)
set_target_properties(stk::stk PROPERTIES
  IMPORTED_LOCATION "${STK_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${STK_INCLUDE_DIR}")
