// The progress line of a burn, check, verify or read phase: a spinner, the
// phase's label and the percentage, ended by a status text ("OK" or an error).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "eeburn/device/transfer_progress.h"

namespace eeburn {

class BurnProgress : public TransferProgress {
public:
    explicit BurnProgress(const char* label, FILE* out = stdout) : label_(label), out_(out) {}

    // n more bytes are done; redraws the line, or ends it once all are done.
    void update(uint32_t n) override;
    // Starts the line again for a total (kept when 0).
    virtual void reset(uint32_t total);
    // Ends the line early with a status text.
    void finish(const std::string& status);

    std::string status = "OK";

private:
    std::string label_;
    FILE* out_;
    uint32_t count_ = 0;
    uint32_t done_ = 0;
    uint32_t total_ = 0;
    bool finished_ = false;
};

}  // namespace eeburn
