/*
 * Prints an ImageInfo record as text on the log channel, leaving out versions and the device id
 * when they were not found.
 */
#include "fwburn/query.h"

#include "fwburn/layout_messages.h"
#include "fwburn/settings.h"

void print_query(const ImageInfo& info, int port_count) {
    log_printf(MSG_IMAGE_TYPE, info.failsafe ? IMAGE_TYPE_FAILSAFE : IMAGE_TYPE_SHORT);
    if (info.fw_version_found)
        log_printf(MSG_FW_VERSION, info.fw_version[0], info.fw_version[1], info.fw_version[2]);
    if (info.failsafe) log_printf(MSG_IS_VERSION, info.is_version);
    if (info.device_id_found) log_printf(MSG_DEVICE_ID, info.device_id);
    log_printf(MSG_CHIP_REVISION, info.chip_revision);

    const bool port2 = port_count > 1;
    log_printf(MSG_GUID_DES);
    if (port2) log_printf(MSG_GUID_DES_PORT2);
    log_printf(MSG_GUID_DES_END);
    log_printf(MSG_GUIDS);
    for (int i = 0; i < MAX_GUIDS; ++i) {
        // The value is skipped along with its heading above, so that the columns still match.
        if (i == GUID_PORT2_SLOT && !port2) continue;
        log_printf(MSG_GUID, unsigned(info.guids[i] >> 32), unsigned(info.guids[i]));
    }

    log_printf(MSG_BOARD_ID, info.vsd);
    // MSG_BOARD_ID leaves its line open; the PSID or a bare newline completes it.
    if (info.psid[0]) log_printf(MSG_BOARD_ID_PSID, info.psid);
    else log_printf("\n");
    log_printf(MSG_VSD, info.vsd);
    log_printf(MSG_PSID, info.psid);
}
