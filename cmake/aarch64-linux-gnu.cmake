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
set(CMAKE_CROSSCOMPILING_EMULATOR ${EDITUSR_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
