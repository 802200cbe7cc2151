# SPDX-License-Identifier: MIT
# SPDX-FileCopyrightText: 2026 The Pixelmarque developers
# Runs inside CPack once the install is staged: adds the copyright and changelog Debian asks for
# and compresses the man pages and the changelog as Debian does (gzip -9n: no name, no time).

set(doc ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/doc/pixelmarque)
file(MAKE_DIRECTORY ${doc})
file(COPY ${CPACK_PM_DEBIAN_DIR}/copyright DESTINATION ${doc})
file(COPY ${CPACK_PM_DEBIAN_DIR}/changelog DESTINATION ${doc})

file(GLOB pages ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/share/man/man*/*.[0-9])
foreach(file IN LISTS pages ITEMS ${doc}/changelog)
  execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endforeach()
