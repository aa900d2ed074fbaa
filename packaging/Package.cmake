# The Debian package korvan, made by `cpack` (or the `package` target) in the
# build directory from what the install rules put in place, under /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvan)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Korvan project")
set(CPACK_PACKAGE_CONTACT "Korvan project <korvan@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "request server for packet-radio BBSs: real-time white-pages listings")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# CPack takes the build machine's architecture; a cross build's toolchain
# file names the target's (arm64, armhf).
if(CMAKE_CROSSCOMPILING AND KORVAN_TARGET_DEBIAN_ARCHITECTURE)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${KORVAN_TARGET_DEBIAN_ARCHITECTURE})
endif()
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library packages the programs need, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The long description below the summary line; CPack indents it and turns
# its empty lines into the " ." of the control file.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvan answers the users of a packet-radio bulletin-board system with
listings drawn from the host BBS's white-pages file: which BBSs (AT
addresses) or which home addresses (TO addresses) it knows, with how many
users each one has. The host BBS starts korvan once for every request.

The package also holds korvan-wp, which makes and dumps white-pages files,
a sample BBS directory, and the adapters through which LinFBB and LinBPQ
pass their users' requests to korvan: korvan-mail (an FBB server),
korvan-pg (a PG program for FBB and BPQ) and korvan-session (a BPQ
application, started for each connection by its systemd socket).")
if(TARGET korvan-callbook)
  string(APPEND CPACK_DEBIAN_PACKAGE_DESCRIPTION "

korvan-callbook, the resident callbook that gives korvan the users' names,
comes with a systemd unit that runs it as the host BBS's user.")
endif()
# The maintainer scripts keep systemd's view of the unit current and stop
# the callbooks before their program goes away.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_LIST_DIR}/debian/postinst
    ${CMAKE_CURRENT_LIST_DIR}/debian/prerm
    ${CMAKE_CURRENT_LIST_DIR}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
