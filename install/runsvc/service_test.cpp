/*
 * Drives the service through its public entry points, with in-memory processes, manager and host,
 * a real INI and log file in a temporary directory, and a virtual clock for the waits. A typical
 * test writes the INI, calls main, sends controls through the host, then compares the recorded
 * starts, events, status reports and log messages. The service holds references to the fixture's
 * members, so a test resets one by assigning over it and builds a new service when it needs an
 * empty slot table. Expected process numbers follow from the start order, and expected times are
 * exact sums of the configured pauses. The INI lookup and log directory functions are tested
 * directly, without the fixture.
 */
#include "install/runsvc/service.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "common/sleep.h"
#include "install/runsvc/ini_profile.h"
#include "install/runsvc/memory_platform.h"
#include "install/runsvc/posix_platform.h"
#include "tests/support/sim_dir.h"

namespace {

// Programs sit in slots 0, 6 and 126, the last of the 127 slots, so the gaps and the end of the
// table are covered. Only slot 6 may restart. Event numbers, pause sums and start counts in many
// tests are computed from this text, so changing an entry changes them too.
const std::string THREE_PROGRAMS =
    "[Settings]\n"
    "ServiceName = fabric\n"
    "[Process0]\n"
    "CommandLine=C:\\bin\\sm.exe -p 1\n"
    "UserInterface=Yes\n"
    "WorkingDir=C:\\work\n"
    "PauseStart=250\n"
    "[Process5]\n"
    "CommandLine=a.ex\n"
    "[Process6]\n"
    "CommandLine=\"C:\\bin\\agent.exe\" -q\n"
    "UserInterface=0\n"
    "Restart=1\n"
    "[Process126]\n"
    "CommandLine=C:\\bin\\last.exe\n"
    "UserInterface=1\n"
    "PauseEnd=0\n";

class RunsvcTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_clock(&clock);
        // The INI and log names are derived from this path by replacing its extension, which is
        // why the helpers below use runsvc2.ini and runsvc2.log.
        processes.module = dir.file("runsvc2.exe");
        svc = make();
    }
    // The clock is a member of the fixture, so it must be uninstalled before the fixture is
    // destroyed, or the installed pointer would dangle.
    void TearDown() override { set_clock(nullptr); }

    // The platform struct is made of references, so each new service works on the same fixture
    // members and sees whatever a test has set in them. What is new is the service's own state:
    // slots, names and status.
    std::unique_ptr<Runsvc> make(bool auto_start = false) {
        return std::make_unique<Runsvc>(RunsvcBuild{"runsvc2", auto_start},
                                        RunsvcPlatform{processes, manager, host, profile, out});
    }
    void ini(const std::string& text) { write_text(dir.file("runsvc2.ini"), text); }
    // Starts the service as the dispatcher would, with the INI given.
    void start_service(const std::string& text = THREE_PROGRAMS) {
        ini(text);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with a
        // service that did not start.
        ASSERT_EQ(svc->main({}), 0);
    }
    // The messages of the log, without their time stamp lines.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        const auto bytes = read_file(dir.file("runsvc2.log"));
        std::string text(bytes.begin(), bytes.end());
        size_t at = 0;
        // A message is recognised by the newline that ends its stamp line plus four spaces, hence
        // the step of 5. The newline that ends a message is followed by the next stamp's digits,
        // so it does not match.
        while ((at = text.find("\n    ", at)) != std::string::npos) {
            at += 5;
            out.push_back(text.substr(at, text.find('\n', at) - at));
        }
        return out;
    }
    std::string last_message() const {
        const auto all = messages();
        return all.empty() ? std::string() : all.back();
    }
    std::vector<std::string> commands() const {
        std::vector<std::string> out;
        for (const auto& s : processes.started) out.push_back(s.command_line);
        return out;
    }
    // Searches from the newest start backwards, so a command started twice yields its latest
    // process; 0 means it was never started.
    uintptr_t process_of(const std::string& command) const {
        for (auto it = processes.started.rbegin(); it != processes.started.rend(); ++it)
            if (it->command_line == command) return it->process;
        return 0;
    }

    TempDir dir;
    VirtualClock clock;
    MemoryProcesses processes;
    MemoryServiceManager manager;
    MemoryServiceHost host;
    IniProfile profile;
    MemoryDebugOutput out;
    // Declared last so that it is destroyed first, while the members it refers to still exist.
    std::unique_ptr<Runsvc> svc;
};

