/*
 * Prints an image record, already read by someone else, line by line into a message sink. The
 * record's flags decide which optional lines appear, and port_count decides on the port 2 column.
 */
#include "fwburn/image/query.h"

#include "fwburn/image/image_messages.h"

namespace fwburn {

void print_query(const ImageInfo& info, int port_count, MessageSink& out) {
    out.print(fwburn_image_msg::IMAGE_TYPE,
              info.failsafe ? fwburn_image_msg::IMAGE_TYPE_FAILSAFE : fwburn_image_msg::IMAGE_TYPE_SHORT);
    if (info.fw_version_found)
        out.print(fwburn_image_msg::FW_VERSION, info.fw_version[0], info.fw_version[1], info.fw_version[2]);
    if (info.failsafe) out.print(fwburn_image_msg::IS_VERSION, info.is_version);
    if (info.device_id_found) out.print(fwburn_image_msg::DEVICE_ID, info.device_id);
    out.print(fwburn_image_msg::CHIP_REVISION, info.chip_revision);

    const bool port2 = port_count > 1;
    out.print(fwburn_image_msg::GUID_DES);
    if (port2) out.print(fwburn_image_msg::GUID_DES_PORT2);
    out.print(fwburn_image_msg::GUID_DES_END);
    out.print(fwburn_image_msg::GUIDS);
    for (int i = 0; i < MAX_GUIDS; ++i) {
        // The value is skipped under the same condition as its heading, which keeps the columns
        // aligned. Other slots are printed even when zero.
        if (i == GUID_PORT2_SLOT && !port2) continue;
        // Printed as two 32-bit halves: 0x0002C90100000100 is passed as 0x0002C901 and 0x00000100.
        out.print(fwburn_image_msg::GUID, unsigned(info.guids[i] >> 32), unsigned(info.guids[i]));
    }

    out.print(fwburn_image_msg::BOARD_ID, info.vsd);
    if (info.psid[0])
        out.print(fwburn_image_msg::BOARD_ID_PSID, info.psid);
    else out.print("\n");
    out.print(fwburn_image_msg::VSD, info.vsd);
    out.print(fwburn_image_msg::PSID, info.psid);
}

}  // namespace fwburn
