// Which devices a run reaches: the simulator's or the machine's, never both and
// never by guessing. $VTCR_DEVICES chooses: unset, empty or "sim" for the
// simulated devices, "real" for real hardware. Simulation is the default so that
// a test or a rehearsal cannot reach a real board unless it asks for one.
#pragma once

namespace vtcr {

enum class DeviceChoice { SIMULATED, REAL };

// The run's choice; false (errno value in err, with its sentence) for a value
// that is neither.
bool device_choice(DeviceChoice& choice, int& err);

}  // namespace vtcr
