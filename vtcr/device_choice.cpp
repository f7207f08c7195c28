/*
 * Reads VTCR_DEVICES afresh on each call and maps it to a DeviceChoice.
 */
#include "vtcr/device_choice.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "vtcr/failure_text.h"

namespace vtcr {

bool device_choice(DeviceChoice& choice, int& err) {
    const char* value = getenv("VTCR_DEVICES");
    if (!value || !*value || strcmp(value, "sim") == 0) {
        choice = DeviceChoice::SIMULATED;
        return true;
    }
    if (strcmp(value, "real") == 0) {
        choice = DeviceChoice::REAL;
        return true;
    }
    // Matching is exact, so "SIM" ends here too. choice is left unwritten; the caller must not use
    // it.
    err = fail_with(EINVAL, "VTCR_DEVICES is \"%s\": set it to \"real\" for real hardware or \"sim\" (or leave it unset) "
                            "for simulated devices",
                    value);
    return false;
}

}  // namespace vtcr
