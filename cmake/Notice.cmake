# Who makes Varnoke and under what licence, for every package and resource
# that names it: the Debian package, and on Windows the version resources,
# the setup program and the zip.
#   VARNOKE_VENDOR        the publisher
#   VARNOKE_COPYRIGHT     LICENSE's notice line, after "Copyright (c) "
#   VARNOKE_LICENSE_BODY  the rest of LICENSE: the licence's own text

set(VARNOKE_VENDOR "The Varnoke developers")

file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
if(NOT license MATCHES "Copyright \\(c\\) ([^\n]+)\n+(.*)$")
    message(FATAL_ERROR "LICENSE has no \"Copyright (c)\" line")
endif()
set(VARNOKE_COPYRIGHT ${CMAKE_MATCH_1})
string(STRIP "${CMAKE_MATCH_2}" VARNOKE_LICENSE_BODY)
