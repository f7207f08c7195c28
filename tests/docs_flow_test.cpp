// The sessions the README and the manual pages show are run as written and
// what they show is compared with what the programs print. A session is a
// README block fenced as `console`, or a manual page's EXAMPLES section (its
// .EX/.EE blocks in order, one shell). In both, "$ " starts a command (a
// trailing backslash continues it on the next line), the lines up to the next
// command are what it prints (standard output and standard error as a terminal
// shows them), and a line "..." stands for any number of lines. A command
// shown without output is not compared but must succeed; a command ending in
// "&" runs in the background, and the session goes on once it has printed
// what is shown. The few things that differ between a reader's machine and
// the test are mapped: the rehearsal directory, the server port and the
// installed examples.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/sim_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string SOURCE_DIR = FWSUITE_SOURCE_DIR;

struct Step {
    std::string command;
    std::vector<std::string> shown;
    bool background = false;
};

std::string text_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The text a manual page's example line shows a reader.
std::string unroff(std::string line) {
    replace_all(line, "\\-", "-");
    replace_all(line, "\\(aq", "'");
    replace_all(line, "\\(dq", "\"");
    replace_all(line, "\\(rs", "\\");
    replace_all(line, "\\&", "");
    replace_all(line, "\\e", "\\");
    return line;
}

// The end word of a here-document the command opens ("<<WORD", "<<'WORD'"), or "".
std::string here_document_end(const std::string& command) {
    const size_t at = command.find("<<");
    if (at == std::string::npos) return "";
    std::string word = command.substr(at + 2);
    word = word.substr(0, word.find(' '));
    if (word.size() > 1 && (word.front() == '\'' || word.front() == '"')) word = word.substr(1, word.size() - 2);
    return word;
}

// Commands and their shown output from the lines of one session.
std::vector<Step> steps_of(const std::vector<std::string>& lines) {
    std::vector<Step> steps;
    bool continued = false;
    std::string here_end;  // inside a here-document that ends with this line
    for (const std::string& line : lines) {
        if (!here_end.empty()) {
            steps.back().command += "\n" + line;
            if (line == here_end) here_end.clear();
            continue;
        }
        if (continued) {
            steps.back().command += "\n" + line;
        } else if (line.rfind("$ ", 0) == 0) {
            steps.push_back({line.substr(2), {}, false});
        } else if (!steps.empty()) {
            steps.back().shown.push_back(line);
            continue;
        } else {
            ADD_FAILURE() << "a session begins with output, not a command: " << line;
            continue;
        }
        continued = !line.empty() && line.back() == '\\';
        here_end = continued ? "" : here_document_end(line);
        std::string& c = steps.back().command;
        if (!continued && c.size() > 2 && c.substr(c.size() - 2) == " &") {
            c.resize(c.size() - 2);
            steps.back().background = true;
        }
    }
    return steps;
}

// The README's console blocks: those under one heading make one session.
std::vector<std::pair<std::string, std::vector<Step>>> readme_sessions() {
    std::vector<std::pair<std::string, std::vector<Step>>> sessions;
    std::string heading;
    std::vector<std::string> block;
    bool inside = false;
    for (const std::string& line : lines_of(text_of(SOURCE_DIR + "/README.md"))) {
        if (!inside && line.rfind("#", 0) == 0) heading = line;
        if (!inside && line == "```console") {
            inside = true;
            block.clear();
        } else if (inside && line == "```") {
            inside = false;
            std::vector<Step> steps = steps_of(block);
            if (sessions.empty() || sessions.back().first != heading) sessions.emplace_back(heading, steps);
            else sessions.back().second.insert(sessions.back().second.end(), steps.begin(), steps.end());
        } else if (inside) {
            block.push_back(line);
        }
    }
    return sessions;
}

// A manual page's EXAMPLES section: its example blocks make one session.
std::vector<Step> man_session(const std::string& page) {
    std::vector<std::string> block;
    bool section = false, example = false;
    for (const std::string& line : lines_of(text_of(page))) {
        if (line.rfind(".SH", 0) == 0) section = line == ".SH EXAMPLES" || line == ".SH EXAMPLE";
        else if (section && line == ".EX") example = true;
        else if (section && line == ".EE") example = false;
        else if (example) block.push_back(unroff(line));
    }
    return steps_of(block);
}

// A port nothing listens on now.
int free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &length);
    close(s);
    return ntohs(a.sin_port);
}

// Shown lines against printed ones; "..." matches any run of lines. Blanks at
// the ends of lines are not compared: a terminal does not show them.
std::string trimmed(const std::string& line) { return line.substr(0, line.find_last_not_of(" \t") + 1); }

