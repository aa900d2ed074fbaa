# Cross build for 64-bit ARM Linux (arm64, as on a Raspberry Pi 3, 4 or 5
# running a 64-bit system) with Debian's g++-aarch64-linux-gnu. The tests run
# under qemu-user, which finds the target's loader and libraries in the
# cross sysroot.
#   cmake -S . -B build-arm64 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake
set(KORVAN_TARGET_TRIPLET aarch64-linux-gnu)
set(KORVAN_TARGET_PROCESSOR aarch64)
set(KORVAN_TARGET_QEMU qemu-aarch64)
set(KORVAN_TARGET_DEBIAN_ARCHITECTURE arm64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
