/*
 * Turns the final record of a run into its last output. The JSON form has something to say in
 * every case, while the text form is empty after a failure that ended the whole run.
 */
#include "netburn/burn_summary.h"

#include "common/json_object.h"
#include "common/last_error.h"
#include "netburn/messages.h"

std::string SummaryLine(const BurnOutcome& outcome, SummaryForm form) {
    if (form == SummaryForm::JSON) {
        JsonArray failed;
        for (uint64_t guid : outcome.failed)
            failed.add(json_string(format_text(netburn_msg::BURN_FAILED_GUID, static_cast<unsigned long long>(guid))));
        JsonObject o;
        // After a whole-run failure burnt() is 0, failed_count() is devices and skipped is forced
        // to 0, so the three counts still add up to devices.
        o.text("result", outcome.succeeded() ? "succeeded" : "failed")
            .number("devices", outcome.devices)
            .number("burnt", outcome.burnt())
            .number("failed", outcome.failed_count())
            .number("skipped", outcome.error.empty() ? outcome.skipped : 0)
            .raw("failed_guids", failed.str());
        if (outcome.error.empty()) o.null("error");
        else o.text("error", outcome.error);
        return o.str() + "\n";
    }
    if (!outcome.error.empty()) return "";
    if (outcome.succeeded()) return netburn_msg::BURN_SUCCEEDED;
    // With 5 devices, 1 failed and 1 skipped, the counts are 3, 1 and 1, then 1 of 5.
    return format_text(netburn_msg::BURN_COUNTS, outcome.burnt(), outcome.failed.size(), outcome.skipped) +
           format_text(netburn_msg::BURN_FAILED_SUMMARY, outcome.failed.size(), outcome.devices);
}
