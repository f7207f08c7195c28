// The built fwburn as a user runs it: switches, commands, input checks and
// exit statuses; with simulated devices, the semaphore and the clean-up.
#include <gtest/gtest.h>

#include "tests/support/sim_dir.h"

namespace {

class FwburnRun : public SimDirTest {
public:
    RunResult fwburn(const std::vector<std::string>& args, RunOptions options = {}) {
        return run("fwburn", args, std::move(options));
    }
};

struct Case {
    std::vector<std::string> args;
    std::string out;
};

void expect_failures(FwburnRun& t, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const RunResult r = t.fwburn(c.args);
        std::string joined;
        for (const std::string& a : c.args) joined += a + " ";
        EXPECT_EQ(r.out, c.out) << joined;
        EXPECT_EQ(r.status, 1) << joined;
    }
}

TEST_F(FwburnRun, HelpAndVersion) {
    const RunResult usage = fwburn({});
    EXPECT_EQ(usage.status, 1);
    EXPECT_NE(usage.out.find("Nimbra flash memory operations."), std::string::npos);
    EXPECT_NE(usage.out.find("./fwburn [switches...] <command> [parameters...]"), std::string::npos);
    EXPECT_EQ(usage.out.find("Command:"), std::string::npos);

    for (const char* help : {"-h", "-he", "-help", "--h", "--help"}) {
        const RunResult r = fwburn({help});
        EXPECT_EQ(r.out, usage.out) << help;
        EXPECT_EQ(r.status, 1) << help;
    }
    for (const char* extended : {"-hh", "-hhx", "--hh"}) {
        const RunResult r = fwburn({extended});
        EXPECT_EQ(r.out.substr(0, usage.out.size()), usage.out) << extended;
        EXPECT_NE(r.out.find("./fwburn -d /dev/vdt/vt23108_pci_cr0 -i image1.bin burn\n"), std::string::npos);
        EXPECT_EQ(r.status, 1) << extended;
    }

    const std::string program = bin_path("fwburn");
    const RunResult v = fwburn({"-v", "-help"});
    EXPECT_EQ(v.out, program + ": 1.0.2 .\n");
    EXPECT_EQ(v.status, 0);
    const RunResult vv = fwburn({"-vv"});
    EXPECT_EQ(vv.out, program + ": 1.0.2 . SVN Revision$\n");
    EXPECT_EQ(vv.status, 0);
}

TEST_F(FwburnRun, SwitchErrors) {
    const std::string four = "Exactly four GUIDs must be specified.\n";
    expect_failures(*this, {
        {{"-devices", "x"}, "*** ERROR *** Invalid switch \"-devices\" is specified.\n"},
        {{"-du"}, "*** ERROR *** Invalid switch \"-du\" is specified.\n"},
        {{"-"}, "*** ERROR *** Invalid switch \"-\" is specified.\n"},
        {{"-vsdx", "x"}, "*** ERROR *** Invalid switch \"-vsdx\" is specified.\n"},
        {{"-d"}, "Missed parameter after \"-device\" switch\n"},
        {{"-devi"}, "Missed parameter after \"-device\" switch\n"},
        {{"-s", "-i"}, "Missed parameter after \"-image\" switch\n"},
        {{"-vsd"}, "Missed parameter after \"-vsd\" switch\n"},
        {{"-vsd1"}, "Missed parameter after \"-vsd1\" switch\n"},
        {{"-psid"}, "Missed parameter after \"-psid\" switch\n"},
        {{"-vsd2"}, "Missed parameter after \"-vsd2\" switch\n"},
        {{"-bsn"}, "Missed parameter after \"-bsn\" switch\n"},
        {{"-guid"}, "Missed parameter after \"-guid\" switch\n"},
        {{"-guids"}, "Missed parameter after \"-guids\" switch\n"},
        {{"-guids", "1"}, four},
        {{"-guids", "1", "2", "3"}, four},
        // The command word is taken as the fourth GUID.
        {{"-guids", "1", "2", "3", "bb"}, four},
        {{"-guids", "1", "2", "3", "burn"}, "Invalid GUID syntax (burn)  \n"},
        {{"-guid", "0x12g4", "q"}, "Invalid GUID syntax (0x12g4)  \n"},
        {{"-guid", "0x10000000000000000", "q"},
         "Invalid GUID syntax (0x10000000000000000) Numerical result out of range \n"},
        {{"-d", "x", "-bytewrite", "q"},
         "\"-bytewrite\" should be specifies before \"-device\" switch in the command line.\n"},
        {{"-bsn", "VT12345-A320107-001", "q"},
         "Valid BSN format is: VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\nDay (dd) should not exceed 31.\n"},
        {{"-bsn", "VT12345-A0101-001", "q"}, "Invalid BSN. Should be VTxxxxx[-]R[xx]ddmmyy-nnn[-cc]\n"},
    });
}

TEST_F(FwburnRun, CommandWordAndInputChecks) {
    const std::string no_command = "*** ERROR *** No command given. See help for details.\n";
    expect_failures(*this, {
        {{"-s"}, no_command},
        {{"-ux", "-nofsx", "-y"}, no_command},
        {{"-clear_semaphore", "-d", "x", "query"},
         "*** ERROR *** No command is allowed when -clear_semaphore flag is given.\n"},
        {{"-clear_semaphore"}, "*** ERROR *** Command \"clear_semaphore\" requires a device to be specified.\n"},
        {{"-d", "x", "r"}, "*** ERROR *** Invalid command \"r\".\n"},
        {{"-d", "x", ""}, "*** ERROR *** Invalid command \"\".\n"},
        {{"-d", "x", "-i", "y", "verify"},
         "*** ERROR *** Command \"verify\" requires either an image file or a device to be specified, but both an "
         "image file and a device are given.\n"},
        {{"-d", "x", "bu"},
         "*** ERROR *** Command \"burn\" requires both an image file and a device to be specified, but a device is "
         "given.\n"},
        {{"-i", "y", "bb"},
         "*** ERROR *** Command \"bb\" requires both an image file and a device to be specified, but an image file "
         "is given.\n"},
        {{"q"}, "*** ERROR *** Command \"query\" requires either an image file or a device to be specified.\n"},
        {{"-i", "y", "e", "0"},
         "*** ERROR *** Command \"erase\" requires a device to be specified, but an image file is given.\n"},
        {{"-d", "x", "rw", "0", "4"}, "*** ERROR *** Command \"rw\" requires 1 arguments, but 2 arguments were given\n"},
        {{"-i", "y", "rb", "0", "4", "f", "g"},
         "*** ERROR *** Command \"rb\" requires 3 arguments, but 4 arguments were given\n"},
        {{"-d", "x", "v", "-d"}, "*** ERROR *** Command \"verify\" requires 0 arguments, but 1 arguments were given\n"},
        {{"-d", "x", "clear_semaphore", "now"},
         "*** ERROR *** Command \"clear_semaphore\" requires 0 arguments, but 1 arguments were given\n"},
    });
    // wbne takes any number of words: the run goes on to the device.
    const RunResult r = fwburn({"-d", "nosuchdevice", "wbne", "0", "16", "1", "2", "3", "4"});
    EXPECT_EQ(r.out.find("requires"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("*** ERROR *** Can't open nosuchdevice: "), std::string::npos) << r.out;
    EXPECT_EQ(r.status, 1);
}

}  // namespace
