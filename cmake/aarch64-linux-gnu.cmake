# Cross build for arm64 (aarch64) Linux with Debian's cross compilers (crossbuild-essential-arm64) and
# the arm64 development packages of Debian's multiarch (libicu-dev:arm64 ...), which put their libraries
# in /usr/lib/aarch64-linux-gnu. The programs and tests run under qemu-user-static, also where binfmt
# does not start it by itself: CTest runs every test program through CMAKE_CROSSCOMPILING_EMULATOR.
#   cmake -B build/arm64 -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake -DEDITUSR_WINDOW=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Libraries and packages of arm64 only; programs (build tools) of the machine building.
set(CMAKE_IGNORE_PREFIX_PATH "")
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /usr/lib/x86_64-linux-gnu/cmake /lib/x86_64-linux-gnu)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

find_program(EDITUSR_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
# qemu finds the arm64 loader and libraries where Debian's multiarch packages put them
# (/lib/ld-linux-aarch64.so.1, /lib/aarch64-linux-gnu: libc6:arm64, libstdc++6:arm64, libicu72:arm64...),
# so the loader and the C library it loads come from the same glibc build. No `-L /usr/aarch64-linux-gnu`:
# that prefix holds the cross compiler's own glibc, whose loader then loads the multiarch libc.so.6 of
# another build, and a child of fork() spins for good in glibc's stack reclaim over the other build's
# loader data.
if(NOT EXISTS /lib/ld-linux-aarch64.so.1)
  message(FATAL_ERROR "No arm64 loader /lib/ld-linux-aarch64.so.1: install libc6:arm64 (Debian multiarch)")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${EDITUSR_QEMU_AARCH64})
