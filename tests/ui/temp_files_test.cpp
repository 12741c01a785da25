// The temporary files in a folder others may write to: what stands at a path is replaced or
// refused, never opened; leftovers go only when they are our own regular files; and the
// reasons a named file cannot be read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/sys/CloseRequest.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/FileProblem.h"
#include "platform/sys/FileRemoval.h"
#include "platform/sys/NewFile.h"

namespace {

namespace fs = std::filesystem;

// Each loop case builds its own pid-named folder, and the destructor removes it with everything
// planted in it.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("rezo77-files-" + std::to_string(::getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string at(const std::string& name) const { return (path / name).string(); }
};

// The kinds of thing a test can leave at a path before the call under test.
enum Standing {
    Nothing,
    OwnFile,
    LinkToFile,
    DanglingLink,
    Fifo,
    Directory,
    OthersFile,
    CharDevice,
    BlockDevice,
    Socket
};

// Puts one kind of thing at path; target is what a link points to.
void Plant(Standing what, const std::string& path, const std::string& target) {
    // An ASSERT failing here only returns from Plant: the calling test goes on, with the failure
    // recorded.
    switch (what) {
        case Nothing:
            break;
        case OwnFile:
            std::ofstream(path) << "old";
            break;
        case LinkToFile:
            // The target gets known contents, so a test can show that replacing the link left the
            // target alone.
            std::ofstream(target) << "precious";
            fs::create_symlink(target, path);
            break;
        case DanglingLink:
            fs::create_symlink(target, path);
            break;
        case Fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
            break;
        case Directory:
            fs::create_directory(path);
            break;
        case OthersFile:
            std::ofstream(path) << "theirs";
            ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
            break;
        case CharDevice:  // the numbers of the null device, made only in our own folder
            ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)), 0);
            break;
        case BlockDevice:  // a loop device's numbers; never opened
            ASSERT_EQ(::mknod(path.c_str(), S_IFBLK | 0600, ::makedev(7, 0)), 0);
            break;
        case Socket: {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(fd, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            // bind creates the socket node at the path. Closing the descriptor leaves that node in
            // place.
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
            break;
        }
    }
}

