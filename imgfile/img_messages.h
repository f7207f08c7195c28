// Messages of the text image file's writer and the image creator's reader of it.
#pragma once

namespace imgfile_msg {

inline constexpr char CANT_OPEN[] = "Can't open file \"%s\": %s";
inline constexpr char WRITE_FAILED[] = "Write failed: %s.";

// Reading blocks back (expansion ROM, user data).
inline constexpr char READ_CANT_OPEN[] = "Can't open file %s: %s";
inline constexpr char UNEXPECTED_TOKEN[] = "%s:%d: Unexpected token - \"%s\". Expexted \"START\".";
inline constexpr char EXPECTING_HEX[] = "%s:%d: Expecting hexadecimal bytes %s. Read \"%s\".";
inline constexpr char OR_END[] = "or \"END\"";

}  // namespace imgfile_msg
