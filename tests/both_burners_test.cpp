// Both burners' headers in one translation unit, as a program that drives both
// (the fabric simulator, the end-to-end tests) sees them: each tool's names
// live in its own namespace, so a name both tools use means each one's own.
#include "eeburn/burn/burn_messages.h"
#include "eeburn/burn/burn_progress.h"
#include "eeburn/burn/switch_burner.h"
#include "eeburn/command_handlers.h"
#include "eeburn/command_line.h"
#include "eeburn/device/device_messages.h"
#include "eeburn/device/eeprom.h"
#include "eeburn/device/eeprom_base.h"
#include "eeburn/device/transfer_progress.h"
#include "eeburn/image/eeprom_image.h"
#include "eeburn/image/eeprom_image_file.h"
#include "eeburn/image/image_messages.h"
#include "eeburn/image/image_placement.h"
#include "eeburn/messages.h"
#include "eeburn/run.h"
#include "fwburn/burn/burn_messages.h"
#include "fwburn/burn/failsafe_burn.h"
#include "fwburn/burn/image_patch.h"
#include "fwburn/burn_command.h"
#include "fwburn/burn_options.h"
#include "fwburn/command_context.h"
#include "fwburn/command_line.h"
#include "fwburn/command_table.h"
#include "fwburn/flash/amd_command_set.h"
#include "fwburn/flash/cfi_flash.h"
#include "fwburn/flash/erasing_command_set.h"
#include "fwburn/flash/flash_device.h"
#include "fwburn/flash/flash_kinds.h"
#include "fwburn/flash/flash_messages.h"
#include "fwburn/flash/image_source.h"
#include "fwburn/flash/intel_command_set.h"
#include "fwburn/flash/progress.h"
#include "fwburn/flash/scratchpad.h"
#include "fwburn/flash/spi_flash.h"
#include "fwburn/flash_commands.h"
#include "fwburn/help_text.h"
#include "fwburn/image/file_image.h"
#include "fwburn/image/image_messages.h"
#include "fwburn/image/image_record.h"
#include "fwburn/image/query.h"
#include "fwburn/image/source_reads.h"
#include "fwburn/image/verify.h"
#include "fwburn/image_commands.h"
#include "fwburn/messages.h"
#include "fwburn/run.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

// Compilation stops here if the two names ever come to mean one type, for example through a shared
// alias, before a test can run.
static_assert(!std::is_same_v<fwburn::CommandLine, eeburn::CommandLine>);

namespace {

// Both parsers get the same shape of command line, a device option and a command, in one process.
// Each result goes into its own namespace's type, so a mix-up of the two would show in the parsed
// values.
TEST(BothBurners, EachParsesItsOwnCommandLine) {
    // Arrays rather than string literals, because argv is made of pointers to writable char and a
    // literal does not convert to one.
    char fw_name[] = "fwburn", eeb_name[] = "eeburn", d[] = "-d", dev[] = "dev1", q[] = "q", query[] = "query";
    // The closing null follows the convention for argv and is left out of the count of 4 passed
    // below.
    char* fw_argv[] = {fw_name, d, dev, q, nullptr};
    char* ee_argv[] = {eeb_name, d, dev, query, nullptr};

    fwburn::CommandLine fw;
    // The parser must return -1 here before its output is looked at; any other value ends the
    // test.
    ASSERT_EQ(fwburn::parse_command_line(4, fw_argv, fw), -1);
    EXPECT_EQ(fw.options.device, "dev1");
    EXPECT_EQ(fw.command, "q");

    eeburn::CommandLine ee;
    ASSERT_EQ(eeburn::parse_command_line(4, ee_argv, ee), -1);
    EXPECT_EQ(ee.options.device, "dev1");
    EXPECT_EQ(ee.command, "query");
    // This has to be an ASSERT, since the next line dereferences the pointer.
    ASSERT_NE(eeburn::find_command(ee.command), nullptr);
    EXPECT_EQ(eeburn::find_command(ee.command)->id, eeburn::CMD_QUERY);
}

}  // namespace
