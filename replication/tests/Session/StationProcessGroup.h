// One station of a session in a process of its own (the station process
// tool), driven through its standard input and read through its reports,
// and a group of them that waits for what they report. The clock only
// bounds each wait so that a broken run ends.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace ReplicationTest {

// A station process: its input, its report lines, and what it reported so far.
class StationProcess {
public:
    // With a mode, the tool's second argument.
    explicit StationProcess(int id, const char* mode = nullptr) : m_id(id) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string idText = std::to_string(id);
        char* argv[] = {const_cast<char*>(GH_STATION_PROCESS), const_cast<char*>(idText.c_str()), const_cast<char*>(mode), nullptr};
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

class StationGroup {
public:
    explicit StationGroup(int count, const char* mode = nullptr) {
        signal(SIGPIPE, SIG_IGN);
        for (int id = 1; id <= count; ++id) stations.emplace_back(new StationProcess(id, mode));
        closed.assign(static_cast<std::size_t>(count) + 1, false);
    }
    ~StationGroup() {
        for (auto* s : stations) delete s;
    }
    StationGroup(const StationGroup&) = delete;
    StationGroup& operator=(const StationGroup&) = delete;
    StationProcess& S(int id) {
        for (StationProcess* s : stations)
            if (s->Id() == id) return *s;
        return *stations.front();
    }
    // One more station, of a number not taken yet, started only now.
    StationProcess& Add(int id, const char* mode = nullptr) {
        stations.emplace_back(new StationProcess(id, mode));
        if (closed.size() <= static_cast<std::size_t>(id)) closed.resize(static_cast<std::size_t>(id) + 1, false);
        return *stations.back();
    }

    // Until every condition holds, reading whatever the stations report.
    // The limit is a failsafe against a hung run, far above what a run takes.
    bool WaitFor(const std::function<bool()>& done, int seconds = 90) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::vector<pollfd> fds;
            std::vector<StationProcess*> owners;
            for (auto& s : stations)
                if (s->Output() >= 0 && !closed[static_cast<std::size_t>(s->Id())]) {
                    fds.push_back(pollfd{s->Output(), POLLIN, 0});
                    owners.push_back(s);
                }
            if (fds.empty()) return done();
            if (poll(fds.data(), fds.size(), 100) <= 0) continue;
            for (std::size_t i = 0; i < fds.size(); ++i)
                if (fds[i].revents & (POLLIN | POLLHUP) && !owners[i]->Read()) closed[static_cast<std::size_t>(owners[i]->Id())] = true;
        }
        return true;
    }
    std::string Transcript() const {
        std::string all;
        for (auto* s : stations) all += s->Transcript();
        return all;
    }

    std::vector<StationProcess*> stations;
    std::vector<bool> closed;
};

}  // namespace ReplicationTest
