#include "netburn/burn_summary.h"

#include "common/last_error.h"
#include "netburn/messages.h"

std::string SummaryLine(const BurnOutcome& outcome) {
    if (outcome.succeeded()) return netburn_msg::BURN_SUCCEEDED;
    return format_text(netburn_msg::BURN_FAILED_SUMMARY, outcome.failed.size(), outcome.devices);
}
