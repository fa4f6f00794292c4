# Builds each planted unit of CMakeLists.txt (REFUSALS: target:library:header) and passes when every one
# fails to compile because its header is not found, having found the include before it.
foreach(refusal IN LISTS REFUSALS)
    string(REPLACE ":" ";" refusal ${refusal})
    list(GET refusal 0 target)
    list(GET refusal 1 library)
    list(GET refusal 2 header)
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    string(REPLACE "." "\\." pattern ${header})
    if(result EQUAL 0)
        message(SEND_ERROR "${library} compiled an include of ${header}")
    elseif(NOT output MATCHES "error: (${pattern}: No such file|'${pattern}' file not found)")
        message(SEND_ERROR "${library} with an include of ${header} failed otherwise:\n${output}")
    else()
        message(STATUS "${library} refuses ${header}")
    endif()
endforeach()
