# Cross-builds for arm64 Linux with Debian's aarch64 compilers, against the arm64 libraries
# that multiarch installs beside the build machine's own (/usr/lib/aarch64-linux-gnu).
# The programs the build and the tests run go through the user-mode emulator. It is given
# no library root (-L): the arm64 C library that multiarch installs puts its loader where
# an arm64 system has it (/lib/ld-linux-aarch64.so.1). Pointed at the cross compilers'
# root (-L /usr/aarch64-linux-gnu), the emulator takes the loader from there but still
# finds the C library in the multiarch folder, and the two come from different builds of
# the C library, which share private structures: a forked child that only calls _exit
# then spins for ever (the death tests, the tests whose child drops its privileges or
# reaches for a display). The search root is left as it is: the libraries and headers lie
# in the multiarch folders of this machine's root.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
find_program(QUILLMERE_ARM64_EMULATOR qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${QUILLMERE_ARM64_EMULATOR}")
# pkg-config for arm64 reads the arm64 multiarch folders, so the Wayland client library
# found is the one the arm64 programs link.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config)