// The kind of thing at path, without following a link (0 when nothing is there).
mode_t KindAt(const std::string& path) {
    struct stat st {};
    // Masking with S_IFMT keeps only the type bits, so two readings compare by kind alone.
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

TEST(CreateNewFile, ReplacesWhatStandsAtThePathOrRefusesItNeverOpensIt) {
    struct Case {
        const char* what;
        Standing standing;
        bool created;
        const char* reason;  // when refused
        bool needsRoot;      // to make a device node or another user's file
    };
    // Own files, links and FIFOs are replaced. Folders, sockets, devices and other users' files
    // are refused, each with the reason text shown.
    const Case cases[] = {
        {"nothing", Nothing, true, "", false},
        {"our old file", OwnFile, true, "", false},
        {"a link to a file elsewhere", LinkToFile, true, "", false},
        {"a dangling link", DanglingLink, true, "", false},
        {"a FIFO nobody reads (would hang an open for writing)", Fifo, true, "", false},
        {"a folder", Directory, false, "Is a directory", false},
        {"a socket", Socket, false, "a socket stands there", false},
        {"a character device (root would have replaced it)", CharDevice, false,
         "a character device stands there", true},
        {"a block device", BlockDevice, false, "a block device stands there", true},
        {"another user's file", OthersFile, false, "another user's file stands there", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Root-only rows are skipped quietly for an ordinary user.
        if (c.needsRoot && ::geteuid() != 0) continue;
        Folder f;
        const std::string path = f.at("REZO77F0.TMP");
        const std::string target = f.at("target");
        Plant(c.standing, path, target);
        // The kind recorded here lets a refusal be shown to leave the same kind of thing at the
        // path.
        const mode_t before = KindAt(path);
        // Debug output written while this object lives is collected for text().
        sys::DebugCapture debug;
        std::FILE* file = sys::CreateNewFile(path);
        EXPECT_EQ(file != nullptr, c.created);
        if (file == nullptr) {
            // The path and the reason go to the debug output; what stands there stays.
            EXPECT_NE(debug.text().find("Cannot create " + path + ": " + c.reason + "\n"),
                      std::string::npos)
                << debug.text();
            EXPECT_EQ(KindAt(path), before);
            continue;
        }
        EXPECT_EQ(std::fputs("new", file), 1);
        std::fclose(file);
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // A regular file of mode 0600 holding only the 3 bytes just written shows that the old
        // contents did not survive.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(fs::file_size(path), 3u);
        if (c.standing == LinkToFile) {
            std::ifstream in(target);
            std::string text;
            in >> text;
            EXPECT_EQ(text, "precious");  // the link went, not what it pointed to
        }
    }
}

TEST(CreateNewFile, AnotherUsersFileInAStickyFolderIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant another user's file";
    // Root may remove anything; play the part of an ordinary user for the attempt.
    Folder f;
    ::chmod(f.path.c_str(), 01777);
    const std::string path = f.at("REZO77F0.TMP");
    Plant(OthersFile, path, "");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // If the child cannot drop to uid and gid 1, it exits with 2, which fails the status
        // check. An exit of 0 means the file was refused.
        if (::setgid(1) != 0 || ::setuid(1) != 0) ::_exit(2);
        std::FILE* file = sys::CreateNewFile(path);
        ::_exit(file == nullptr ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(fs::exists(path));  // still theirs
}

TEST(RemoveOwnRegularFile, OnlyARegularFileOfOursGoes) {
    struct Case {
        const char* what;
        Standing standing;
        bool removed;
    };
    // Only a regular file of our own is removed. A link is kept, and so is its target. Nothing at
    // the path gives false.
    const Case cases[] = {
        {"our file", OwnFile, true}, {"a link (to a file of ours)", LinkToFile, false},
        {"a FIFO", Fifo, false},     {"a folder", Directory, false},
        {"nothing", Nothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Folder f;
        const std::string path = f.at("REZO77F3.TMP");
        Plant(c.standing, path, f.at("target"));
        EXPECT_EQ(sys::RemoveOwnRegularFile(path), c.removed);
        // symlink_status does not follow links, so a kept link counts as present. The path is gone
        // only when it was removed or was never planted.
        EXPECT_EQ(fs::symlink_status(path).type() == fs::file_type::not_found,
                  c.removed || c.standing == Nothing);
        if (c.standing == LinkToFile) {
            EXPECT_TRUE(fs::exists(f.at("target")));
        }
    }
    // A file owned by another uid can only be planted as root. It must survive the call.
    if (::geteuid() == 0) {
        Folder f;
        Plant(OthersFile, f.at("REZO77F3.TMP"), "");
        EXPECT_FALSE(sys::RemoveOwnRegularFile(f.at("REZO77F3.TMP")));
        EXPECT_TRUE(fs::exists(f.at("REZO77F3.TMP")));
    }
}

TEST(FileProblem, TheSystemsReasonOrNothingForAReadableFile) {
    Folder f;
    std::ofstream(f.at("song.mp3")) << "x";
    ASSERT_EQ(::mkfifo(f.at("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string problem;
    };
    // The result is "" for a readable regular file, and otherwise a reason: the system's error
    // text, or "not a regular file".
    const Case cases[] = {
        {f.at("song.mp3"), ""},
        {f.at("missing.mp3"), "No such file or directory"},
        {f.path.string(), "Is a directory"},
        {f.at("pipe"), "not a regular file"},  // and no wait for a writer
        {"/dev/zero", "not a regular file"},
    };
    for (const Case& c : cases) EXPECT_EQ(sys::FileProblem(c.path), c.problem) << c.path;
}

TEST(CloseRequest, EachCloseSignalIsNotedAndWakesTheLoop) {
    // Once installed, each of the three signals sets the flag and makes the descriptor readable.
    sys::InstallCloseSignals();
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        sys::ClearCloseRequest();
        EXPECT_FALSE(sys::CloseRequested());
        std::raise(signal);  // the process lives on
        EXPECT_TRUE(sys::CloseRequested()) << signal;
        pollfd wake{sys::CloseSignalDescriptor(), POLLIN, 0};
        // A zero timeout checks readiness without blocking the test.
        EXPECT_EQ(::poll(&wake, 1, 0), 1);
        EXPECT_TRUE(sys::TakeCloseSignals());
        EXPECT_FALSE(sys::TakeCloseSignals());  // read away
    }
    sys::ClearCloseRequest();
    sys::RequestClose();  // the program's own request wakes no loop
    EXPECT_TRUE(sys::CloseRequested());
    EXPECT_FALSE(sys::TakeCloseSignals());
    // Leaving the flag clear keeps later tests from starting with a close request.
    sys::ClearCloseRequest();
}

}  // namespace
