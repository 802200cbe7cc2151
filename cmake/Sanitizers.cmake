# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers

if(PM_SANITIZE)
  set(pm_san_flags -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${pm_san_flags})
  add_link_options(${pm_san_flags})
endif()
