/*
 * Runs the co-installer against an in-memory installer and checks the returned code, the devices
 * left behind and the exact messages. The fixture sets up a machine on which an install succeeds,
 * and each test changes one part of it, such as the system version, a folder, a device or a
 * failing operation, before calling install(). Many tests also check that no device list is left
 * open, which covers the cleanup on the early exits. A separate test covers the text converters.
 */
#include "install/hcasetup/co_installer.h"

#include <gtest/gtest.h>

#include "install/hcasetup/memory_device_installer.h"

namespace {

const std::u16string STORE = u"C:\\Windows\\System32\\DriverStore\\FileRepository";
const std::u16string PACKAGE = STORE + u"\\hca.inf_amd64_5f2c";
const std::u16string BUS_FOLDER = STORE + u"\\ib_bus.inf_amd64_77a1";
// The NULs are appended one by one because building a string from a literal stops at the first
// NUL.
const std::u16string ROOT_ID = std::u16string(FABRIC_ROOT_HARDWARE_ID) + u'\0' + u'\0';

// A machine in the middle of installing an adapter from the driver store, with
// the bus driver's package beside the adapter's.
class CoInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        di.devices.push_back({u"System", std::u16string(u"ACPI\\PNP0A08") + u'\0' + u'\0', u"PCI bus", u"", u"pci"});
        // Carries the root's id but belongs to another class, so a search that looked beyond the
        // System class would wrongly stop here.
        di.devices.push_back({u"Net", ROOT_ID, u"Not a System device", u"", u""});
        di.queued_sources = {PACKAGE + u"\\hca.cat", PACKAGE + u"\\hca.sys"};
        di.directory_entries = {PACKAGE, BUS_FOLDER};
        // The fabric driver stands second, so a co-installer that simply took index 0 would select
        // the wrong one.
        di.driver_folders[BUS_FOLDER] = {u"Vantrel InfiniBand Bus", FABRIC_DESCRIPTION};
    }

    // Starts with fresh output, so after several calls in one test the texts hold only what the
    // last call said.
    uint32_t install(uint32_t function = INSTALL_DEVICE_FUNCTION) {
        out = MemoryDebugOutput{};
        return ib_co_installer(di, out, function, 1000, 1);
    }

    size_t fabric_roots() const {
        size_t n = 0;
        for (const auto& d : di.devices) n += d.class_name == u"System" && d.hardware_ids == ROOT_ID;
        return n;
    }

    // Counts only roots that have a driver, unlike fabric_roots(), which also counts a registered
    // device still without one. The class is not checked, but the fixture's Net device has no
    // driver and stays out.
    size_t installed_roots() const {
        size_t n = 0;
        for (const auto& d : di.devices) n += d.hardware_ids == ROOT_ID && !d.driver.empty();
        return n;
    }

    MemoryDeviceInstaller di;
    MemoryDebugOutput out;
};

TEST_F(CoInstallerTest, FirstInstallCreatesTheRootWithTheBusDriverAndASecondFindsIt) {
    ASSERT_EQ(install(), 0u);
    ASSERT_EQ(fabric_roots(), 1u);
    const MemoryDevice& root = di.devices.back();
    EXPECT_EQ(root.description, FABRIC_DESCRIPTION);
    EXPECT_EQ(root.driver_path, BUS_FOLDER);
    EXPECT_EQ(root.driver, FABRIC_DESCRIPTION);
    EXPECT_EQ(di.open_lists(), 0u);
    // The enumeration message belongs to a normal run: it marks the end of a search that found no
    // root. IbFileCallback appears twice because two files are queued.
    EXPECT_EQ(out.debug_text,
              "IbCoInstaller called DI_FUNCTION =2\n"
              "[HcaSetup]Checking for existance of IB Fabric Root device.\n"
              "[HcaSetup]SetupDiEnumDeviceInfo failed.\n"
              "IbFileCallbackIbFileCallback"
              "[HcaSetup] path C:\\Windows\\System32\\DriverStore\\FileRepository\\hca.inf_amd64_5f2c\n"
              "[HcaSetup]Creating IB Fabric Root device.\n"
              "SelectDriver"
              "[HcaSetup]  pDrvInfo->Description Vantrel InfiniBand Bus\n"
              "[HcaSetup]  pDrvInfo->Description Vantrel InfiniBand Fabric\n"
              "[HcaSetup]Found our driver!\n");
    EXPECT_EQ(out.console_text, "The first file found is ib_bus.inf_amd64_77a1\n");

    // The second adapter.
    ASSERT_EQ(install(), 0u);
    EXPECT_EQ(fabric_roots(), 1u);
    // The second run ends at the search, so neither the file queue nor the driver folders are
    // reached.
    EXPECT_EQ(out.debug_text,
              "IbCoInstaller called DI_FUNCTION =2\n"
              "[HcaSetup]Checking for existance of IB Fabric Root device.\n"
              "[HcaSetup]IB Fabric Root device already exists.\n");
    EXPECT_EQ(out.console_text, "");
    EXPECT_EQ(di.open_lists(), 0u);
}

