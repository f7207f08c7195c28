/*
 * Exercises the command level from switch parsing to the files left on disk. The first test calls
 * the parser directly; the others go through run_fwgen, which runs fwgen_main and captures its
 * standard output and status. Where only the run's decisions matter, the Images factory supplies
 * fake images that record calls, the request and some parameter values in a shared Seen. Where
 * real output counts, ProgramImages is used instead, with a temporary directory for the files. The
 * example firmware and board files supply the definitions and values that the expected texts rely
 * on.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "fwgen/front/command_line.h"
#include "fwgen/front/fwgen_run.h"
#include "fwgen/front/program_images.h"
#include "fwgen/params/captured_stdout.h"
#include "fwgen/params/param_db.h"
#include "fwgen/params/run_settings.h"
#include "tests/support/sim_dir.h"

namespace {

// FWSUITE_SOURCE_DIR must be defined as a string by the build.
const std::string EXAMPLES = std::string(FWSUITE_SOURCE_DIR) + "/examples/";
const std::string FW = EXAMPLES + "vt23108_parallel.fw";
const std::string INI = EXAMPLES + "vt23108_parallel.ini";

// Stands in for the images: keeps what the run asked of it and the values
// that the watched parameters held when the image was built.
struct Seen {
    // In call order, beginning with the factory method that was chosen, "adapter" or "switch".
    std::vector<std::string> calls;
    // A copy, so it can be examined after the run's own request is gone.
    ImageRequest request;
    std::map<std::string, std::string> values;  // "name" or "name,geo in hex"
};

// Succeeds at every step and notes it. The Seen is held by reference and belongs to the factory,
// which must outlive the image.
class FakeImage : public RunImage {
public:
    explicit FakeImage(Seen& seen) : seen_(seen) {}
    // Leaves db_ null; the derived class below fills it in.
    bool init(ParamDb&) override { return note("init"); }
    bool fw_version(uint32_t& major, uint32_t& minor, uint32_t& subminor) override {
        note("fw_version");
        // Reads the definitions' values, as run asks for the version before it reads any
        // configuration.
        Param* p[3] = {db_->find("FW.Major Rev ID"), db_->find("FW.Minor Rev ID"), db_->find("FW.SubMinor rev ID")};
        // One missing parameter is enough to fail, since a version with a gap could not be
        // printed.
        if (!p[0] || !p[1] || !p[2]) return fail("Can't get version info\n");
        major = p[0]->get_u32(DEFAULT_GEO);
        minor = p[1]->get_u32(DEFAULT_GEO);
        subminor = p[2]->get_u32(DEFAULT_GEO);
        return true;
    }
    bool apply_parameters(ParamDb&, MultiFile&) override { return note("apply_parameters"); }
    bool build(ParamDb& db, MultiFile&) override {
        // Taken at build time, when files, assignments and expressions have all been applied. The
        // result of find is used unchecked, so a run that writes a fake image needs firmware that
        // defines all four names.
        for (const char* name : {"FW.max_links", "FW.link_speed", "FW.mtu", "IB.nodeguid_31_0"})
            seen_.values[name] = db.find(name)->value_text(DEFAULT_GEO);
        // The key spells the GEO id in hex without a prefix, so "10" stands for 0x10.
        seen_.values["IB.nodeguid_31_0,10"] = db.find("IB.nodeguid_31_0")->value_text(0x10);
        return note("build");
    }
    // Records the path, the format keyword or "-" for none, and the device in decimal. Nothing is
    // added to the OutputFiles, so a fake run leaves no image file.
    bool write(const std::string& path, const char* keyword, uint32_t device, OutputFiles&) override {
        note("write " + path + " " + (keyword ? keyword : "-") + " " + std::to_string(device));
        return true;
    }
    // Valid from init until the image is destroyed: run declares its store before the image, so
    // the store goes last.
    ParamDb* db_ = nullptr;

private:
    // Returns true so that an override can record its call and succeed in one statement.
    bool note(const std::string& call) {
        seen_.calls.push_back(call);
        return true;
    }
    Seen& seen_;
};

// The fake's version needs the store: the init call hands it over.
class FakeImageWithDb : public FakeImage {
public:
    using FakeImage::FakeImage;
    // Still passes through the base class, so "init" is recorded like the other calls.
    bool init(ParamDb& db) override {
        db_ = &db;
        return FakeImage::init(db);
    }
};

// Stands in for the program's factory. A test reads seen after the run, when the image itself no
// longer exists.
class Images : public ImageFactory {
public:
    Seen seen;
    std::unique_ptr<RunImage> switch_image(const ImageRequest& r, const RunSettings&, MessageSink&) override {
        return make("switch", r);
    }
    std::unique_ptr<RunImage> adapter_image(const ImageRequest& r, const RunSettings&, MessageSink&) override {
        return make("adapter", r);
    }

private:
    // Calls add up while the request is replaced, so a factory used for two runs would mix their
    // calls; the tests take a new one for each run.
    std::unique_ptr<RunImage> make(const char* kind, const ImageRequest& r) {
        seen.calls.push_back(kind);
        seen.request = r;
        return std::make_unique<FakeImageWithDb>(seen);
    }
};

struct Outcome {
    int status;
    std::string out;
};

// Takes the arguments by value because it puts the program name in front. The pointers in argv
// refer to the strings in args, so args must not change once they are collected.
Outcome run_fwgen(ImageFactory& images, std::vector<std::string> args) {
    args.insert(args.begin(), "fwgen");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Outcome r{};
    // The status is stored from inside the lambda, since captured_stdout returns the printed text.
    r.out = captured_stdout([&] { r.status = fwgen_main(int(argv.size()), argv.data(), images); });
    return r;
}

// "-f" could begin -fw, -format or -fwver and selects -fw; "-fwv" is long enough to reach -fwver.
// In the same way "-w" means -wrimage and "-no" means -nofs. A repeated device switch is accepted,
// unlike a repeated file switch: the last one holds, and VT26418 is stored as device 25418.
// Without a device switch the id is 47396.
TEST(FwgenCommandLine, AbbreviationsSelectTheFirstSwitchInTableOrder) {
    struct Case {
        std::vector<const char*> args;
        std::string fw, image, wrconf;
        bool fwver, nofs, warnings;
        uint32_t device;
    } cases[] = {
        {{"-f", "a.fw"}, "a.fw", "", "", false, false, true, 47396},
        {{"--fw=a.fw"}, "a.fw", "", "", false, false, true, 47396},
        {{"---", "a.fw"}, "a.fw", "", "", false, false, true, 47396},
        {{"-fwv"}, "", "", "", true, false, true, 47396},
        {{"-w", "o.img", "-wrc", "o.ini"}, "", "o.img", "o.ini", false, false, true, 47396},
        {{"-no", "-nowarn"}, "", "", "", false, true, false, 47396},
        {{"-d", "VT23108", "-dev_type=VT26418"}, "", "", "", false, false, true, 25418},
        {{"-dev_t", "VT25204"}, "", "", "", false, false, true, 25204},
    };
    for (const Case& c : cases) {
        // The parser expects the program name first, as main would receive it.
        std::vector<const char*> argv{"fwgen"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        FwgenOptions o;
        std::string said;
        // The remaining checks make sense only after a successful parse, so a failure ends the
        // test and shows what the parser said.
        ASSERT_EQ(parse_command_line(int(argv.size()), argv.data(), o, said), ParseEnd::RUN) << said;
        // An unset path reads as "", which is how the table writes a switch that was not given.
        EXPECT_EQ(o.fw_path.value_or(""), c.fw) << c.args[0];
        EXPECT_EQ(o.image_path.value_or(""), c.image) << c.args[0];
        EXPECT_EQ(o.wrconf_path.value_or(""), c.wrconf) << c.args[0];
        EXPECT_EQ(o.fwver_only, c.fwver) << c.args[0];
        // The option holds the positive sense, failsafe requested, while the table column says
        // whether -nofs was seen.
        EXPECT_EQ(!o.failsafe_requested, c.nofs) << c.args[0];
        EXPECT_EQ(o.warnings, c.warnings) << c.args[0];
        EXPECT_EQ(o.device_id, c.device) << c.args[0];
    }
}

TEST(FwgenRun, CommandLinesWithTheirOutputAndStatus) {
    TempDir dir;
    const std::string sw = dir.file("switch.fw");
    // The smallest switch firmware these cases need: the device stamp and one parameter
    // definition. It passes the source and definition steps, so the run reaches the point where a
    // ROM or user data file is refused for a switch.
    write_text(sw,
               "<!-- VT47396 Firmware image\n<section name=\"FWParameters\">\n<FWParameters><group name=\"Auto\">"
               "<param name=\"prepVerion\" type=\"dummy\" repr=\"ascii\" length=\"16\" def=\"1.0.0\"/>"
               "</group></FWParameters>\n</section>\n");
    // Taken from the program rather than typed out again; the next check ties its beginning to a
    // literal, so an empty or misplaced text would not pass unnoticed.
    const std::string usage = usage_text("fwgen");
    // The 60 characters are a newline, ten spaces, the 43 characters of the title line with its
    // newline, and six spaces of the line after.
    ASSERT_EQ(usage.substr(0, 60), "\n          Ferrox-III EEPROM management/burning tool.\n      ");
    // The usage text is printed both with no arguments and for help, but only help ends with 0.
    // "-h -bogus" passes because help ends the parsing before the bad switch is reached. The file
    // rom.bin need not exist: those cases are refused before the ROM is read.
    struct Case {
        std::vector<std::string> args;
        std::string out;
        int status;
    } cases[] = {
        {{}, usage, 1},
        {{"-help"}, usage, 0},
        {{"-h", "-bogus"}, usage, 0},
        {{"-v"}, "fwgen 1.2.0, 1.0.2, BUILD D\n", 0},
        {{"-vv"}, "fwgen 1.2.0, 1.0.2, BUILD D, SVN Revision: 3457 $\n", 0},
        {{"fw.fw"}, "Unexpected parameter \"fw.fw\" is specified.\n", 1},
        {{"-bogus"}, "Invalid switch \"-bogus\" is specified.\n", 1},
        {{"--nowarningsx"}, "Invalid switch \"--nowarningsx\" is specified.\n", 1},
        {{"-dev", "VT99999"}, "Unsupported device type: VT99999\n", 1},
        {{"-dev", "vt23108"}, "Unsupported device type: vt23108\n", 1},
        {{"-fw"}, "Missed parameter after \"-fw\" switch\n", 1},
        {{"-dev_type"}, "Missed parameter after \"-dev\" switch\n", 1},
        {{"-wrconf_no_def"}, "Missed parameter after \"-wrconf_no_def\" switch\n", 1},
        {{"-FW.max_links,0x10"}, "Missed parameter after \"FW.max_links,0x10\" switch\n", 1},
        {{"-fw", "a", "-fw=b"},
         "FW image file may be specified onyl once.\nNew FW image file: \"b\", Old FW image file: \"a\"\n", 1},
        {{"-wrimage", "a", "-w", "b"},
         "Image output file may be specified only once.\nNew image file: \"b\", Old image file: \"a\"\n", 1},
        {{"-format", "image", "-format", "binary"},
         "Output image format may be specified only once.\nNew image format: \"binary\", Old image format: "
         "\"image\"\n",
         1},
        {{"-exp_rom", "a", "-exp", "b"},
         "Expansion rom file may be specified only once.\nNew rom file: \"b\", Old rom file: \"a\"\n", 1},
        {{"-user_data", "a", "-u", "b"},
         "User data file may be specified only once.\nNew file: \"b\", Old file: \"a\"\n", 1},
        {{"-wrconf", "a", "-wrconf_no_def", "b"},
         "Output configuration file may be specified only once.\nNew conf.file name: \"b\", Old conf.file name: "
         "\"a\"\n",
         1},
        {{"-perl", "a", "-perl", "b"},
         "Perl replacement file may be specified only once.\nNew perl replacement file name: \"b\", Old perl "
         "replacement file name: \"a\"\n",
         1},
        // Refused before the firmware source is read: it does not exist.
        {{"-fw", "none.fw", "-conf", "x.ini", "-wrconf", "x.ini"},
         "It is impossible to read and to write parameters from/to same file (x.ini)\n", 1},
        {{"-conf", "x.ini"}, "Firmware image must be specified.\n", 1},
        {{"-fw", dir.file("none.fw")}, "\n-E- Can't open file \"" + dir.file("none.fw") + "\": No such file or directory\n",
         1},
        {{"-fw", FW, "-dev", "VT25208"},
         "\n-E- Bad FW file stamp. Expected \"25208 Firmware image\", found \"23108 Firmware image\"\n", 1},
        {{"-fw", EXAMPLES + "vt25408_newgen.fw", "-dev", "VT26418"},
         "\n-E- Bad FW file stamp. Expected \"25418 Firmware image\", found \"25408 Firmware image\"\n", 1},
        {{"-fw", FW, "-dev", "VT23108", "-FW.max_links=3"}, "", 0},
        {{"-fw", FW, "-dev", "VT23108", "-FW.max_links,1,2", "3"}, "\nParameter \"FW.max_links,1,2\" - invalid syntax.\n",
         1},
        {{"-fw", FW, "-dev", "VT23108", "-IB.nodeguid_31_0,x1", "3"},
         "\nParameter \"IB.nodeguid_31_0,x1\" - invalid GEO id (x1)\n", 1},
        {{"-fw", FW, "-dev", "VT23108", "-FW.nosuch", "3"}, "Parameter \"FW.nosuch\" not found.\n", 1},
        // Values that do not fit their field are refused, not saturated.
        {{"-fw", FW, "-dev", "VT23108", "-IB.nodeguid_31_0,99999999999999999999", "3"},
         "\nParameter \"IB.nodeguid_31_0,99999999999999999999\" - invalid GEO id (99999999999999999999)\n", 1},
        {{"-fw", EXAMPLES + "vt47396_switch.fw", "-SW.node_guid", "0x1234567890abcdef1234"},
         "Parameter \"SW.node_guid\":  Parameter SW.node_guid: Value \"0x1234567890abcdef1234\" does not fit a 64-bit "
         "unsigned parameter\n",
         1},
        {{"-fw", FW, "-dev", "VT23108", "-FW.max_links", "9"},
         "Parameter \"FW.max_links\":  Parameter FW.max_links: Value 0x9 not in range (0x1-0x8)\n", 1},
        {{"-fw", FW, "-dev", "VT23108", "-FW.max_links,0x10", "3"},
         "Parameter \"FW.max_links,0x10\":  Parameter FW.max_links doesn't accept non-default GEO ID (00000010)\n", 1},
        {{"-fw", FW, "-dev", "VT23108", "-exp_rom", "rom.bin"},
         "\n-E- An expansion rom file is given, but parameter \"ADAPTER.exp_rom_en\" is not set.\n", 1},
        {{"-fw", FW, "-dev", "VT23108", "-ADAPTER.exp_rom_en", "1"},
         "\n-E- Parameter \"ADAPTER.exp_rom_en\" is set, but an expansion rom file not is given.\n", 1},
        {{"-fw", sw, "-exp_rom", "rom.bin"}, "\n-E- Expansion rom file can be given to HCA's only.\n", 1},
        {{"-fw", sw, "-user_data", "u.bin"}, "\n-E- User data file can be given to HCA's only.\n", 1},
        // The version comes from the definitions, whatever the board and the command line say.
        {{"-fw", FW, "-dev", "VT23108", "-conf", INI, "-FW.Major Rev ID", "7", "-fwver"}, "1.2.0\n", 0},
    };
    // Uses EXPECT throughout, so one wrong message does not hide the results of the cases after
    // it.
    for (const Case& c : cases) {
        Images images;
        const Outcome r = run_fwgen(images, c.args);
        // Rebuilds the command line to name the failing case.
        std::string line;
        for (const std::string& a : c.args) line += " " + a;
        EXPECT_EQ(r.out, c.out) << line;
        EXPECT_EQ(r.status, c.status) << line;
    }
}

// One full run with most kinds of option, checked from the request through to the values seen at
// build time.
TEST(FwgenRun, RunOrderAndWhatTheImageIsGiven) {
    TempDir dir;
    Images images;
    // The assignments use both forms: the value as the next argument for FW.mtu, and after "=" for
    // the parameter with a GEO id.
    const Outcome r = run_fwgen(images, {"-fw", FW, "-dev", "VT23108", "-conf", INI, "-wrimage",
                                     dir.file("fw.bin"), "-format", "BINARY", "-no_info_sect", "-no_vsd_swap",
                                     "-FW.mtu", "7", "-IB.nodeguid_31_0,0x10=5", "-wrconf", dir.file("out.ini")});
    EXPECT_EQ(r.out, "");
    ASSERT_EQ(r.status, 0);
    // Compares the whole list, so an extra call, such as one for the firmware version, fails as
    // surely as a missing or misplaced one.
    EXPECT_EQ(images.seen.calls,
              (std::vector<std::string>{"adapter", "init", "apply_parameters", "build",
                                        "write " + dir.file("fw.bin") + " BINARY 23108"}));
    EXPECT_EQ(images.seen.request.conf_path.value_or(""), INI);
    EXPECT_FALSE(images.seen.request.with_info);
    EXPECT_FALSE(images.seen.request.vsd_swap);
    // The board's values, then the command line's over them, each at its GEO id.
    EXPECT_EQ(images.seen.values["FW.max_links"], "0x2");
    EXPECT_EQ(images.seen.values["FW.link_speed"], "QDR");
    EXPECT_EQ(images.seen.values["FW.mtu"], "7");
    // The assignment at GEO id 0x10 must leave the default value at 0x100, which the next line
    // confirms.
    EXPECT_EQ(images.seen.values["IB.nodeguid_31_0,10"], "0x5");
    EXPECT_EQ(images.seen.values["IB.nodeguid_31_0"], "0x100");
    // The fake image writes nothing, but the configuration file comes from the real store; its
    // presence shows that the outputs were committed.
    EXPECT_NE(read_file(dir.file("out.ini")).size(), 0u);

    // A value set twice warns, unless warnings are off.
    Images twice;
    // Compares the complete output, so the second command-line value must give the only warning
    // and replacing board values must add none.
    EXPECT_EQ(run_fwgen(twice, {"-fw", FW, "-dev", "VT23108", "-conf", INI, "-FW.mtu", "7", "-FW.mtu", "8"}).out,
              "-W- Parameter FW.mtu already assigned in command line. Old = 7; new = 8\n");
    Images quiet;
    EXPECT_EQ(run_fwgen(quiet, {"-fw", FW, "-dev", "VT23108", "-FW.mtu", "7", "-FW.mtu", "8", "-nowarn"}).out, "");

    // -no_conf_sect keeps the board out of the image; without -wrimage nothing is built.
    Images check;
    // The configuration file is still given and must be readable; only the copy meant for the
    // image is dropped from the request.
    ASSERT_EQ(run_fwgen(check, {"-fw", EXAMPLES + "vt25408_newgen.fw", "-dev=VT25408", "-conf", INI, "-no_conf_sect"}).status, 0);
    // The run ends with 0 after init, with no build or write recorded.
    EXPECT_EQ(check.seen.calls, (std::vector<std::string>{"adapter", "init"}));
    EXPECT_FALSE(check.seen.request.conf_path);
}

// A run that fails leaves no file that could pass for its output, and an
// earlier output of the same name stays as it was; a run that succeeds leaves
// its outputs and nothing else.
TEST(FwgenRun, OutputsAppearOnlyWhenTheRunSucceeds) {
    TempDir dir;
    // Known content, so that both a replaced and an untouched file can be told apart later.
    write_text(dir.file("old.img"), "an earlier image\n");
    // Sorted because a directory iterator gives no fixed order. It lists every entry, so a
    // temporary file left in this directory would show up too.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    // The adapter has no word-list form: that is found once the image file is open.
    for (const char* image : {"new.img", "old.img"}) {
        SCOPED_TRACE(image);
        // The real images are needed here, as the fake's write cannot fail.
        ProgramImages images;
        // The failure comes in the image's write, after the configuration has already been handed
        // to the same OutputFiles. Both outputs must therefore be given up together.
        const Outcome r = run_fwgen(images, {"-fw", FW, "-dev", "VT23108", "-conf", INI, "-format", "dwords",
                                             "-wrimage", dir.file(image), "-wrconf", dir.file("new.ini")});
        EXPECT_EQ(r.status, 1) << r.out;
        // Neither new.ini nor new.img may appear, whichever image name was asked for.
        EXPECT_EQ(listing(), (std::vector<std::string>{"old.img"}));
        const auto old = read_file(dir.file("old.img"));
        // Compares the content as well, since the listing alone would not reveal an overwritten
        // file.
        EXPECT_EQ(std::string(old.begin(), old.end()), "an earlier image\n");
    }

    ProgramImages images;
    // Fixes the mask so that the mode expected below does not depend on who runs the test.
    const mode_t mask = umask(022);
    const Outcome r = run_fwgen(images, {"-fw", FW, "-dev", "VT23108", "-conf", INI, "-wrimage", dir.file("old.img"),
                                         "-wrconf", dir.file("new.ini")});
    // Put back before the ASSERT, which would leave the test at once and keep the changed mask for
    // the tests after it.
    umask(mask);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(listing(), (std::vector<std::string>{"new.ini", "old.img"}));
    // A different size is enough to show that the earlier text was replaced.
    EXPECT_NE(read_file(dir.file("old.img")).size(), std::string("an earlier image\n").size());
    // The mode a newly created file gets, not the private one of a temporary file.
    struct stat st;
    // An ASSERT because st holds nothing usable if stat fails.
    ASSERT_EQ(stat(dir.file("new.ini").c_str(), &st), 0);
    // The mask 0777 drops the file type bits. A new file's usual 0666 less the umask 022 gives
    // 0644.
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// The switch image's traces are the environment's to switch on, each on its
// own, whatever the value; the image built is the same either way.
TEST(FwgenRun, SwitchImageTracesFollowTheEnvironment) {
    // The trace prints eight entries even though the amount is 4; the entries past the amount are
    // zero.
    const std::string eeproms =
        "EEPROMs amount=4\nEEPROM #1: 0x50008000\nEEPROM #2: 0x51008000\nEEPROM #3: 0x52008000\n"
        "EEPROM #4: 0x53008000\nEEPROM #5: 0x00000000\nEEPROM #6: 0x00000000\nEEPROM #7: 0x00000000\n"
        "EEPROM #8: 0x00000000\n";
    const std::string exes = "Exe: \"boot\"; start=0x20000010\nExe: \"main\"; start=0x20010000\n";
    // A null pointer means the variable is unset, while "" means set but empty. The cases with ""
    // and "0" still expect a trace, which shows that presence counts and not the value. With both
    // set, the EEPROM text comes first.
    struct Case {
        const char* eeprom_debug;  // value of FWGEN_EEPROM_DEBUG, nullptr: unset
        const char* exe_debug;
        std::string out;
    } cases[] = {
        {nullptr, nullptr, ""},
        {"", nullptr, eeproms},
        {nullptr, "0", exes},
        {"1", "", eeproms + exes},
    };
    TempDir dir;
    // Holds the image of the first case, where both traces are off, as the reference for the
    // others.
    std::vector<uint8_t> first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out);
        // Both variables are set or removed on every pass, so neither the previous case nor the
        // caller's environment can decide the result.
        const std::pair<const char*, const char*> env[] = {{"FWGEN_EEPROM_DEBUG", c.eeprom_debug},
                                                           {"FWGEN_EXE_DEBUG", c.exe_debug}};
        for (const auto& [name, value] : env) {
            // The final 1 lets setenv replace a value that is already there.
            if (value) setenv(name, value, 1);
            else unsetenv(name);
        }
        ProgramImages images;
        const Outcome r = run_fwgen(images, {"-fw", EXAMPLES + "vt47396_switch.fw", "-conf",
                                             EXAMPLES + "vt47396_switch.ini", "-wrimage", dir.file("sw.img")});
        // Cleared straight after the run, so that later tests do not print traces.
        unsetenv("FWGEN_EEPROM_DEBUG");
        unsetenv("FWGEN_EXE_DEBUG");
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, 0);
        // The first pass stores the image; each later pass rewrites sw.img and must produce the
        // same bytes.
        if (first.empty()) first = read_file(dir.file("sw.img"));
        else EXPECT_EQ(read_file(dir.file("sw.img")), first);
    }
}

}  // namespace