TEST_F(RunsvcTest, StartingTheServiceStartsEachConfiguredProgram) {
    start_service();
    EXPECT_EQ(host.dispatched, "fabric");
    EXPECT_EQ(host.registered, "fabric");
    // The single report comes after start-up. ASSERT is used because the next lines index the
    // vector.
    ASSERT_EQ(host.reported.size(), 1u);
    EXPECT_EQ(host.reported[0].current_state, STATE_RUNNING);
    EXPECT_EQ(host.reported[0].service_type, 0x30u);
    EXPECT_EQ(host.reported[0].controls_accepted, 7u);
    EXPECT_EQ(processes.threads.size(), 1u);

    // Slot 5's four characters are not a command line; the slots after it still start.
    ASSERT_EQ(commands(), (std::vector<std::string>{"C:\\bin\\sm.exe -p 1", "\"C:\\bin\\agent.exe\" -q", "C:\\bin\\last.exe"}));
    const auto& s = processes.started;
    // UserInterface=Yes in slot 0 and 1 in slot 126 both give show state 5, and slot 0 gets the
    // default desktop. UserInterface=0 in slot 6 gives show state 0 and the calling thread's
    // desktop by name.
    EXPECT_EQ(s[0].show_state, 5);
    EXPECT_EQ(s[0].desktop, "");
    EXPECT_EQ(s[0].working_dir, "C:\\work");
    EXPECT_EQ(s[1].show_state, 0);
    EXPECT_EQ(s[1].desktop, processes.desktop);
    EXPECT_EQ(s[1].working_dir, "");
    EXPECT_EQ(s[2].show_state, 5);
    EXPECT_EQ(svc->slot(5).process, 0u);
    EXPECT_EQ(svc->slot(6).process, s[1].process);
    // PauseStart after each start: 250 for slot 0, the default 100 for the others.
    EXPECT_EQ(clock.now_us(), 450'000u);

    const auto log = messages();
    ASSERT_GE(log.size(), 4u);
    // The names of the files and of the service are logged ahead of anything else, in this order.
    // Another test skips exactly these four entries to reach the messages of the start itself.
    EXPECT_EQ(log[0], "Module file name: " + dir.file("runsvc2.exe"));
    EXPECT_EQ(log[1], "INI file name: " + dir.file("runsvc2.ini"));
    EXPECT_EQ(log[2], "Log file name: " + dir.file("runsvc2.log"));
    EXPECT_EQ(log[3], "Service name: fabric");
}

TEST_F(RunsvcTest, LogEntriesAreATimeStampLineAndAnIndentedMessage) {
    start_service();
    const auto bytes = read_file(dir.file("runsvc2.log"));
    const std::string text(bytes.begin(), bytes.end());
    const std::regex entry(R"((\d\d/\d\d/\d{4}, \d\d:\d\d:\d\d\n    [^\n]*\n)+)");
    // regex_match must consume the whole file, so a stray line, a missing stamp or a message
    // broken over two lines fails the test.
    EXPECT_TRUE(std::regex_match(text, entry)) << text;
}

TEST_F(RunsvcTest, ControlCodes) {
    struct Case {
        uint32_t code;
        uint32_t state;          // the state reported afterwards
        const char* events;      // what happened to the programs
        size_t starts;           // programs started by the control
        const char* log;         // last log message
    };
    // Processes: slot 0 -> 0x100, slot 6 -> 0x110, slot 126 -> 0x120.
    const Case cases[] = {
        {CONTROL_STOP, STATE_STOPPED,
         "quit 288,terminate 288 0,close 288,quit 272,terminate 272 0,close 272,quit 256,terminate 256 0,close 256,", 0,
         nullptr},
        {CONTROL_SHUTDOWN, STATE_STOPPED,
         "quit 288,terminate 288 0,close 288,quit 272,terminate 272 0,close 272,quit 256,terminate 256 0,close 256,", 0,
         nullptr},
        {CONTROL_PAUSE, STATE_PAUSED, "", 0, nullptr},
        {CONTROL_INTERROGATE, STATE_RUNNING, "", 0, nullptr},
        {BOUNCE_BASE + 6, STATE_RUNNING, "quit 272,terminate 272 0,close 272,", 1, nullptr},
        {BOUNCE_BASE + 3, STATE_RUNNING, "", 0, nullptr},
        {BOUNCE_ALL, STATE_RUNNING,
         "quit 288,terminate 288 0,close 288,quit 272,terminate 272 0,close 272,quit 256,terminate 256 0,close 256,", 3,
         nullptr},
        {99, STATE_RUNNING, "", 0, "Unrecognized opcode 99"},
        {256, STATE_RUNNING, "", 0, "Unrecognized opcode 256"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Process numbers begin at 0x100 again in a fresh MemoryProcesses, which the expected
        // event strings need. Assigning in place keeps the service's reference valid.
        processes = MemoryProcesses{};
        processes.module = dir.file("runsvc2.exe");
        host = MemoryServiceHost{};
        svc = make();
        start_service();
        host.send(c.code);
        std::string events;
        for (const auto& e : processes.events) events += e + ",";
        EXPECT_EQ(events, c.events);
        // Three starts come from start-up, the rest from the control: 4 in all after bouncing slot
        // 6, 6 after bouncing all.
        EXPECT_EQ(processes.started.size(), 3 + c.starts);
        // One report from start-up and one from the control. An unrecognized code is answered with
        // a report too, with the state unchanged.
        ASSERT_EQ(host.reported.size(), 2u);
        EXPECT_EQ(host.reported[1].current_state, c.state);
        if (c.log) {
            EXPECT_EQ(last_message(), c.log);
        }
    }
    // Bouncing all starts them in slot order again.
    EXPECT_EQ(commands().size(), 3u);
}

TEST_F(RunsvcTest, BouncingAllRestartsInSlotOrderAndContinueResumes) {
    start_service();
    host.send(BOUNCE_ALL);
    const auto all = commands();
    ASSERT_EQ(all.size(), 6u);
    // The second three starts must repeat the first three, although the stops before them ran in
    // the opposite order.
    EXPECT_EQ(std::vector<std::string>(all.begin() + 3, all.end()), std::vector<std::string>(all.begin(), all.begin() + 3));
    host.send(CONTROL_PAUSE);
    host.send(CONTROL_CONTINUE);
    EXPECT_EQ(host.reported.back().current_state, STATE_RUNNING);
    // Pause and continue change only the reported state; the count stays at 6 because no program
    // is started again.
    EXPECT_EQ(processes.started.size(), 6u);
}

TEST_F(RunsvcTest, StoppingAsksToQuitThenWaitsPauseEndBeforeTerminating) {
    // Slot 126 waits 50 ms (its PauseEnd of 0 is below 1), the others the default 100.
    start_service();
    // Read after start-up so that its 450 ms of pauses stay out of the sum. Stopping then takes 50
    // + 100 + 100 = 250 ms, or 250,000 microseconds.
    const uint64_t before = clock.now_us();
    host.send(CONTROL_STOP);
    EXPECT_EQ(clock.now_us() - before, 250'000u);
    EXPECT_EQ(processes.events[0], "quit 288");
    EXPECT_EQ(processes.events[1], "terminate 288 0");
    // A stopped program's slot goes back to process 0, which marks it free.
    for (int n : {0, 6, 126}) EXPECT_EQ(svc->slot(n).process, 0u);
}

TEST_F(RunsvcTest, MonitorInterval) {
    struct Case {
        const char* settings;
        int seconds;
    };
    // With neither key set the interval is 600 seconds. Minutes above 0 win: 2 gives 120 and the 5
    // seconds are ignored. At 0 minutes the seconds decide, and 0 for both turns the monitor off.
    const Case cases[] = {
        {"", 600},
        {"CheckProcess=2\nCheckProcessSeconds=5\n", 120},
        {"CheckProcess=0\nCheckProcessSeconds=30\n", 30},
        {"CheckProcess=0\nCheckProcessSeconds=0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        start_service(std::string("[Settings]\n") + c.settings);
        EXPECT_EQ(svc->monitor_interval_seconds(), c.seconds);
    }
    // Disabled: the monitor thread ends at once, without sleeping.
    const uint64_t before = clock.now_us();
    // This depends on the last case above, whose INI with both values at 0 is still in place. A
    // case added after it would leave the monitor enabled here.
    svc->monitor();
    EXPECT_EQ(clock.now_us(), before);
}

TEST_F(RunsvcTest, NumbersBeyondTheirBoundAreLoggedAndBounded) {
    struct Case {
        const char* ini;
        int64_t interval;        // the monitor's, in seconds
        uint64_t start_ms;       // waited after starting the one program
        uint64_t stop_ms;        // waited while stopping it
        const char* log;         // the first message about a number, if any
    };
    // 35791395 minutes is 2,147,483,700 seconds, just past the 32-bit signed maximum, and is cut
    // to 10080 minutes, or 604,800 seconds. Twenty nines exceed even 64 bits. Values equal to
    // their bound pass without a message. Negative pauses are not logged: PauseStart=-5 waits 0
    // ms, while PauseEnd=-1 waits 50. Hexadecimal is read as a number and bounded like the rest.
    const Case cases[] = {
        {"[Settings]\nCheckProcess=35791395\n[Process0]\nCommandLine=C:\\a.exe\n", 604'800, 100, 100,
         "[Settings] CheckProcess=35791395 is above 10080; 10080 is used"},
        {"[Settings]\nCheckProcessSeconds=99999999999999999999\n[Process0]\nCommandLine=C:\\a.exe\n", 604'800, 100,
         100, "[Settings] CheckProcessSeconds=99999999999999999999 is above 604800; 604800 is used"},
        {"[Settings]\nCheckProcess=10080\n[Process0]\nCommandLine=C:\\a.exe\nPauseStart=60000\nPauseEnd=60000\n",
         604'800, 60'000, 60'000, nullptr},
        {"[Process0]\nCommandLine=C:\\a.exe\nPauseStart=2147483647\nPauseEnd=-1\n", 600, 60'000, 50,
         "[Process0] PauseStart=2147483647 is above 60000; 60000 is used"},
        {"[Process0]\nCommandLine=C:\\a.exe\nPauseStart=-5\nPauseEnd=0x7fffffffffffffff\n", 600, 0, 60'000,
         "[Process0] PauseEnd=0x7fffffffffffffff is above 60000; 60000 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // The log is opened for appending, so messages of the previous case would otherwise be
        // found by the search below.
        std::remove(dir.file("runsvc2.log").c_str());
        svc = make();
        const uint64_t before = clock.now_us();
        start_service(c.ini);
        EXPECT_EQ(clock.now_us() - before, c.start_ms * 1000);
        EXPECT_EQ(svc->monitor_interval_seconds(), c.interval);
        const uint64_t stopping = clock.now_us();
        host.send(CONTROL_STOP);
        EXPECT_EQ(clock.now_us() - stopping, c.stop_ms * 1000);
        std::string first;
        // Only the first such message counts, so repeats of it do not matter; the text stays empty
        // when nothing was out of bounds.
        for (const auto& m : messages())
            if (first.empty() && m.find(" is above ") != std::string::npos) first = m;
        EXPECT_EQ(first, c.log ? c.log : "");
    }
}

TEST_F(RunsvcTest, TheMonitorRestartsOnlyProgramsThatMayRestart) {
    start_service();
    const uintptr_t sm = process_of("C:\\bin\\sm.exe -p 1");          // Restart not set
    const uintptr_t agent = process_of("\"C:\\bin\\agent.exe\" -q");     // Restart=1
    // The exit codes 3 and 0 make no difference; what decides is the Restart key of the slot.
    processes.end(sm, 3);
    processes.end(agent, 0);
    svc->check_processes();
    // The ended program keeps its slot, still holding the old process number, since nothing may
    // replace it.
    EXPECT_EQ(svc->slot(0).process, sm);
    EXPECT_NE(svc->slot(6).process, agent);
    EXPECT_TRUE(processes.running(svc->slot(6).process));
    EXPECT_EQ(commands().size(), 4u);
    EXPECT_EQ(last_message(), "Restarted process 6");

    // Still running: nothing to do.
    svc->check_processes();
    EXPECT_EQ(commands().size(), 4u);

    // When the exit code cannot be read, the failure is logged with its error code.
    processes.exit_code_error = 6;
    svc->check_processes();
    EXPECT_EQ(last_message(), "GetExitCodeProcess failed, error code = 6");
}

TEST_F(RunsvcTest, AProgramThatFailsToRestartIsTriedAgainNextRound) {
    start_service();
    const uintptr_t agent = svc->slot(6).process;
    processes.end(agent, 1);
    processes.failing_commands["\"C:\\bin\\agent.exe\" -q"] = 2;
    svc->check_processes();
    EXPECT_EQ(last_message(), "Failed to start program '\"C:\\bin\\agent.exe\" -q', error code = 2");
    // The slot must keep the ended process after a failed start. Set to 0 it would count as free,
    // and the next round would have nothing there to find ended and try again.
    EXPECT_EQ(svc->slot(6).process, agent);
    processes.failing_commands.clear();
    svc->check_processes();
    EXPECT_EQ(last_message(), "Restarted process 6");
}

TEST_F(RunsvcTest, Switches) {
    struct Case {
        std::vector<std::string> args;
        bool auto_start;
        std::map<std::string, uint32_t> failures;
        int status;
        const char* call;  // what reached the manager, if anything
        std::vector<std::string> log;  // the last messages
    };
    // A bounce sends 128 plus the program number: 5 becomes 133 and 0x10, read as 16, becomes 144.
    // 127 becomes 255, the code that bounces all. 128 and -1 are refused before the manager is
    // called. Without a number, -b sends the stop code 1 to the service itself and then starts it.
    // Switch letters work in either case. The call strings cover only controls and starts, so
    // installing and removing expect none.
    const Case cases[] = {
        {{"-i"}, true, {}, 0, nullptr, {"Service runsvc2 installed"}},
        {{"-I"}, false, {}, 0, nullptr, {"Service runsvc2 installed"}},
        {{"-i"}, false, {{"create_service", 1073}}, 1, nullptr, {"Failed to create service runsvc2, error code = 1073"}},
        {{"-i"}, false, {{"open_for_create", 5}}, 1, nullptr, {"OpenSCManager failed, error code = 5"}},
        {{"-u"}, false, {}, 0, nullptr, {"Service runsvc2 removed"}},
        {{"-u"}, false, {{"delete_service", 1072}}, 1, nullptr, {"Failed to delete service runsvc2"}},
        {{"-u"}, false, {{"open_service", 1060}}, 1, nullptr, {"OpenService failed, error code = 1060"}},
        {{"-b", "5"}, false, {}, 0, "control runsvc2 133", {"Bounced process 5"}},
        {{"-B", "127"}, false, {}, 0, "control runsvc2 255", {"Bounced process 127"}},
        {{"-b", "0x10"}, false, {}, 0, "control runsvc2 144", {"Bounced process 16"}},
        {{"-b", "128"}, false, {}, 1, nullptr, {"Invalid argument to BounceProcess: 128"}},
        {{"-b", "-1"}, false, {}, 1, nullptr, {"Invalid argument to BounceProcess: -1"}},
        {{"-b", "5"}, false, {{"control_service", 1062}}, 1, "control runsvc2 133",
         {"ControlService failed, error code = 1062", "Failed to bounce process 5"}},
        {{"-b"}, false, {}, 0, "control runsvc2 1,start runsvc2", {"Service name: runsvc2"}},
        {{"-b"}, false, {{"start_service", 1056}}, 1, "control runsvc2 1,start runsvc2",
         {"StartService failed, error code = 1056"}},
        {{"-k", "other"}, false, {}, 0, "control other 1", {"Killed service other"}},
        {{"-K", "other"}, false, {{"control_service", 1061}}, 1, "control other 1",
         {"ControlService failed, error code = 1061", "Failed to kill service other"}},
        {{"-r", "other", "a", "b"}, false, {}, 0, "start other a b", {"Ran service other"}},
        {{"-r", "other"}, false, {{"start_service", 1058}}, 1, "start other",
         {"StartService failed, error code = 1058", "Failed to run service other"}},
        {{"-k", "absent"}, false, {}, 1, nullptr, {"OpenService failed, error code = 1060"}},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const auto& a : c.args) name += a + " ";
        SCOPED_TRACE(name);
        std::remove(dir.file("runsvc2.log").c_str());
        ini("");
        manager = MemoryServiceManager{};
        manager.services["runsvc2"] = {};
        manager.services["other"] = {};
        // The install cases begin without the service; the others need it to exist, and the name
        // absent is deliberately not registered.
        if (c.args[0] == "-i" || c.args[0] == "-I") manager.services.erase("runsvc2");
        manager.failures = c.failures;
        svc = make(c.auto_start);
        EXPECT_EQ(svc->main(c.args), c.status);
        std::string calls;
        for (const auto& call : manager.calls) calls += (calls.empty() ? "" : ",") + call;
        EXPECT_EQ(calls, c.call ? c.call : "");
        const auto log = messages();
        ASSERT_GE(log.size(), c.log.size());
        // Only the tail is compared, because the path and name messages come first. For the plain
        // -b that succeeds, the service name is still the last entry, so the restart itself logs
        // nothing.
        EXPECT_EQ(std::vector<std::string>(log.end() - static_cast<long>(c.log.size()), log.end()), c.log);
        // The service is registered with the running executable's own path, and its start type
        // comes from the build.
        if (c.args[0] == "-i" && c.status == 0) {
            EXPECT_EQ(manager.services["runsvc2"].path, dir.file("runsvc2.exe"));
            EXPECT_EQ(manager.services["runsvc2"].auto_start, c.auto_start);
        }
        // No switch of these runs the service.
        EXPECT_EQ(host.dispatched, "");
    }
}

TEST_F(RunsvcTest, AnyOtherArgumentRunsTheService) {
    ini("");
    EXPECT_EQ(svc->main({"-x"}), 0);
    EXPECT_EQ(host.dispatched, "runsvc2");
    // A -k with no name to kill is not treated as a switch either; the service runs and returns 0.
    EXPECT_EQ(svc->main({"-k"}), 0);
}

TEST_F(RunsvcTest, ModulePathMustEndInAFourCharacterExtension) {
    // The middle path has four characters in all and its dot is second, so it does not end in a
    // dot and three letters. Since the log path is derived from the module path, the complaint
    // goes to the console instead.
    for (const char* bad : {"C:\\svc\\runsvc", "a.ex", ""}) {
        SCOPED_TRACE(bad);
        out = MemoryDebugOutput{};
        processes.module = bad;
        svc = make();
        EXPECT_EQ(svc->main({}), 1);
        EXPECT_EQ(out.console_text, std::string("Invalid module file name: ") + bad + "\r\n");
        EXPECT_EQ(host.dispatched, "");
    }
    // Where programs carry no extension the file names are appended.
    processes.module = dir.file("runsvc");
    processes.extensions = false;
    svc = make();
    // Status 1 arises because no service x exists, not because of the path; by then both file
    // names have been set.
    EXPECT_EQ(svc->main({"-k", "x"}), 1);
    EXPECT_EQ(svc->ini_path(), dir.file("runsvc.ini"));
    EXPECT_EQ(svc->log_path(), dir.file("runsvc.log"));
}

TEST_F(RunsvcTest, PlatformFailuresAreLoggedAndTheServiceGoesOn) {
    processes.thread_error = 8;
    processes.failing_commands["C:\\bin\\sm.exe -p 1"] = 2;
    host.failures["set_status"] = 6;
    start_service();
    const auto log = messages();
    // The order shows the start-up sequence: the monitor thread is requested, then the running
    // state is reported, then the programs start. None of the three failures stops the steps after
    // it.
    const std::vector<std::string> expected{"_beginthread failed, error code = 8",
                                            "SetServiceStatus failed, error code = 6",
                                            "Failed to start program 'C:\\bin\\sm.exe -p 1', error code = 2"};
    ASSERT_GE(log.size(), 7u);
    // Entries 0 to 3 are the path and name messages, so the three failures are entries 4 to 6.
    EXPECT_EQ(std::vector<std::string>(log.begin() + 4, log.begin() + 7), expected);
    EXPECT_EQ(processes.started.size(), 2u);

    // A service that cannot take its controls fails, and says why where its caller sees it.
    host = MemoryServiceHost{};
    // With registration failing, no program may start: the count below stays at the 2 left from
    // the first half of this test.
    host.failures["register_handler"] = 1063;
    svc = make();
    ini(THREE_PROGRAMS);
    EXPECT_EQ(svc->main({}), 1);
    EXPECT_EQ(last_message(), "RegisterServiceCtrlHandler failed, error code = 1063");
    EXPECT_EQ(out.error_text, "runsvc: service fabric cannot run: error code 1063\n");
    EXPECT_EQ(processes.started.size(), 2u);
    // A failed command-line switch also writes its reason to the error output, here without a
    // service name.
    out = MemoryDebugOutput{};
    manager.failures = {{"open_for_create", 5}};
    EXPECT_EQ(svc->main({"-i"}), 1);
    EXPECT_EQ(out.error_text, "runsvc: error code 5\n");

    // Assigning the whole map also drops the register_handler failure, leaving the dispatcher as
    // the one call that fails.
    host.failures = {{"run_dispatcher", 1063}};
    svc = make();
    ini("");
    EXPECT_EQ(svc->main({}), 1);
    EXPECT_EQ(last_message(), "StartServiceCtrlDispatcher failed, error code = 1063");
}

TEST(IniLookup, ReadsAsTheProfileFunctionsDo) {
    // The first of two equal keys wins, names match in any case, and blanks and a carriage return
    // around a value are dropped along with one pair of quotes enclosing it.
    const std::string text =
        "; comment\n"
        "[settings]\r\n"
        "  servicename =  \"my svc\"  \r\n"
        "ServiceName = second\n"
        "Empty=\n"
        "[Process1]\n"
        "CommandLine = 'x.exe' \"a\"\n";
    EXPECT_EQ(ini_lookup(text, "Settings", "ServiceName", "d"), "my svc");
    // A key that is present with nothing after the equals sign yields an empty value; the default
    // is only for a key that is absent.
    EXPECT_EQ(ini_lookup(text, "SETTINGS", "Empty", "d"), "");
    EXPECT_EQ(ini_lookup(text, "Settings", "Missing", "d"), "d");
    // The value opens with a single quote and closes with a double one, so they are no pair and
    // both stay. Stripping them would damage a command line that quotes its parts.
    EXPECT_EQ(ini_lookup(text, "Process1", "CommandLine", ""), "'x.exe' \"a\"");
    EXPECT_EQ(ini_lookup(text, "Process2", "CommandLine", ""), "");
}

TEST(InstalledLogDir, AnInstalledRunsvcLogsOutsideTheProgramDirectory) {
    struct Case {
        const char* module;
        bool root;
        const char* logs_directory;
        const char* xdg_state_home;
        const char* home;
        const char* dir;
    };
    // Installed means that the executable's own directory is bin or sbin in a system location,
    // also below another root. Root gets the first entry of the colon-separated list, or /var/log.
    // Other users get an absolute state directory, else .local/state under home; a relative one is
    // ignored. An empty result keeps the log beside the executable. The names myusr and tools show
    // that path parts must match whole and in place.
    const Case cases[] = {
        {"/usr/bin/runsvc", true, nullptr, "/s", "/home/u", "/var/log"},
        {"/usr/bin/runsvc", true, "/var/log/fabric:/l2", "/s", "/home/u", "/var/log/fabric"},
        {"/usr/sbin/runsvc", false, "", "/s", "/home/u", "/s/runsvc"},
        {"/usr/local/bin/runsvc", false, nullptr, nullptr, "/home/u", "/home/u/.local/state/runsvc"},
        {"/bin/runsvc", false, nullptr, "relative", "/home/u", "/home/u/.local/state/runsvc"},
        {"/tmp/root/usr/bin/runsvc", false, nullptr, "/s", "/home/u", "/s/runsvc"},  // an unpacked package
        {"/usr/bin/runsvc", false, nullptr, nullptr, nullptr, ""},
        // Copied beside its programs: the INI and the log stay there.
        {"/opt/svc/runsvc", true, "/l", "/s", "/home/u", ""},
        {"/home/u/myusr/bin/runsvc", false, nullptr, "/s", "/home/u", ""},
        {"/usr/bin/tools/runsvc", false, nullptr, "/s", "/home/u", ""},
        {"runsvc", false, nullptr, "/s", "/home/u", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(installed_log_dir(c.module, c.root, c.logs_directory, c.xdg_state_home, c.home), c.dir) << c.module;
}

TEST_F(RunsvcTest, TheLogGoesWhereThePlatformPutsItUnderTheProgramsName) {
    processes.log_dir_for = dir.file("state");
    svc = make();
    ini("");
    // The status is ignored: the kill of an unknown service merely makes main set its paths. Only
    // the log moves to the platform's directory; the INI stays beside the executable.
    svc->main({"-k", "x"});
    EXPECT_EQ(svc->ini_path(), dir.file("runsvc2.ini"));
    EXPECT_EQ(svc->log_path(), dir.file("state/runsvc2.log"));
}

}  // namespace
