# Shipped files of dist/ and the folder "test/dl" that the download test writes into.
set(NORVANE_DIST_FILES
    config.ini
    update.cfg.in
    update.lng
    version.txt
)
list(TRANSFORM NORVANE_DIST_FILES PREPEND "${CMAKE_SOURCE_DIR}/dist/")
set(_stamps)
# Templates name the site host: the build option, or the environment variable of the same
# name when it is set while configuring.
set(NORVANE_SHIPPED_SITE_HOST "${NORVANE_SITE_HOST}")
if(NOT "$ENV{NORVANE_SITE_HOST}" STREQUAL "")
    set(NORVANE_SHIPPED_SITE_HOST "$ENV{NORVANE_SITE_HOST}")
endif()
foreach(f IN LISTS NORVANE_DIST_FILES)
    get_filename_component(n "${f}" NAME)
    if(n MATCHES "\\.in$")
        # A template: the build fills in its options (the site host, for one) at configure time.
        string(REGEX REPLACE "\\.in$" "" n "${n}")
        configure_file("${f}" "${NORVANE_PROGRAM_DIR}/${n}" @ONLY NEWLINE_STYLE CRLF)
        continue()
    endif()
    add_custom_command(OUTPUT "${NORVANE_PROGRAM_DIR}/${n}"
        COMMAND ${CMAKE_COMMAND} -E copy_if_different "${f}" "${NORVANE_PROGRAM_DIR}/${n}"
        DEPENDS "${f}" VERBATIM)
    list(APPEND _stamps "${NORVANE_PROGRAM_DIR}/${n}")
endforeach()
add_custom_target(program_folder ALL
    COMMAND ${CMAKE_COMMAND} -E make_directory "${NORVANE_PROGRAM_DIR}/test/dl"
    DEPENDS ${_stamps})
