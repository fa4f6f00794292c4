# The floors of src/: each floor is one static library that may use only the floors it names, and what
# those use in turn.
#
#   sigillo_floor(<FLOOR> LIBRARY <target> [USES <floor>...] SOURCES <unit>...)
#
# makes the library of the floor's units (paths under src/), linked to the libraries of the floors it
# uses, which must be declared before it. A folder of its units that no floor declared before holds is
# the floor's own, and only its library shows that folder to the compiler: through an include folder
# of the build tree (floors/<floor>/) holding a link to the folder, spelt as the includes spell it
# ("data/engine"). So a unit, test or program that includes a header of a floor its library does not
# reach fails to compile. A folder that two floors share (the subsystem folders hold operations and
# windows) is shown by the lower one; tests/layering checks every include unit by unit, there too.
#
# The floors, their uses, units and folders are kept as global properties for tests/layering:
# SIGILLO_FLOORS (in declaration order), SIGILLO_FLOOR_<floor>_USES, _UNITS and _FOLDERS.

set(SIGILLO_FLOOR_INCLUDES ${CMAKE_BINARY_DIR}/floors)
# Made again at every configure, so that a folder another floor took over leaves no link behind; the
# links are removed, never followed.
file(REMOVE_RECURSE ${SIGILLO_FLOOR_INCLUDES})

function(sigillo_floor floor)
    cmake_parse_arguments(PARSE_ARGV 1 ARG "" "LIBRARY" "USES;SOURCES")
    if(ARG_UNPARSED_ARGUMENTS OR NOT ARG_LIBRARY OR NOT ARG_SOURCES)
        message(FATAL_ERROR "sigillo_floor(${floor} LIBRARY <target> [USES <floor>...] SOURCES <unit>...)")
    endif()
    get_property(floors GLOBAL PROPERTY SIGILLO_FLOORS)
    if(floor IN_LIST floors)
        message(FATAL_ERROR "Floor ${floor} is declared twice")
    endif()

    set(reach "")
    set(libraries "")
    foreach(used IN LISTS ARG_USES)
        if(NOT used IN_LIST floors)
            message(FATAL_ERROR "Floor ${floor} uses ${used}, which is not declared before it")
        endif()
        get_property(used_reach GLOBAL PROPERTY SIGILLO_FLOOR_${used}_REACH)
        get_property(used_library GLOBAL PROPERTY SIGILLO_FLOOR_${used}_LIBRARY)
        list(APPEND reach ${used} ${used_reach})
        list(APPEND libraries ${used_library})
    endforeach()
    list(REMOVE_DUPLICATES reach)

    set(units "")
    set(folders "")
    foreach(source IN LISTS ARG_SOURCES)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} NORMALIZE OUTPUT_VARIABLE absolute)
        file(RELATIVE_PATH unit ${CMAKE_CURRENT_SOURCE_DIR} ${absolute})
        list(APPEND units ${unit})
        cmake_path(GET unit PARENT_PATH folder)
        get_property(owner GLOBAL PROPERTY SIGILLO_FOLDER_${folder})
        if(NOT owner)
            list(APPEND folders ${folder})
            set_property(GLOBAL PROPERTY SIGILLO_FOLDER_${folder} ${floor})
        elseif(NOT owner STREQUAL floor AND NOT owner IN_LIST reach)
            message(FATAL_ERROR "${unit} of floor ${floor} stands in ${folder}/, a folder of ${owner}, which ${floor} does not use")
        endif()
    endforeach()

    # A folder's link shows the folders inside it too: those must be of floors this one reaches, and
    # this floor's folders may not lie inside a folder shown by a floor below.
    get_property(shown GLOBAL PROPERTY SIGILLO_SHOWN_FOLDERS)
    foreach(folder IN LISTS folders)
        foreach(other IN LISTS shown)
            get_property(other_floor GLOBAL PROPERTY SIGILLO_FOLDER_${other})
            cmake_path(IS_PREFIX folder ${other} inside_mine)
            cmake_path(IS_PREFIX other ${folder} inside_other)
            if(inside_other OR (inside_mine AND NOT other_floor IN_LIST reach))
                message(FATAL_ERROR "Folder ${folder}/ of floor ${floor} and ${other}/ of floor ${other_floor} lie one inside the other")
            endif()
        endforeach()
    endforeach()
    set_property(GLOBAL APPEND PROPERTY SIGILLO_SHOWN_FOLDERS ${folders})

    add_library(${ARG_LIBRARY} STATIC ${ARG_SOURCES})
    target_link_libraries(${ARG_LIBRARY} PUBLIC ${libraries})
    if(folders)
        string(TOLOWER ${floor} name)
        set(includes ${SIGILLO_FLOOR_INCLUDES}/${name})
        foreach(folder IN LISTS folders)
            cmake_path(GET folder PARENT_PATH parent)
            file(MAKE_DIRECTORY ${includes}/${parent})
            file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${folder} ${includes}/${folder} SYMBOLIC)
        endforeach()
        target_include_directories(${ARG_LIBRARY} PUBLIC ${includes})
    endif()

    set_property(GLOBAL APPEND PROPERTY SIGILLO_FLOORS ${floor})
    set_property(GLOBAL PROPERTY SIGILLO_FLOOR_${floor}_LIBRARY ${ARG_LIBRARY})
    set_property(GLOBAL PROPERTY SIGILLO_FLOOR_${floor}_USES ${ARG_USES})
    set_property(GLOBAL PROPERTY SIGILLO_FLOOR_${floor}_REACH ${reach})
    set_property(GLOBAL PROPERTY SIGILLO_FLOOR_${floor}_UNITS ${units})
    set_property(GLOBAL PROPERTY SIGILLO_FLOOR_${floor}_FOLDERS ${folders})
endfunction()
