// The system's own text for a Windows error code (GetLastError, WSAGetLastError),
// without the trailing line break and full stop, or "system error N" where the
// system has none. Only the Windows build has it.
#pragma once

#ifdef _WIN32
#include <string>

std::string system_error_text(unsigned long code);
#endif
