// The Error a Windows error code stands for, for the Windows side of the
// doors.
#pragma once

#include "files/SysFile.h"

namespace varnoke::sys {

Error ErrorOf(unsigned long error);
// The Error for GetLastError() as it is now.
Error LastError();

} // namespace varnoke::sys
