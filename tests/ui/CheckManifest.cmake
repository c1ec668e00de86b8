# The Windows program's manifest: common controls 6, run as the user who
# starts it, per-monitor DPI awareness (v2), and no activeCodePage, which
# would make the program's ANSI code page UTF-8.
cmake_minimum_required(VERSION 3.25)
file(READ ${MANIFEST} manifest)
foreach(wanted
        "name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""
        "level=\"asInvoker\""
        ">PerMonitorV2</dpiAwareness>")
    string(FIND "${manifest}" "${wanted}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the manifest lacks ${wanted}")
    endif()
endforeach()
string(FIND "${manifest}" "<activeCodePage" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the manifest sets activeCodePage")
endif()
