# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Warnings for our own targets only; system headers (Qt, zlib, libjpeg) stay quiet. The few C
# helpers of the tests get those that C has.
function(pm_set_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual> -Wshadow)
  if(PM_SANITIZE)
    # GCC 12's sanitizer instrumentation makes it see uninitialised members inside std::variant
    # copies that do not exist; the normal build keeps the warning.
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  if(PM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
