// The Error an errno value stands for, for the POSIX side of the doors.
#pragma once

#include "files/SysFile.h"

namespace varnoke::sys {

Error ErrorOf(int error);
// The Error for errno as it is now.
Error LastError();

} // namespace varnoke::sys
