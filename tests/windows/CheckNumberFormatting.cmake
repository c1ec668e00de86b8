# cmake -DNM=... -DLIBRARIES=a;b -P CheckNumberFormatting.cmake
# Fails, naming the library and the function, when a library calls the C
# runtime's own printf, scanf or strtod family instead of mingw's.
cmake_minimum_required(VERSION 3.25)
set(runtime_calls
    printf fprintf sprintf snprintf _snprintf vprintf vfprintf vsprintf vsnprintf _vsnprintf
    sscanf vsscanf strtod strtof atof)
set(faults "")
foreach(library IN LISTS LIBRARIES)
    execute_process(COMMAND ${NM} -u ${library} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "${NM} -u ${library} failed")
    endif()
    get_filename_component(name ${library} NAME)
    string(REGEX MATCHALL "U [A-Za-z_][A-Za-z0-9_]*" calls "${symbols}")
    list(REMOVE_DUPLICATES calls)
    foreach(call IN LISTS calls)
        string(SUBSTRING "${call}" 2 -1 function)
        string(REGEX REPLACE "^__imp_" "" function "${function}") # called in a DLL
        if(function IN_LIST runtime_calls)
            string(APPEND faults "${name} calls ${function}\n")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "Numbers formatted by the C runtime, not by mingw:\n${faults}")
endif()