TEST_F(CoInstallerTest, OtherRequestsOnlyAnnounceTheCall) {
    EXPECT_EQ(install(3), 0u);
    EXPECT_EQ(out.debug_text, "IbCoInstaller called DI_FUNCTION =3\n");
    EXPECT_EQ(fabric_roots(), 0u);
}

// The extra X comes before the first NUL, so the first entry is one character too long to match
// and a real root is still created.
TEST_F(CoInstallerTest, ALongerIdStartingWithTheRootsIsAnotherDevice) {
    di.devices.push_back({u"System", std::u16string(FABRIC_ROOT_HARDWARE_ID) + u"X" + u'\0' + u'\0', u"", u"", u""});
    ASSERT_EQ(install(), 0u);
    EXPECT_EQ(fabric_roots(), 1u);
}

TEST_F(CoInstallerTest, OldSystemsTakeTheDriverFromThePackageFolder) {
    di.os_major = 5;
    di.driver_folders[PACKAGE] = {FABRIC_DESCRIPTION};
    ASSERT_EQ(install(), 0u);
    EXPECT_EQ(di.devices.back().driver_path, PACKAGE);
    // driver_folder() writes to the console whether its folder search succeeds or fails, so an
    // empty console shows that no search took place.
    EXPECT_EQ(out.console_text, "");
}

TEST_F(CoInstallerTest, NoBusDriverFolderReturnsFileNotFound) {
    di.directory_entries = {PACKAGE};
    EXPECT_EQ(install(), 2u);
    EXPECT_EQ(out.console_text, "Invalid File Handle. GetLastError reports 2\n");
    // The element had already been created when the folder search failed, but it was never
    // registered, so no root remains.
    EXPECT_EQ(fabric_roots(), 0u);
    EXPECT_EQ(di.open_lists(), 0u);
}

