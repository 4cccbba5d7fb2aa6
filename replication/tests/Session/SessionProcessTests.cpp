// Three stations of one session, each a process of its own, over the
// loopback interface: two stations join the session the first one made
// through the protocol, objects made on the first are duplicated on all, the
// first station is killed, its objects move to a station that stays, and
// the session goes on. The verdicts read the stations' reports; the clock
// only bounds each wait so that a broken run ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// A station process: its input, its report lines, and what it reported so far.
class StationProcess {
public:
    explicit StationProcess(int id) : m_id(id) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string idText = std::to_string(id);
        char* argv[] = {const_cast<char*>(GH_STATION_PROCESS), const_cast<char*>(idText.c_str()), nullptr};
        if (posix_spawn(&m_pid, GH_STATION_PROCESS, &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        m_output = out[0];
    }
    ~StationProcess() {
        if (m_input >= 0) close(m_input);
        if (m_pid > 0 && !m_reaped) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) close(m_output);
    }
    bool Started() const { return m_pid > 0; }
    int Id() const { return m_id; }
    int Output() const { return m_output; }
    void Send(const std::string& line) {
        const std::string text = line + "\n";
        if (m_input >= 0 && write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) m_input = -1;
    }
    // Reads what is there; false once the process closed its output.
    bool Read() {
        char chunk[4096];
        const ssize_t n = read(m_output, chunk, sizeof chunk);
        if (n <= 0) return false;
        m_pending.append(chunk, static_cast<std::size_t>(n));
        for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
            lines.push_back(m_pending.substr(0, end));
            m_pending.erase(0, end + 1);
        }
        return true;
    }
    bool Reported(const std::string& line) const {
        for (const std::string& l : lines)
            if (l == line) return true;
        return false;
    }
    std::string Find(const std::string& prefix) const {
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if (it->compare(0, prefix.size(), prefix) == 0) return *it;
        return "";
    }
    void Kill() {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
        m_reaped = true;
    }
    int Quit() {
        Send("quit");
        int status = -1;
        waitpid(m_pid, &status, 0);
        m_reaped = true;
        return status;
    }
    std::string Transcript() const {
        std::string all;
        for (const std::string& l : lines) all += "  " + std::to_string(m_id) + ": " + l + "\n";
        return all;
    }
    std::vector<std::string> lines;

private:
    int m_id;
    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    bool m_reaped = false;
    std::string m_pending;
};

class ThreeStationSession : public ::testing::Test {
protected:
    void SetUp() override {
        signal(SIGPIPE, SIG_IGN);
        for (int id = 1; id <= 3; ++id) stations.emplace_back(new StationProcess(id));
        for (auto& s : stations) ASSERT_TRUE(s->Started());
    }
    void TearDown() override {
        for (auto& s : stations) delete s;
    }
    StationProcess& S(int id) { return *stations[static_cast<std::size_t>(id - 1)]; }

    // Until every condition holds, reading whatever the stations report.
    // The limit is a failsafe against a hung run, far above what a run takes.
    bool WaitFor(const std::function<bool()>& done, int seconds = 90) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::vector<pollfd> fds;
            std::vector<StationProcess*> owners;
            for (auto& s : stations)
                if (s->Output() >= 0 && !closed[s->Id()]) {
                    fds.push_back(pollfd{s->Output(), POLLIN, 0});
                    owners.push_back(s);
                }
            if (fds.empty()) return done();
            if (poll(fds.data(), fds.size(), 100) <= 0) continue;
            for (std::size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents & (POLLIN | POLLHUP) && !owners[i]->Read()) closed[owners[i]->Id()] = true;
        }
        return true;
    }
    std::string Transcript() const {
        std::string all;
        for (auto* s : stations) all += s->Transcript();
        return all;
    }

    std::vector<StationProcess*> stations;
    bool closed[4] = {};
};

