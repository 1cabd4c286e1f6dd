// A program of the tests in a process of its own: its standard input is
// written a line at a time, its standard output read a line at a time by
// prefix, and its standard error kept in a file that is shown (with what
// it wrote) when the test fails.
#ifndef QOLVTEST_PEER_PROCESS_H
#define QOLVTEST_PEER_PROCESS_H

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "build_paths.h"

extern char **environ;

namespace qolvtest {

class PeerProcess {
public:
    using Clock = std::chrono::steady_clock;
    // Generous for a loaded machine; the tests wait by polling, never sleep.
    static constexpr std::chrono::seconds kPatience{30};

    // A program named by a relative path is found from this program's folder.
    PeerProcess(const std::string &named, std::vector<std::string> args) {
        const std::string program = named.front() == '/' ? named : besideThisProgram(named.c_str());
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        static int made = 0;
        errorPath_ = "/tmp/qolvtest-peer-" + std::to_string(getpid()) + "-" + std::to_string(++made) + ".err";
        for (const std::string &a : args) command_ += a + " ";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, errorPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), program);
        std::vector<char *> argv;
        for (std::string &a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
    }
    ~PeerProcess() {
        const bool failed = ::testing::Test::HasFailure();
        if (pid_ > 0) {
            if (failed) threads_ = threadsOf(pid_);
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            removeStaleSegments();
        }
        if (failed) showWhatItSaid();
        if (stdin_ >= 0) close(stdin_);
        if (stdout_ >= 0) close(stdout_);
        if (!errorPath_.empty()) unlink(errorPath_.c_str());
    }
    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    // The next line not taken yet that starts with prefix (lines of other
    // prefixes stay for later), or nothing when it did not come in time.
    std::optional<std::string> waitFor(const std::string &prefix, Clock::duration limit = kPatience) {
        const Clock::time_point end = Clock::now() + limit;
        for (;;) {
            taken_.resize(lines_.size(), false);
            for (size_t i = 0; i < lines_.size(); ++i) {
                if (!taken_[i] && lines_[i].rfind(prefix, 0) == 0) {
                    taken_[i] = true;
                    return lines_[i];
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
            if (left <= 0 || !readSome(int(left))) return std::nullopt;
        }
    }
    const std::vector<std::string> &lines() const { return lines_; }
    void tell(const std::string &line) {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t n = write(stdin_, text.data(), text.size());
    }
    // Ends the program as a user would (its participant is deleted).
    int finish() {
        close(stdin_);
        stdin_ = -1;
        int status = -1;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return status;
    }
    void kill9() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // A killed program leaves its shared-memory segments behind (the next
    // participant on their ports would reclaim them): the tests remove
    // those whose owner is gone (its lock on them is free).
    static void removeStaleSegments() {
        DIR *dir = opendir("/dev/shm");
        if (dir == nullptr) return;
        while (dirent *e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name.rfind("qolv-u", 0) != 0) continue;
            const std::string path = "/dev/shm/" + name;
            const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
            if (fd < 0) continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(path.c_str());
            close(fd);
        }
        closedir(dir);
    }
    bool started() const { return pid_ > 0; }

private:
    void showWhatItSaid() {
        // What it wrote that no test read yet is shown too.
        while (readSome(0)) {}
        if (!partial_.empty()) lines_.push_back(partial_ + " (no end of line)");
        std::string said = "peer " + command_ + "wrote:\n";
        for (const std::string &line : lines_) said += "  " + line + "\n";
        said += threads_;
        said += "and on its standard error:\n";
        if (FILE *f = std::fopen(errorPath_.c_str(), "r")) {
            char buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) said.append(buffer, n);
            std::fclose(f);
        }
        std::fprintf(stderr, "%s\n", said.c_str());
    }
    // Each thread of a program still running, with its state and where
    // the kernel holds it: a program that says nothing may be stuck.
    static std::string threadsOf(pid_t pid) {
        std::string out;
        const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
        DIR *dir = opendir(tasks.c_str());
        if (dir == nullptr) return out;
        while (dirent *e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            const std::string base = tasks + "/" + e->d_name;
            std::string stat = firstLineOf(base + "/stat");  // "tid (name) state ..."
            const size_t close = stat.rfind(')');
            if (close != std::string::npos) stat.resize(std::min(stat.size(), close + 3));
            out += "  thread " + stat + " in " + firstLineOf(base + "/wchan") + "\n";
        }
        closedir(dir);
        return out;
    }
    static std::string firstLineOf(const std::string &path) {
        std::string line;
        if (FILE *f = std::fopen(path.c_str(), "r")) {
            char buffer[512];
            if (std::fgets(buffer, sizeof buffer, f) != nullptr) line = buffer;
            std::fclose(f);
        }
        while (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    bool readSome(int timeoutMs) {
        pollfd p{stdout_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(stdout_, buffer, sizeof buffer);
        if (n <= 0) return false;
        partial_.append(buffer, size_t(n));
        for (size_t nl; (nl = partial_.find('\n')) != std::string::npos;) {
            lines_.push_back(partial_.substr(0, nl));
            partial_.erase(0, nl + 1);
        }
        return true;
    }

    std::string command_;
    std::string errorPath_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string partial_;
    std::vector<std::string> lines_;
    std::vector<bool> taken_;
    std::string threads_;
};

}  // namespace qolvtest

#endif
