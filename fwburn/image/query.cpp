#include "fwburn/image/query.h"

#include "fwburn/image/image_messages.h"

void print_query(const ImageInfo& info, int port_count, MessageSink& out) {
    out.print(MSG_IMAGE_TYPE, info.failsafe ? IMAGE_TYPE_FAILSAFE : IMAGE_TYPE_SHORT);
    if (info.fw_version_found)
        out.print(MSG_FW_VERSION, info.fw_version[0], info.fw_version[1], info.fw_version[2]);
    if (info.failsafe) out.print(MSG_IS_VERSION, info.is_version);
    if (info.device_id_found) out.print(MSG_DEVICE_ID, info.device_id);
    out.print(MSG_CHIP_REVISION, info.chip_revision);

    const bool port2 = port_count > 1;
    out.print(MSG_GUID_DES);
    if (port2) out.print(MSG_GUID_DES_PORT2);
    out.print(MSG_GUID_DES_END);
    out.print(MSG_GUIDS);
    for (int i = 0; i < MAX_GUIDS; ++i) {
        if (i == GUID_PORT2_SLOT && !port2) continue;
        out.print(MSG_GUID, unsigned(info.guids[i] >> 32), unsigned(info.guids[i]));
    }

    out.print(MSG_BOARD_ID, info.vsd);
    if (info.psid[0]) out.print(MSG_BOARD_ID_PSID, info.psid);
    else out.print("\n");
    out.print(MSG_VSD, info.vsd);
    out.print(MSG_PSID, info.psid);
}
