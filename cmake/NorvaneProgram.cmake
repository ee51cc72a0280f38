# One program: its windows and modules as the library norvane_<name> (tests drive the real
# windows), and the thin main.cpp beside them as the target <name>_exe, built into the program
# folder under its shipped file name ("Norvane.exe", "kestrim.exe", ...): the programs and
# their scripts refer to each other by these names.
#
#   norvane_add_program(<name> FILE_NAME <shipped name> SOURCES <files...> LIBS <libraries...>)
function(norvane_add_program name)
    cmake_parse_arguments(P "" "FILE_NAME" "SOURCES;LIBS" ${ARGN})
    if(NOT P_FILE_NAME OR NOT P_SOURCES OR NOT P_LIBS OR P_UNPARSED_ARGUMENTS)
        message(FATAL_ERROR "norvane_add_program(${name}): FILE_NAME, SOURCES and LIBS, nothing else")
    endif()
    add_library(norvane_${name} STATIC ${P_SOURCES})
    target_include_directories(norvane_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(norvane_${name} PUBLIC ${P_LIBS})

    add_executable(${name}_exe main.cpp)
    target_link_libraries(${name}_exe PRIVATE norvane_${name})
    get_filename_component(stem "${P_FILE_NAME}" NAME_WLE)
    set_target_properties(${name}_exe PROPERTIES
        OUTPUT_NAME "${stem}"
        SUFFIX ".exe"
        RUNTIME_OUTPUT_DIRECTORY "${NORVANE_PROGRAM_DIR}")
endfunction()
