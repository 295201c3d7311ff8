# What Debian builds its packages with, for the optimised builds (Release, RelWithDebInfo,
# MinSizeRel) that are installed and packaged: fortified C library calls, stack protector,
# position-independent executables, full RELRO with immediate binding. Debug, sanitizer and
# fuzzing builds go without, as the sanitizers bring their own checks.
include(CheckPIESupported)

if(NOT KORVISA_SANITIZE AND NOT KORVISA_FUZZ AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  # Undefined first: a compiler or packager may define it already, at another level.
  add_compile_options(-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2 -fstack-protector-strong)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
