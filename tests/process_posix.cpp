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

// A descriptor that the driver reads while the program runs, and what it
// has read from it.
struct Stream {
    Fd *fd;
    std::string *text;
};

// Reads one chunk of a stream that is ready; at its end or in error, lets it
// go.
void read_chunk(Stream &s)
{
    std::array<char, 4096> buf = {};
    const ssize_t n = read(s.fd->get(), buf.data(), buf.size());
    if (n <= 0) {
        s.fd->reset();
    } else {
        s.text->append(buf.data(), static_cast<std::size_t>(n));
    }
}

// Puts the streams still open into the set, and returns the highest
// descriptor, or -1 for none.
int watch(const std::vector<Stream> &streams, fd_set &set)
{
    FD_ZERO(&set);
    int top = -1;
    for (const Stream &s : streams) {
        if (s.fd->get() >= 0) {
            FD_SET(s.fd->get(), &set);
            top = std::max(top, s.fd->get());
        }
    }
    return top;
}

// Reads what is ready on the streams, waiting at most ms for the first
// byte; false once nothing came. select, as macOS's poll does not wait on
// devices.
bool read_ready(std::vector<Stream> &streams, long ms)
{
    fd_set ready;
    const int top = watch(streams, ready);
    // Field by field: the fields' types differ between systems.
    timeval wait = {};
    wait.tv_sec = ms / 1000;
    wait.tv_usec = static_cast<suseconds_t>((ms % 1000) * 1000);
    if (top < 0 || select(top + 1, &ready, nullptr, nullptr, &wait) <= 0) {
        return false;
    }
    for (Stream &s : streams) {
        if (s.fd->get() >= 0 && FD_ISSET(s.fd->get(), &ready)) {
            read_chunk(s);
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

// Starts the program. A limit on file sizes holds for what the driver
// starts, and the driver writes no file while it is set.
std::string spawn(const Case &c, const posix_spawn_file_actions_t *fa,
                  const std::vector<char *> &argv, pid_t &pid)
{
    rlimit size = {};
    getrlimit(RLIMIT_FSIZE, &size);
    rlimit capped = size;
    capped.rlim_cur = 0;
    const bool cap = c.output == "capped";
    if (cap && setrlimit(RLIMIT_FSIZE, &capped) != 0) {
        return error("limiting file sizes");
    }
    const int e =
        posix_spawnp(&pid, argv[0], fa, nullptr, argv.data(), environ);
    if (cap) {
        setrlimit(RLIMIT_FSIZE, &size);
    }
    return e == 0 ? ""
                  : std::string("cannot start ") + argv[0] + ": " +
                        std::strerror(e);
}

// Waits for the program within the time limit, reading the streams while
// it runs, and returns its wait status. The driver holds the terminal's
// other side open until it has read it all: on macOS and the BSDs the last
// close of that side throws away what is still queued.
int collect(pid_t pid, std::vector<Stream> &streams, Result &r)
{
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(limit_seconds);
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            r.killed = true;
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            return st;
        }
        read_ready(streams, 5);
    }
    // What the program wrote before it ended may still be on its way; the
    // pipe ends once nobody holds its writing end.
    while (std::chrono::steady_clock::now() < deadline &&
           read_ready(streams, 250)) {
    }
    return st;
}

void describe(int st, Result &r)
{
    if (WIFEXITED(st)) {
        r.zero = WEXITSTATUS(st) == 0;
        r.status = "exit status " + std::to_string(WEXITSTATUS(st));
    } else {
        r.status = "killed by signal " + std::to_string(WTERMSIG(st)) + " (" +
                   strsignal(WTERMSIG(st)) + ")";
    }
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
    pid_t pid = 0;
    if (why.empty()) {
        why = spawn(c, &fa, argv, pid);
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
    std::vector<Stream> streams = {{&h.errors, &r.err}};
    if (c.output == "tty") {
        streams.push_back({&h.master, &shown});
    }
    const int st = collect(pid, streams, r);
    h.terminal.reset();
    describe(st, r);
    if (c.output == "file" || c.output == "capped") {
        r.out = read_back(h.out);
    } else if (c.output == "tty") {
        r.out = shown;
    }
    return r;
}
