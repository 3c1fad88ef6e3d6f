// Starts a case's program on POSIX systems: posix_spawnp with the standard
// handles the case names, and a pseudo-terminal where it asks for one.
// Standard error is a pipe, so that a limit on file sizes leaves it alone.

#include "process.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ; // NOLINT: POSIX has programs declare it

namespace
{

// A device that every write fails on; Linux has it, not every POSIX system.
constexpr const char *full = "/dev/full";

std::string error(const char *what)
{
    return std::string(what) + " failed: " + std::strerror(errno);
}

// A descriptor of the driver's own: above the standard three, and closed in
// the program unless it is handed over as one of them.
class Fd
{
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd < 0 ? -1 : fcntl(fd, F_DUPFD_CLOEXEC, 3))
    {
        if (fd >= 0) {
            close(fd);
        }
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    Fd(Fd &&o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
    Fd &operator=(Fd &&o) noexcept
    {
        std::swap(fd_, o.fd_);
        return *this;
    }
    ~Fd() { reset(); }
    void reset()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = -1;
    }
    [[nodiscard]] int get() const { return fd_; }

  private:
    int fd_ = -1;
};

Fd temp_file()
{
    const char *dir = std::getenv("TMPDIR");
    std::string name =
        std::string(dir != nullptr ? dir : "/tmp") + "/run_caseXXXXXX";
    Fd fd(mkstemp(name.data()));
    unlink(name.c_str());
    return fd;
}

std::string read_back(const Fd &fd)
{
    std::string s;
    std::array<char, 4096> buf = {};
    ssize_t n = 0;
    lseek(fd.get(), 0, SEEK_SET);
    while ((n = read(fd.get(), buf.data(), buf.size())) > 0) {
        s.append(buf.data(), static_cast<std::size_t>(n));
    }
    return s;
}

// Reads what is ready on the descriptors into the strings beside them,
// waiting at most ms for the first byte; false once nothing came.
// A descriptor at its end or in error is reset. select, as macOS's poll
// does not wait on devices.
bool read_ready(std::vector<std::pair<Fd *, std::string *>> &from, long ms)
{
    fd_set ready;
    FD_ZERO(&ready);
    int top = -1;
    for (const auto &f : from) {
        if (f.first->get() >= 0) {
            FD_SET(f.first->get(), &ready);
            top = std::max(top, f.first->get());
        }
    }
    if (top < 0) {
        return false;
    }
    timeval wait = {ms / 1000, (ms % 1000) * 1000};
    if (select(top + 1, &ready, nullptr, nullptr, &wait) <= 0) {
        return false;
    }
    std::array<char, 4096> buf = {};
    for (auto &f : from) {
        const int fd = f.first->get();
        if (fd < 0 || !FD_ISSET(fd, &ready)) {
            continue;
        }
        const ssize_t n = read(fd, buf.data(), buf.size());
        if (n <= 0) {
            f.first->reset();
        } else {
            f.second->append(buf.data(), static_cast<std::size_t>(n));
        }
    }
    return true;
}

// The program's standard handles, and the ends the driver holds: the input
// pipe's writing end, standard error's reading end and the terminal's
// controlling side.
struct Handles {
    Fd in, out, err, writer, errors, master, terminal;
};

std::string open_terminal(Handles &h)
{
    h.master = Fd(posix_openpt(O_RDWR | O_NOCTTY));
    if (h.master.get() < 0 || grantpt(h.master.get()) != 0 ||
        unlockpt(h.master.get()) != 0) {
        return error("opening a pseudo-terminal");
    }
    h.terminal = Fd(open(ptsname(h.master.get()), O_RDWR | O_NOCTTY));
    if (h.terminal.get() < 0) {
        return error("opening the pseudo-terminal's other side");
    }
    return "";
}

std::string connect(const Case &c, Handles &h, posix_spawn_file_actions_t *fa)
{
    if (c.input == "tty" || c.output == "tty") {
        std::string why = open_terminal(h);
        if (!why.empty()) {
            return why;
        }
    }
    if (c.input == "null") {
        posix_spawn_file_actions_addopen(fa, 0, "/dev/null", O_RDONLY, 0);
    } else if (c.input == "closed") {
        posix_spawn_file_actions_addclose(fa, 0);
    } else if (c.input == "pipe") {
        std::array<int, 2> p = {};
        if (pipe(p.data()) != 0) {
            return error("pipe");
        }
        h.in = Fd(p[0]);
        h.writer = Fd(p[1]);
        posix_spawn_file_actions_adddup2(fa, h.in.get(), 0);
    } else if (c.input == "tty") {
        posix_spawn_file_actions_adddup2(fa, h.terminal.get(), 0);
    } else {
        return "no input '" + c.input + "' on POSIX";
    }

    if (c.output == "file" || c.output == "capped") {
        h.out = temp_file();
        posix_spawn_file_actions_adddup2(fa, h.out.get(), 1);
    } else if (c.output == "broken") {
        std::array<int, 2> p = {};
        if (pipe(p.data()) != 0) {
            return error("pipe");
        }
        close(p[0]);
        h.out = Fd(p[1]);
        posix_spawn_file_actions_adddup2(fa, h.out.get(), 1);
    } else if (c.output == "closed") {
        posix_spawn_file_actions_addclose(fa, 1);
    } else if (c.output == "full") {
        posix_spawn_file_actions_addopen(fa, 1, full, O_WRONLY, 0);
    } else if (c.output == "tty") {
        posix_spawn_file_actions_adddup2(fa, h.terminal.get(), 1);
    } else {
        return "no output '" + c.output + "' on POSIX";
    }
    if (h.out.get() < 0 && c.output != "closed" && c.output != "full" &&
        c.output != "tty") {
        return error("making a temporary file");
    }
    std::array<int, 2> p = {};
    if (pipe(p.data()) != 0) {
        return error("pipe");
    }
    h.errors = Fd(p[0]);
    h.err = Fd(p[1]);
    posix_spawn_file_actions_adddup2(fa, h.err.get(), 2);
    return "";
}

} // namespace