bool matches(const std::vector<std::string>& shown, size_t s, const std::vector<std::string>& got, size_t g) {
    if (s == shown.size()) return g == got.size();
    if (shown[s] == "...") {
        for (size_t k = g; k <= got.size(); ++k)
            if (matches(shown, s + 1, got, k)) return true;
        return false;
    }
    return g < got.size() && trimmed(shown[s]) == trimmed(got[g]) && matches(shown, s + 1, got, g + 1);
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

class DocsFlow : public SimDirTest {
protected:
    // Runs one session in a fresh working directory laid out like a checkout
    // (build/bin, examples) and compares each command's output with what is shown.
    void run_session(const std::string& where, std::vector<Step> steps) {
        ASSERT_FALSE(steps.empty()) << where << ": no commands to run";
        const TempDir work;
        const std::string bin = bin_path("vtsim").substr(0, bin_path("vtsim").rfind('/'));
        fs::create_directory(work.file("build"));
        fs::create_directory_symlink(bin, work.file("build/bin"));
        fs::create_directory_symlink(SOURCE_DIR + "/examples", work.file("examples"));
        const std::string port = std::to_string(free_port());
        const std::string out_dir = file("steps");
        fs::create_directory(out_dir);
        auto localise = [&](std::string text) {
            replace_all(text, "/tmp/rehearsal", sim_dir());
            replace_all(text, "/usr/share/doc/fwsuite/examples", SOURCE_DIR + "/examples");
            replace_all(text, "26519", port);
            return text;
        };

        std::string script = "cd '" + work.path() + "' || exit 99\n";
        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string out = out_dir + "/" + std::to_string(i);
            const std::string command = localise(steps[i].command);
            if (steps[i].background) {
                script += command + " > '" + out + ".out' 2>&1 &\n";
                script += "for t in $(seq 100); do [ $(wc -l < '" + out + ".out') -ge " +
                          std::to_string(steps[i].shown.size()) + " ] && break; sleep 0.1; done\n";
                script += "echo 0 > '" + out + ".status'\n";
            } else {
                script += "{\n" + command + "\n} > '" + out + ".out' 2>&1 < /dev/null\n";
                script += "s=$?; echo $s > '" + out + ".status'; [ $s = 0 ] || { kill $(jobs -p) 2>/dev/null; exit 0; }\n";
            }
        }
        script += "kill $(jobs -p) 2>/dev/null; wait\n";
        write_text(file("session.sh"), script);

        RunOptions options;
        options.env = {"PATH=" + bin + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin"),
                       "VTCR_SIM_DIR=" + sim_dir(), "RUNSVC_CONTROL_DIR=" + work.file("control"), "LC_ALL=C"};
        options.timeout_seconds = 240;
        const RunResult r = run_program("/bin/bash", {file("session.sh")}, options);
        ASSERT_EQ(r.status, 0) << where << ": the session did not run through\n" << r.out << r.err;

        for (size_t i = 0; i < steps.size(); ++i) {
            const std::string out = out_dir + "/" + std::to_string(i);
            const std::string status = text_of(out + ".status");
            const std::string printed = text_of(out + ".out");
            ASSERT_EQ(status, "0\n") << where << ": $ " << steps[i].command << "\nfailed and printed:\n" << printed;
            if (steps[i].shown.empty()) continue;
            std::vector<std::string> shown;
            for (const std::string& l : steps[i].shown) shown.push_back(localise(l));
            std::vector<std::string> got = lines_of(printed);
            // Blank lines at the end are not seen either.
            while (!shown.empty() && trimmed(shown.back()).empty()) shown.pop_back();
            while (!got.empty() && trimmed(got.back()).empty()) got.pop_back();
            EXPECT_TRUE(matches(shown, 0, got, 0)) << where << ": $ " << steps[i].command << "\nshows:\n"
                                                   << joined(shown) << "prints:\n" << printed;
        }
    }
};

TEST_F(DocsFlow, ReadmeSessionsRunAsShown) {
    const auto sessions = readme_sessions();
    ASSERT_FALSE(sessions.empty());
    for (const auto& [heading, steps] : sessions) {
        SCOPED_TRACE(heading);
        run_session("README " + heading, steps);
        // Each session starts from an empty simulator of its own.
        for (const auto& entry : fs::directory_iterator(sim_dir())) fs::remove_all(entry.path());
    }
}

TEST_F(DocsFlow, EveryManualPageExampleRunsAsShown) {
    std::vector<std::string> pages;
    for (const auto& entry : fs::directory_iterator(SOURCE_DIR + "/man"))
        if (entry.path().extension() == ".1") pages.push_back(entry.path().string());
    std::sort(pages.begin(), pages.end());
    ASSERT_FALSE(pages.empty());
    for (const std::string& page : pages) {
        SCOPED_TRACE(page);
        run_session(fs::path(page).filename().string(), man_session(page));
        for (const auto& entry : fs::directory_iterator(sim_dir())) fs::remove_all(entry.path());
    }
}

// The reading rules themselves, on a small session: continuation lines,
// background commands, and what "..." may stand for.
TEST(DocsFlowReading, CommandsOutputAndWildcards) {
    const std::vector<Step> steps =
        steps_of({"$ a \\", "  --long", "out 1", "$ server &", "ready", "$ b", "$ cat > f <<'END'", "$ x", "END"});
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[3].command, "cat > f <<'END'\n$ x\nEND");
    EXPECT_TRUE(steps[3].shown.empty());
    EXPECT_EQ(steps[0].command, "a \\\n  --long");
    EXPECT_EQ(steps[0].shown, std::vector<std::string>{"out 1"});
    EXPECT_TRUE(steps[1].background);
    EXPECT_EQ(steps[1].command, "server");
    EXPECT_TRUE(steps[2].shown.empty());
    EXPECT_EQ(unroff("fwburn \\-d hca0 \\e"), "fwburn -d hca0 \\");
    EXPECT_TRUE(matches({"a", "...", "z"}, 0, {"a", "b", "c", "z"}, 0));
    EXPECT_TRUE(matches({"a", "...", "z"}, 0, {"a", "z"}, 0));
    EXPECT_FALSE(matches({"a", "...", "z"}, 0, {"a", "b"}, 0));
    EXPECT_FALSE(matches({"a"}, 0, {"a", "b"}, 0));
    EXPECT_TRUE(matches({"GUIDs: 1"}, 0, {"GUIDs: 1 "}, 0));
}

}  // namespace