TEST_F(CoInstallerTest, ADriverListWithoutTheFabricDriverFailsWithNotFound) {
    // The second description only begins with the wanted one. Both are passed over, the
    // enumeration ends with 259, and the caller gets 1168 instead.
    di.driver_folders[BUS_FOLDER] = {u"Vantrel InfiniBand Bus", u"Vantrel InfiniBand Fabric 2"};
    EXPECT_EQ(install(), 1168u);
    const std::string& log = out.debug_text;
    EXPECT_NE(log.find("[HcaSetup]  pDrvInfo->Description Vantrel InfiniBand Fabric 2\n"
                       "[HcaSetup] SetupDiEnumDriverInfo failed Error 259\n"
                       "[HcaSetup]Could not find driver.\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(fabric_roots(), 0u);
    EXPECT_EQ(di.open_lists(), 0u);
}

TEST_F(CoInstallerTest, AnUnreadablePropertyIsSkippedAndTheSearchGoesOn) {
    // A hardware-ID list longer than the property buffer cannot be read; a
    // root registered after it is still found.
    di.devices.push_back({u"System", std::u16string(200, u'A') + u'\0' + u'\0', u"", u"", u""});
    di.devices.push_back({u"System", ROOT_ID, FABRIC_DESCRIPTION, BUS_FOLDER, FABRIC_DESCRIPTION});
    EXPECT_EQ(install(), 0u);
    EXPECT_NE(out.debug_text.find("[HcaSetup]SetupDiGetDeviceRegistryProperty failed.\n"
                                  "[HcaSetup]IB Fabric Root device already exists.\n"),
              std::string::npos)
        << out.debug_text;
}

// The first 39 characters of ROOT_ID are the 38-character id and its NUL, so the first entry is
// the true root id. With 200 more characters and two NULs the list has 241 characters, or 482
// bytes, too many for the 256-byte buffer.
TEST_F(CoInstallerTest, AnUnseenRootIsCaughtAsADuplicateAtRegistration) {
    // The root's hardware-ID list is too long to read, so the search misses it.
    di.devices.push_back({u"System", ROOT_ID.substr(0, 39) + std::u16string(200, u'B') + u'\0' + u'\0', u"", u"",
                          FABRIC_DESCRIPTION});
    EXPECT_EQ(install(), ERROR_DUPLICATE_FOUND_CODE);
    EXPECT_NE(out.debug_text.find("[HcaSetup]SetupDiRegisterDeviceInfo failed.\n"), std::string::npos);
    // The fixture's two devices and the one added above; the refused element is not among them.
    EXPECT_EQ(di.devices.size(), 3u);
    EXPECT_EQ(di.open_lists(), 0u);
}

// Makes one operation fail per round and checks the code and message that come out. Where the
// co-installer adds no debug message of its own, as for has_file_queue, the expected text is the
// last one printed before the failure.
TEST_F(CoInstallerTest, EachFailureIsReturnedWithItsMessage) {
    struct Case {
        const char* operation;
        uint32_t error;
        const char* debug;    // the message it leaves in the debugger output
        const char* console;  // and on the console
    };
    const Case cases[] = {
        {"get_system_class_devices", 5, "[HcaSetup] Failed to get system class dev info list Error 5\n", ""},
        {"has_file_queue", 87, "[HcaSetup]SetupDiEnumDeviceInfo failed.\n", ""},
        {"scan_file_queue", 6, "[HcaSetup]SetupDiEnumDeviceInfo failed.\n", ""},
        {"create_system_list", 8, "[HcaSetup]Failed to create dev info list.\n", ""},
        {"create_device_info", 0xE000020B, "[HcaSetup]SetupDiCreateDeviceInfo failed.\n", ""},
        {"set_hardware_id", 13, "[HcaSetup]SetupDiSetDeviceRegistryProperty failed.\n", ""},
        {"os_major_version", 1150, "[HcaSetup]GetVersionEx failed.\n", ""},
        {"find_first_file", 3, "[HcaSetup]Creating IB Fabric Root device.\n",
         "Invalid File Handle. GetLastError reports 3\n"},
        {"set_install_params", 87, "[HcaSetup]SetupDiSetDeviceInstallParams failed.\n", ""},
        {"build_driver_list", 0xE0000100, "[HcaSetup] SetupDiBuildDriverInfoList failed Error -536870656\n", ""},
        {"set_selected_device", 6, "[HcaSetup]SetupDiSetSelectedDevice failed.\n", ""},
        {"set_selected_driver", 87, "[HcaSetup]SetupDiSetSelectedDriver failed.\n", ""},
        {"register_device", 0xE0000206, "[HcaSetup]SetupDiRegisterDeviceInfo failed.\n", ""},
        {"install_device", 0xE000020E, "[HcaSetup]SetupDiInstallDevice failed.\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        SetUp();
        // SetUp() appends its two devices on each call, so the list is cut back to the first pair;
        // this also drops anything an earlier round left.
        di.devices.resize(2);
        di.failures = {{c.operation, c.error}};
        // The missing folder's error (2) is replaced by the co-installer's own 2.
        const uint32_t expected = std::string(c.operation) == "find_first_file" ? 2 : c.error;
        EXPECT_EQ(install(), expected);
        EXPECT_NE(out.debug_text.find(c.debug), std::string::npos) << out.debug_text;
        // An empty entry means the console is not checked: operations after the folder search run
        // when it has already printed the name it found.
        if (*c.console) {
            EXPECT_EQ(out.console_text, c.console);
        }
        // install_device fails after registration has gone through, so the check is for roots with
        // a driver, not for registered ones.
        EXPECT_EQ(installed_roots(), 0u);
        EXPECT_EQ(di.open_lists(), 0u);
    }
}

TEST_F(CoInstallerTest, AMissingFileQueueOrAFailedScanStopsBeforeCreating) {
    di.has_queue = false;
    EXPECT_EQ(install(), NO_FILE_QUEUE_ERROR);
    // Without this the second call would stop at the missing queue and never reach the scan
    // result.
    di.has_queue = true;
    di.scan_result = 1223;
    EXPECT_EQ(install(), 1223u);
    EXPECT_EQ(out.debug_text.find("Creating"), std::string::npos);
    EXPECT_EQ(fabric_roots(), 0u);
}

TEST(WideText, RoundTripsThroughUtf8) {
    // Holds characters of one, two, three and four UTF-8 bytes, the last being a surrogate pair in
    // UTF-16.
    const std::u16string text = u"C:\\Treiber\\\u00fcber\\\u6587\\\U0001F600";
    EXPECT_EQ(widen(narrow(text)), text);
    // Pins the actual bytes, since a round trip alone would also pass if both converters shared
    // the same mistake.
    EXPECT_EQ(narrow(u"\u00fc"), "\xc3\xbc");
}

}  // namespace