const char *const platform = "posix";

std::vector<std::string> arguments(int argc, char **argv)
{
    return {argv, argv + argc};
}

Result run(const Case &c, const std::vector<std::string> &cmd)
{
    if (c.output == "full" && access(full, W_OK) != 0) {
        Result r;
        r.skipped =
            std::string("no writable ") + full + ": " + std::strerror(errno);
        return r;
    }
    Handles h;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    std::string why;
    if (c.start == "bare") {
        for (int fd = 0; fd < 3; ++fd) {
            posix_spawn_file_actions_addclose(&fa, fd);
        }
    } else if (c.start == "-") {
        why = connect(c, h, &fa);
    } else {
        why = "no start '" + c.start + "' on POSIX";
    }
    std::vector<std::string> words = cmd;
    std::vector<char *> argv(words.size() + 1, nullptr);
    std::transform(words.begin(), words.end(), argv.begin(),
                   [](std::string &w) { return w.data(); });
    // A limit on file sizes holds for what the driver starts, and the
    // driver writes no file while it is set.
    rlimit size = {};
    getrlimit(RLIMIT_FSIZE, &size);
    rlimit capped = size;
    capped.rlim_cur = 0;
    pid_t pid = 0;
    if (why.empty()) {
        if (c.output == "capped" && setrlimit(RLIMIT_FSIZE, &capped) != 0) {
            why = error("limiting file sizes");
        } else {
            const int e =
                posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
            if (c.output == "capped") {
                setrlimit(RLIMIT_FSIZE, &size);
            }
            if (e != 0) {
                why = "cannot start " + cmd[0] + ": " + std::strerror(e);
            }
        }
    }
    posix_spawn_file_actions_destroy(&fa);
    if (!why.empty()) {
        return failed(why);
    }
    h.in.reset();
    h.err.reset();
    if (c.output == "broken") {
        h.out.reset();
    }

    // Standard error and the terminal are read while the program runs. The
    // driver holds the terminal's other side open until it has read it all:
    // on macOS and the BSDs the last close of that side throws away what is
    // still queued.
    Result r;
    std::string shown;
    std::vector<std::pair<Fd *, std::string *>> from = {{&h.errors, &r.err}};
    if (c.output == "tty") {
        from.emplace_back(&h.master, &shown);
    }
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            r.killed = true;
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        read_ready(from, 5);
    }
    // What the program wrote before it ended may still be on its way; the
    // pipe ends once nobody holds its writing end.
    while (std::chrono::steady_clock::now() < deadline &&
           read_ready(from, 250)) {
    }
    h.terminal.reset();
    if (WIFEXITED(st)) {
        r.zero = WEXITSTATUS(st) == 0;
        r.status = "exit status " + std::to_string(WEXITSTATUS(st));
    } else {
        r.status = "killed by signal " + std::to_string(WTERMSIG(st)) + " (" +
                   strsignal(WTERMSIG(st)) + ")";
    }
    if (c.output == "file" || c.output == "capped") {
        r.out = read_back(h.out);
    } else if (c.output == "tty") {
        r.out = shown;
    }
    return r;
}
