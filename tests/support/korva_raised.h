// What a call of the remote burner or its protocol raises.
#pragma once

#include <functional>
#include <string>

#include "korva/korva_error.h"

// The message a call raises, or "(nothing raised)".
inline std::string raised(const std::function<void()>& f) {
    try {
        f();
    } catch (const korva::KorvaError& e) {
        return e.message();
    }
    return "(nothing raised)";
}
