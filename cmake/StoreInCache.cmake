# cmake -DCACHE=folder -DFILES=a;b -P StoreInCache.cmake
# Puts the files into the cache folder whole or not at all: they are copied
# into a folder of their own beside it, which then takes the cache folder's
# name unless another build got there first.
cmake_minimum_required(VERSION 3.25)
if(EXISTS ${CACHE})
    return()
endif()
string(RANDOM LENGTH 12 token)
set(staging ${CACHE}.partial-${token})
file(MAKE_DIRECTORY ${staging})
file(COPY ${FILES} DESTINATION ${staging})
file(RENAME ${staging} ${CACHE} RESULT moved) # fails onto a folder with files in it
if(NOT moved STREQUAL "0")
    file(REMOVE_RECURSE ${staging})
endif()
