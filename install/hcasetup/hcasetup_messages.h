// Everything the co-installer says, in one place. Typed texts, not macros: they keep to their namespace, and the
// compiler still checks printf arguments against them.
#pragma once

namespace hcasetup_msg {

// The tests compare this text character for character, so a change here has to be made there as
// well.
inline constexpr char CALLED[] = "IbCoInstaller called DI_FUNCTION =%d\n";
inline constexpr char CHECKING[] = "[HcaSetup]Checking for existance of IB Fabric Root device.\n";
// Codes are cast to int for %d, so those from 0x80000000 up print as negative numbers.
inline constexpr char CLASS_LIST_FAILED[] = "[HcaSetup] Failed to get system class dev info list Error %d\n";
inline constexpr char PROPERTY_FAILED[] = "[HcaSetup]SetupDiGetDeviceRegistryProperty failed.\n";
inline constexpr char ROOT_EXISTS[] = "[HcaSetup]IB Fabric Root device already exists.\n";
// Also printed when a search simply reaches the end of the list without finding a root.
inline constexpr char ENUM_DEVICE_ENDED[] = "[HcaSetup]SetupDiEnumDeviceInfo failed.\n";
// Has no line end, so the calls for several files run together with the path message that follows.
inline constexpr char FILE_CALLBACK[] = "IbFileCallback";
inline constexpr char PATH[] = "[HcaSetup] path %s\n";
inline constexpr char CREATING[] = "[HcaSetup]Creating IB Fabric Root device.\n";
// Goes out without format_text(), so a conversion specifier added here would be printed as it
// stands.
inline constexpr char CREATE_LIST_FAILED[] = "[HcaSetup]Failed to create dev info list.\n";
inline constexpr char CREATE_INFO_FAILED[] = "[HcaSetup]SetupDiCreateDeviceInfo failed.\n";
inline constexpr char SET_PROPERTY_FAILED[] = "[HcaSetup]SetupDiSetDeviceRegistryProperty failed.\n";
inline constexpr char VERSION_FAILED[] = "[HcaSetup]GetVersionEx failed.\n";
// Goes to the console, as does the next text; the others go to the debugger output.
inline constexpr char INVALID_FILE_HANDLE[] = "Invalid File Handle. GetLastError reports %d\n";
inline constexpr char FIRST_FILE[] = "The first file found is %s\n";
inline constexpr char SET_PARAMS_FAILED[] = "[HcaSetup]SetupDiSetDeviceInstallParams failed.\n";
inline constexpr char SELECT_DRIVER[] = "SelectDriver";
inline constexpr char BUILD_DRIVERS_FAILED[] = "[HcaSetup] SetupDiBuildDriverInfoList failed Error %d\n";
// Takes the UTF-8 form from narrow(), because %s cannot print a UTF-16 string.
inline constexpr char DRIVER_DESCRIPTION[] = "[HcaSetup]  pDrvInfo->Description %s\n";
inline constexpr char FOUND_DRIVER[] = "[HcaSetup]Found our driver!\n";
// Ends each driver search without a match; past the last driver the code is 259.
inline constexpr char ENUM_DRIVER_ENDED[] = "[HcaSetup] SetupDiEnumDriverInfo failed Error %d\n";
inline constexpr char NO_DRIVER[] = "[HcaSetup]Could not find driver.\n";
inline constexpr char SELECT_DEVICE_FAILED[] = "[HcaSetup]SetupDiSetSelectedDevice failed.\n";
inline constexpr char SELECT_DRIVER_FAILED[] = "[HcaSetup]SetupDiSetSelectedDriver failed.\n";
inline constexpr char REGISTER_FAILED[] = "[HcaSetup]SetupDiRegisterDeviceInfo failed.\n";
inline constexpr char INSTALL_FAILED[] = "[HcaSetup]SetupDiInstallDevice failed.\n";

}  // namespace hcasetup_msg
