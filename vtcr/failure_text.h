// The library reports failures through errno, as its interface promises. A
// failure that a user must act on (a missing permission, a locked-down kernel,
// a device held by a driver) also leaves a sentence naming the cause and the
// remedy; vtcr_strerror gives it for that errno value until the next call into
// the library, so every tool that prints vtcr_strerror(errno) prints it.
#pragma once

#include "common/last_error.h"

namespace vtcr {

// Forgets the sentence of an earlier call.
void clear_failure_text();
// Records the sentence for err and returns err.
int fail_with(int err, const char* fmt, ...) FWSUITE_PRINTF(2, 3);
// The sentence recorded for err, or null when the last failure left none for it.
const char* failure_text(int err);

}  // namespace vtcr
