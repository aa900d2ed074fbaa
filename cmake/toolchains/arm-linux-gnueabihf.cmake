# Cross build for 32-bit ARM Linux with hardware floating point (armhf, as
# Raspberry Pi OS's 32-bit system) with Debian's g++-arm-linux-gnueabihf.
# The tests run under qemu-user, which finds the target's loader and
# libraries in the cross sysroot.
#   cmake -S . -B build-armhf -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
set(KORVAN_TARGET_TRIPLET arm-linux-gnueabihf)
set(KORVAN_TARGET_PROCESSOR arm)
set(KORVAN_TARGET_QEMU qemu-arm)
set(KORVAN_TARGET_DEBIAN_ARCHITECTURE armhf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
