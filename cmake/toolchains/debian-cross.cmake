# What the Debian cross toolchains have in common; the per-target files set
# KORVAN_TARGET_TRIPLET, KORVAN_TARGET_PROCESSOR, KORVAN_TARGET_QEMU and
# KORVAN_TARGET_DEBIAN_ARCHITECTURE, then include this one.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${KORVAN_TARGET_PROCESSOR})

set(CMAKE_C_COMPILER ${KORVAN_TARGET_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${KORVAN_TARGET_TRIPLET}-g++)

# Debian's cross packages install the target's headers and libraries under
# /usr/<triplet>; multiarch packages (libfoo:arm64) under
# /usr/lib/<triplet>, which the cross compiler searches already.
set(KORVAN_TARGET_SYSROOT /usr/${KORVAN_TARGET_TRIPLET})
set(CMAKE_FIND_ROOT_PATH ${KORVAN_TARGET_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Debian's pkg-config for the target finds the multiarch packages' .pc
# files (libconfig++-dev:arm64 etc.).
set(PKG_CONFIG_EXECUTABLE ${KORVAN_TARGET_TRIPLET}-pkg-config)

# ctest, gtest_discover_tests and the end-to-end tests run target programs
# through this. -L makes the program's loader the sysroot's. The loader then
# reads the build machine's /etc/ld.so.cache, which lists the multiarch
# libraries (libc6:arm64 etc., as dpkg-shlibdeps and dpkg -i of the package
# need them) before the sysroot's: a loader and a libc from two builds of
# glibc, which corrupts the first thread a program starts. The library path
# keeps the loader and its libraries from the one sysroot.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${KORVAN_TARGET_QEMU} -L ${KORVAN_TARGET_SYSROOT}
    -E LD_LIBRARY_PATH=${KORVAN_TARGET_SYSROOT}/lib)
