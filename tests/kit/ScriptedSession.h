#pragma once
// Runs the real program on a script, as a child process, in a folder of its own: the script,
// the rendered WAV, the log, stdout and stderr, and the TEMP folder the program gets (so that
// sessions running side by side never share temporary files).
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

// Named from this folder, so that the benchmarks can use it too.
#include "SessionLogReader.h"
#include "Sound.h"

extern char** environ;

namespace acceptance {

inline std::string SourcePath(const std::string& relative) {
    return std::string(REZO77_SOURCE_DIR) + "/" + relative;
}
inline std::string Fixture(const std::string& name) {
    return SourcePath("tests/fixtures/" + name);
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Quotes a path for a script line.
inline std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

struct SessionResult {
    int exitCode = -1;  // -1: ended by a signal
    int signal = 0;
    // The child's peak memory as the kernel counts it: at least that of the process that
    // started it, whose memory the child shares until it runs the program.
    long peakRssKiB = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
    std::string stdoutText;
    std::string stderrText;
    bool rendered = false;
    Sound sound;
    SessionLogContents log;
};

struct SessionOptions {
    bool render = true;
    bool log = true;
};

class ScriptedSession {
  public:
    explicit ScriptedSession(const std::string& name = "session") {
        static int serial = 0;
        folder_ = std::filesystem::temp_directory_path() /
                  ("rezo77-acceptance-" + std::to_string(::getpid()) + "-" +
                   std::to_string(serial++) + "-" + name);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(temp());
    }
    ~ScriptedSession() {
        std::error_code ignored;
        if (!keep_) std::filesystem::remove_all(folder_, ignored);
    }
    ScriptedSession(const ScriptedSession&) = delete;
    ScriptedSession& operator=(const ScriptedSession&) = delete;

    std::filesystem::path folder() const { return folder_; }
    std::filesystem::path temp() const { return folder_ / "temp"; }
    std::filesystem::path renderPath() const { return folder_ / "render.wav"; }
    std::filesystem::path logPath() const { return folder_ / "log.jsonl"; }
    std::filesystem::path scriptPath() const { return folder_ / "script.txt"; }
    // Keep the folder after the test (to look at what was played).
    void keep() { keep_ = true; }

    // Writes the script and runs `rezo77 --script` on it with extra arguments.
    SessionResult runArgs(const std::string& script, const std::vector<std::string>& extra) {
        {
            std::ofstream out(scriptPath(), std::ios::binary | std::ios::trunc);
            out << script;
        }
        std::vector<std::string> args = {REZO77_BINARY, "--script", scriptPath().string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return spawn(args);
    }

    SessionResult run(const std::string& script, SessionOptions options = {}) {
        std::vector<std::string> extra;
        if (options.render) extra.insert(extra.end(), {"--render", renderPath().string()});
        if (options.log) extra.insert(extra.end(), {"--log", logPath().string()});
        SessionResult r = runArgs(script, extra);
        if (options.render) r.rendered = ReadWav(renderPath().string(), r.sound);
        if (options.log) r.log = ReadSessionLog(logPath().string());
        return r;
    }

    // Runs a program (found on PATH unless the name has a slash) with these arguments, TEMP set
    // to this session's folder; waits for it.
    SessionResult spawn(const std::vector<std::string>& args) {
        SessionResult r;
        const std::string outPath = (folder_ / "stdout.txt").string();
        const std::string errPath = (folder_ / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e)
            if (std::strncmp(*e, "TEMP=", 5) != 0) env.emplace_back(*e);
        env.push_back("TEMP=" + temp().string());
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_t pid = 0;
        const auto started = std::chrono::steady_clock::now();
        const int spawned =
            posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            r.stderrText = "cannot start " + args[0] + ": " + std::strerror(spawned);
            return r;
        }
        int status = 0;
        struct rusage usage {};
        while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
        }
        r.wallSeconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
        if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
        r.peakRssKiB = usage.ru_maxrss;
        r.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                       (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        r.stdoutText = ReadText(outPath);
        r.stderrText = ReadText(errPath);
        return r;
    }

  private:
    std::filesystem::path folder_;
    bool keep_ = false;
};

// The lines every session that plays a fixture starts with: the codec of the reference
// decoding, then the drop.
inline std::string LoadLines(const std::string& mp3) {
    return std::string("select codec ") + SessionCodec() + "\ndrop " + Quoted(mp3) + "\n";
}

// Start held for one tick: the motor turns on at that tick and plays from the next.
inline std::string StartLines() {
    return "press start\nwait 0.033\nrelease start\n";
}

}  // namespace acceptance
