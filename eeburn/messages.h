// The texts of eeburn's operations and front end, in one place. They are part
// of the interface: byte for byte. The device layer's and image model's texts
// are in device_messages.h.
#pragma once

// Progress line.
#define PROGRESS_SPINNER "-\\|/-\\|/"
#define PROGRESS_HEAD "\r%c %s - "
#define PROGRESS_END " %s \n"
#define PROGRESS_PERCENT "%%%02u"
