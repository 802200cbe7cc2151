# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# pm_wayland_client_code(<out-var> <protocol.xml>...)
# Has wayland-scanner write, for each protocol description, its client header
# (<name>-client.h) and glue code (<name>-protocol.c) into the folder protocols/ of the current
# build folder, and puts those files in <out-var>, to be added to a target.
function(pm_wayland_client_code out)
  set(files "")
  foreach(xml ${ARGN})
    get_filename_component(name ${xml} NAME_WE)
    set(header ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name}-client.h)
    set(code ${CMAKE_CURRENT_BINARY_DIR}/protocols/${name}-protocol.c)
    add_custom_command(OUTPUT ${header}
      COMMAND ${PM_WAYLAND_SCANNER} client-header ${xml} ${header} DEPENDS ${xml} VERBATIM)
    add_custom_command(OUTPUT ${code}
      COMMAND ${PM_WAYLAND_SCANNER} private-code ${xml} ${code} DEPENDS ${xml} VERBATIM)
    list(APPEND files ${header} ${code})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
