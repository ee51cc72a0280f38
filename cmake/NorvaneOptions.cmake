option(NORVANE_WERROR "Treat warnings as errors" OFF)
option(NORVANE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

# Host names of the product's web site and of the download test's file server. Unless a
# build names the real ones, they are reserved ".example" names, which never resolve: a
# build reaches no host that nobody here controls. At run time the environment variables
# of the same name override them.
set(NORVANE_RESERVED_SITE_HOST "www.norvane.example")
set(NORVANE_RESERVED_DL_HOST "dl.norvane.example")
set(NORVANE_SITE_HOST "${NORVANE_RESERVED_SITE_HOST}" CACHE STRING "Host of the product's web site")
set(NORVANE_DL_HOST "${NORVANE_RESERVED_DL_HOST}" CACHE STRING "Host of the download test's file server")
if(NORVANE_SITE_HOST STREQUAL NORVANE_RESERVED_SITE_HOST AND NORVANE_DL_HOST STREQUAL NORVANE_RESERVED_DL_HOST)
    set(NORVANE_HOSTS_CHOSEN 0)
else()
    set(NORVANE_HOSTS_CHOSEN 1)
endif()

add_library(norvane_options INTERFACE)
target_compile_features(norvane_options INTERFACE cxx_std_20)
# Our code only: Qt's headers come in as system headers, which warnings leave alone.
target_compile_options(norvane_options INTERFACE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual
    -Wshadow -Wold-style-cast -Wpedantic)
if(NORVANE_WERROR)
    target_compile_options(norvane_options INTERFACE -Werror)
endif()
target_compile_definitions(norvane_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
    QT_NO_URL_CAST_FROM_STRING
    QT_NO_FOREACH
    NORVANE_SITE_HOST_DEFAULT="${NORVANE_SITE_HOST}"
    NORVANE_DL_HOST_DEFAULT="${NORVANE_DL_HOST}"
    NORVANE_HOSTS_CHOSEN=${NORVANE_HOSTS_CHOSEN}
    NORVANE_VERSION_TEXT="${PROJECT_VERSION}")
if(NORVANE_SANITIZE)
    # Undefined behaviour stops the program, so a test (or a program a test starts) fails on it.
    target_compile_options(norvane_options INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    target_link_options(norvane_options INTERFACE -fsanitize=address,undefined)
    # The instrumentation adds paths that g++ then finds out of bounds (a QByteArray's shared
    # empty buffer read past a size check that rules it out); the plain build keeps the warning.
    target_compile_options(norvane_options INTERFACE -Wno-array-bounds)
endif()