TEST_F(ThreeStationSession, TheMastersObjectsMigrateWhenItIsKilledAndTheSessionGoesOn) {
    ASSERT_TRUE(WaitFor([&] { return !S(1).Find("url ").empty() && !S(2).Find("url ").empty() && !S(3).Find("url ").empty(); }))
        << Transcript();
    // A station that holds no session takes no members: it denies the join.
    S(3).Send("join " + S(2).Find("url ").substr(4));
    ASSERT_TRUE(WaitFor([&] { return !S(3).Find("join").empty(); })) << Transcript();
    EXPECT_EQ(S(3).Find("join"), "join failed 3") << Transcript();
    S(3).lines.clear();

    // Stations 2 and 3 join the session station 1 created, one after the
    // other, so the master numbers them 2 and 3.
    for (int id = 2; id <= 3; ++id) {
        S(id).Send("join " + S(1).Find("url ").substr(4));
        ASSERT_TRUE(WaitFor([&] { return !S(id).Find("join").empty(); })) << Transcript();
        ASSERT_EQ(S(id).Find("join"), "joined " + std::to_string(id)) << Transcript();
    }
    const auto sees = [&](int who, int other) {
        return S(who).Reported("station " + std::to_string(other) + " state 3 connected 1");
    };
    ASSERT_TRUE(WaitFor([&] {
        for (int a = 1; a <= 3; ++a)
            for (int b = 1; b <= 3; ++b)
                if (a != b && !sees(a, b)) return false;
        return true;
    })) << "every station sees the two others participating\n" << Transcript();

    // Two objects made on station 1, duplicated on every station.
    S(1).Send("make 11 100");
    S(1).Send("make 12 200");
    ASSERT_TRUE(WaitFor([&] { return S(1).lines.size() >= 2 && !S(1).Find("made ").empty(); })) << Transcript();
    ASSERT_TRUE(WaitFor([&] {
        int made = 0;
        for (const std::string& l : S(1).lines) made += l.compare(0, 5, "made ") == 0;
        return made == 2;
    })) << Transcript();
    std::vector<std::string> handles;
    for (const std::string& l : S(1).lines)
        if (l.compare(0, 5, "made ") == 0) handles.push_back(l.substr(5));
    S(1).Send("dup");
    ASSERT_TRUE(WaitFor([&] {
        return S(2).Reported("have " + handles[0] + " master 1 value 100") &&
               S(3).Reported("have " + handles[0] + " master 1 value 100") &&
               S(2).Reported("have " + handles[1] + " master 1 value 200") &&
               S(3).Reported("have " + handles[1] + " master 1 value 200");
    })) << "both objects have replicas on stations 2 and 3\n" << Transcript();
    // Station 1 created the session; the others hold its replica.
    EXPECT_TRUE(S(1).Reported("session role 1 name Three stations")) << Transcript();
    ASSERT_TRUE(WaitFor([&] {
        return S(2).Reported("session role 2 name Three stations") && S(3).Reported("session role 2 name Three stations");
    })) << Transcript();

    // The master station dies without a word.
    S(1).Kill();
    ASSERT_TRUE(WaitFor([&] {
        for (const std::string& h : handles)
            for (int id = 2; id <= 3; ++id)
                if (S(id).Find("have " + h + " ").find(" master 2 ") == std::string::npos) return false;
        return S(2).Reported("gone " + std::to_string((3u << 22) | 1u)) && S(3).Reported("gone " + std::to_string((3u << 22) | 1u));
    })) << "station 2 masters both objects, and station 1 is gone on both stations\n" << Transcript();
    // The session object went over to station 2 with the rest.
    ASSERT_TRUE(WaitFor([&] { return S(2).Find("session ") == "session role 1 name Three stations"; })) << Transcript();
    EXPECT_EQ(S(3).Find("session "), "session role 2 name Three stations");
    EXPECT_EQ(S(2).Find("have " + handles[0] + " "), "have " + handles[0] + " master 2 value 100");
    EXPECT_EQ(S(3).Find("have " + handles[1] + " "), "have " + handles[1] + " master 2 value 200");

    // The session goes on: a call from station 3 runs on the new master and
    // both stations see its result; a new object of station 2 reaches station 3.
    S(3).Send("add " + handles[0] + " 5");
    ASSERT_TRUE(WaitFor([&] { return !S(3).Find("added ").empty(); })) << Transcript();
    EXPECT_EQ(S(3).Find("added "), "added " + handles[0] + " 105 00060001");
    ASSERT_TRUE(WaitFor([&] {
        return S(2).Reported("have " + handles[0] + " master 2 value 105") &&
               S(3).Reported("have " + handles[0] + " master 2 value 105");
    })) << Transcript();
    S(2).Send("make 21 7");
    ASSERT_TRUE(WaitFor([&] { return !S(2).Find("made ").empty(); })) << Transcript();
    const std::string fresh = S(2).Find("made ").substr(5);
    // Its ID came from the generator station 2 took over, never one given out.
    for (const std::string& h : handles) EXPECT_NE(fresh, h);
    S(2).Send("dup");
    ASSERT_TRUE(WaitFor([&] { return S(3).Reported("have " + fresh + " master 2 value 7"); })) << Transcript();

    EXPECT_EQ(S(2).Quit(), 0);
    EXPECT_EQ(S(3).Quit(), 0);
}

}  // namespace
