// Runs one case of the test table against the program and says which check
// failed, and why.
//
// usage: run_case TABLE NAME [--want TEXT] [PREFIX...] PROGRAM
//
// PREFIX is put in front of the program, such as valgrind. --want replaces
// the standard output the table wants, for builds of the program that hold
// another list. The POSIX and the Windows halves below each start the program
// with exactly the standard handles the case names and wait for it, with a
// time limit; the checks are the same on both.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#else
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
extern char **environ; // NOLINT: POSIX has programs declare it
#endif

namespace
{

constexpr int limit_seconds = 10;

struct Case {
    std::string name, where, input, output, start, want;
    std::vector<std::string> args;
};

struct Result {
    std::string failure; // why the program could not be started
    bool killed = false; // still running at the time limit
    bool zero = false;   // exited with status 0
    std::string status;
    std::string out, err;
};

Result failed(std::string why)
{
    Result r;
    r.failure = std::move(why);
    return r;
}

// A table line in words: split at blanks, '...' quotes, and an unquoted
// FROM..TO stands for the numbers from FROM to TO.
bool split(const std::string &line, std::vector<std::string> &words)
{
    std::size_t at = 0;
    for (;;) {
        at = line.find_first_not_of(" \t\r", at);
        if (at == std::string::npos) {
            return true;
        }
        if (line[at] == '\'') {
            const std::size_t end = line.find('\'', at + 1);
            if (end == std::string::npos) {
                return false;
            }
            words.push_back(line.substr(at + 1, end - at - 1));
            at = end + 1;
            continue;
        }
        const std::size_t end = line.find_first_of(" \t\r", at);
        const std::string word = line.substr(at, end - at);
        at = end;
        const std::size_t dots = word.find("..");
        if (dots != std::string::npos && dots > 0 &&
            word.find_first_not_of("0123456789.") == std::string::npos) {
            const long to = std::stol(word.substr(dots + 2));
            for (long n = std::stol(word.substr(0, dots)); n <= to; ++n) {
                words.push_back(std::to_string(n));
            }
        } else {
            words.push_back(word);
        }
    }
}

std::string find(const std::string &table, const std::string &name, Case &c)
{
    std::ifstream in(std::filesystem::u8path(table), std::ios::binary);
    if (!in) {
        return "cannot read " + table;
    }
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> w;
        if (line.empty() || line[0] == '#' || !split(line, w) || w.empty() ||
            w[0] != name) {
            continue;
        }
        if (w.size() < 6) {
            return "case " + name + " has fewer than six fields";
        }
        c = {w[0], w[1], w[2], w[3], w[4], w[5], {w.begin() + 6, w.end()}};
        return "";
    }
    return "no case " + name + " in " + table;
}

// Bytes as C would write them, so that a line ending or a stray byte shows.
std::string shown(const std::string &bytes)
{
    std::string s = "\"";
    for (const char ch : bytes) {
        const auto u = static_cast<unsigned char>(ch);
        if (ch == '\n') {
            s += "\\n";
        } else if (ch == '\r') {
            s += "\\r";
        } else if (ch == '"' || ch == '\\') {
            s += '\\';
            s += ch;
        } else if (u < 0x20 || u >= 0x7f) {
            constexpr std::string_view hex = "0123456789abcdef";
            s += "\\x";
            s += hex[u >> 4U];
            s += hex[u & 15U];
        } else {
            s += ch;
        }
    }
    return s + "\"";
}

#ifdef _WIN32

constexpr const char *platform = "windows";

std::wstring wide(const std::string &s)
{
    if (s.empty()) {
        return {};
    }
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(),
                                      static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, s.data(),
                        static_cast<int>(s.size()), w.data(), n);
    return w;
}

std::string narrow(const std::wstring &w)
{
    if (w.empty()) {
        return {};
    }
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()),
                            nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()),
                        s.data(), n, nullptr, nullptr);
    return s;
}

// The driver's own arguments in UTF-8, whatever the code page.
std::vector<std::string> arguments(int /*argc*/, char ** /*argv*/)
{
    int n = 0;
    LPWSTR *w = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 0; i < n && w != nullptr; ++i) {
        args.push_back(narrow(w[i]));
    }
    LocalFree(static_cast<HLOCAL>(w));
    return args;
}

std::string error(const char *what)
{
    return std::string(what) + " failed: Windows error " +
           std::to_string(GetLastError());
}

// One argument quoted by the rules the Microsoft C runtime parses it with:
// backslashes are literal unless they come before a quote.
std::wstring quote(const std::wstring &arg)
{
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring q = L"\"";
    std::size_t slashes = 0;
    for (const wchar_t ch : arg) {
        if (ch == L'\\') {
            ++slashes;
            continue;
        }
        q.append(ch == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        q += ch;
        slashes = 0;
    }
    q.append(2 * slashes, L'\\');
    return q + L"\"";
}

class Handle
{
  public:
    Handle() = default;
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    Handle(Handle &&o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    Handle &operator=(Handle &&o) noexcept
    {
        std::swap(h_, o.h_);
        return *this;
    }
    ~Handle()
    {
        if (h_ != nullptr) {
            CloseHandle(h_);
        }
    }
    [[nodiscard]] HANDLE get() const { return h_; }

  private:
    HANDLE h_ = nullptr;
};

Handle open_nul(DWORD access, SECURITY_ATTRIBUTES *sa)
{
    return Handle(CreateFileW(L"NUL", access,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, sa,
                              OPEN_EXISTING, 0, nullptr));
}

// A file that the program writes through its inherited handle and that goes
// away when the driver closes it.
Handle temp_file(SECURITY_ATTRIBUTES *sa)
{
    std::array<wchar_t, MAX_PATH + 1> dir = {};
    std::array<wchar_t, MAX_PATH + 1> name = {};
    if (GetTempPathW(MAX_PATH + 1, dir.data()) == 0 ||
        GetTempFileNameW(dir.data(), L"run", 0, name.data()) == 0) {
        return {};
    }
    return Handle(CreateFileW(
        name.data(), GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, sa,
        CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
        nullptr));
}

std::string read_back(const Handle &h)
{
    std::string s;
    std::array<char, 4096> buf = {};
    DWORD n = 0;
    SetFilePointer(h.get(), 0, nullptr, FILE_BEGIN);
    while (ReadFile(h.get(), buf.data(), static_cast<DWORD>(buf.size()), &n,
                    nullptr) != FALSE &&
           n > 0) {
        s.append(buf.data(), n);
    }
    return s;
}

// The program's standard handles, and the pipe's end the driver holds.
struct Handles {
    Handle in, out, err, writer;
};

std::string connect(const Case &c, Handles &h)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE rd = nullptr;
    HANDLE wr = nullptr;
    if (c.input == "null") {
        h.in = open_nul(GENERIC_READ, &inherit);
    } else if (c.input == "pipe") {
        if (CreatePipe(&rd, &wr, &inherit, 0) == FALSE) {
            return error("CreatePipe");
        }
        h.in = Handle(rd);
        h.writer = Handle(wr);
        SetHandleInformation(wr, HANDLE_FLAG_INHERIT, 0);
    } else if (c.input != "closed") {
        return "no input '" + c.input + "' on Windows";
    }

    if (c.output == "file") {
        h.out = temp_file(&inherit);
    } else if (c.output == "nul") {
        h.out = open_nul(GENERIC_WRITE, &inherit);
    } else if (c.output == "broken") {
        if (CreatePipe(&rd, &wr, &inherit, 0) == FALSE) {
            return error("CreatePipe");
        }
        CloseHandle(rd);
        h.out = Handle(wr);
    } else if (c.output != "closed") {
        return "no output '" + c.output + "' on Windows";
    }
    h.err = temp_file(&inherit);
    const bool have_in = c.input == "closed" || h.in.get() != nullptr;
    const bool have_out = c.output == "closed" || h.out.get() != nullptr;
    if (!have_in || !have_out || h.err.get() == nullptr) {
        return error("opening the standard handles");
    }
    return "";
}

// The command line that gives the program exactly these arguments, or an
// empty one where Windows would parse it back otherwise.
std::wstring command_line(const std::vector<std::string> &cmd)
{
    std::wstring line;
    std::vector<std::wstring> wargs;
    wargs.reserve(cmd.size());
    for (const std::string &a : cmd) {
        wargs.push_back(wide(a));
        if (!line.empty()) {
            line += L' ';
        }
        line += quote(wargs.back());
    }
    int n = 0;
    LPWSTR *parsed = CommandLineToArgvW(line.c_str(), &n);
    bool same =
        parsed != nullptr && static_cast<std::size_t>(n) == wargs.size();
    for (int i = 0; same && i < n; ++i) {
        same = wargs[static_cast<std::size_t>(i)] == parsed[i];
    }
    LocalFree(static_cast<HLOCAL>(parsed));
    return same ? line : L"";
}

Result run(const Case &c, const std::vector<std::string> &cmd)
{
    Handles h;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    DWORD flags = 0;
    BOOL inherit = TRUE;
    if (c.start == "bare") {
        // As a parent without a console starts it: no console, no handle.
        flags = DETACHED_PROCESS;
        inherit = FALSE;
    } else {
        if (c.start == "nowindow") {
            flags = CREATE_NO_WINDOW;
        } else if (c.start != "-") {
            return failed("no start '" + c.start + "' on Windows");
        }
        const std::string why = connect(c, h);
        if (!why.empty()) {
            return failed(why);
        }
        si.hStdInput = h.in.get();
        si.hStdOutput = h.out.get();
        si.hStdError = h.err.get();
    }
    std::wstring line = command_line(cmd);
    if (line.empty()) {
        return failed("the command line would not give the program its "
                      "arguments");
    }

    PROCESS_INFORMATION pi = {};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, flags,
                       nullptr, nullptr, &si, &pi) == FALSE) {
        return failed(error("CreateProcessW") + " (command line of " +
                      std::to_string(line.size()) + " characters)");
    }
    const Handle process(pi.hProcess);
    const Handle thread(pi.hThread);
    Result r;
    if (WaitForSingleObject(pi.hProcess, limit_seconds * 1000) ==
        WAIT_TIMEOUT) {
        r.killed = true;
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    r.zero = code == 0;
    std::array<char, 16> hex = {};
    (void)std::snprintf(hex.data(), hex.size(), "0x%08lX",
                        static_cast<unsigned long>(code));
    r.status = "exit status " + std::to_string(code) + " (" + hex.data() + ")";
    if (c.output == "file") {
        r.out = read_back(h.out);
    }
    if (h.err.get() != nullptr) {
        r.err = read_back(h.err);
    }
    return r;
}

#else

constexpr const char *platform = "posix";

std::vector<std::string> arguments(int argc, char **argv)
{
    return {argv, argv + argc};
}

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

// What the program wrote to the terminal: the terminal reports an error once
// its other side is closed and nothing is left to read.
std::string read_terminal(const Fd &master)
{
    std::string s;
    std::array<char, 4096> buf = {};
    pollfd p = {master.get(), POLLIN, 0};
    while (poll(&p, 1, 1000) > 0) {
        const ssize_t n = read(master.get(), buf.data(), buf.size());
        if (n <= 0) {
            break;
        }
        s.append(buf.data(), static_cast<std::size_t>(n));
    }
    return s;
}

// The program's standard handles, and the ends the driver holds: the pipe's
// writing end and the terminal's controlling side.
struct Handles {
    Fd in, out, err, writer, master, terminal;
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

    if (c.output == "file") {
        h.out = temp_file();
        posix_spawn_file_actions_adddup2(fa, h.out.get(), 1);
    } else if (c.output == "closed") {
        posix_spawn_file_actions_addclose(fa, 1);
    } else if (c.output == "full") {
        posix_spawn_file_actions_addopen(fa, 1, "/dev/full", O_WRONLY, 0);
    } else if (c.output == "tty") {
        posix_spawn_file_actions_adddup2(fa, h.terminal.get(), 1);
    } else {
        return "no output '" + c.output + "' on POSIX";
    }
    h.err = temp_file();
    posix_spawn_file_actions_adddup2(fa, h.err.get(), 2);
    if ((c.output == "file" && h.out.get() < 0) || h.err.get() < 0) {
        return error("making a temporary file");
    }
    return "";
}

Result run(const Case &c, const std::vector<std::string> &cmd)
{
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
        const int e =
            posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ);
        if (e != 0) {
            why = "cannot start " + cmd[0] + ": " + std::strerror(e);
        }
    }
    posix_spawn_file_actions_destroy(&fa);
    if (!why.empty()) {
        return failed(why);
    }
    h.terminal.reset();
    h.in.reset();

    Result r;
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
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(st)) {
        r.zero = WEXITSTATUS(st) == 0;
        r.status = "exit status " + std::to_string(WEXITSTATUS(st));
    } else {
        r.status = "killed by signal " + std::to_string(WTERMSIG(st)) + " (" +
                   strsignal(WTERMSIG(st)) + ")";
    }
    if (c.output == "file") {
        r.out = read_back(h.out);
    } else if (c.output == "tty") {
        r.out = read_terminal(h.master);
    }
    if (h.err.get() >= 0) {
        r.err = read_back(h.err);
    }
    return r;
}

#endif

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args = arguments(argc, argv);
    if (args.size() < 4) {
        std::printf("usage: run_case TABLE NAME [--want TEXT] [PREFIX...] "
                    "PROGRAM\n");
        return 2;
    }
    Case c;
    const std::string why = find(args[1], args[2], c);
    if (!why.empty()) {
        std::printf("%s\n", why.c_str());
        return 2;
    }
    auto first = args.begin() + 3;
    if (*first == "--want" && args.size() >= 6) {
        c.want = first[1];
        first += 2;
    }
    if (c.where != "all" && c.where != platform) {
        std::printf("%s: a case for %s, not %s\n", c.name.c_str(),
                    c.where.c_str(), platform);
        return 2;
    }
    std::vector<std::string> cmd(first, args.end());
    cmd.insert(cmd.end(), c.args.begin(), c.args.end());

    const auto began = std::chrono::steady_clock::now();
    const Result r = run(c, cmd);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - began)
                        .count();
    const char *name = c.name.c_str();
    if (!r.failure.empty()) {
        std::printf("%s: %s\n", name, r.failure.c_str());
        return 1;
    }
    bool ok = true;
    if (r.killed) {
        std::printf("%s: still running after %d s, killed\n", name,
                    limit_seconds);
        ok = false;
    }
    if (!r.zero) {
        std::printf("%s: %s, want 0\n", name, r.status.c_str());
        ok = false;
    }
    if (!r.err.empty()) {
        std::printf("%s: wrote to standard error: %s\n", name,
                    shown(r.err).c_str());
        ok = false;
    }
    if (c.want != "-" && r.out != c.want) {
        std::printf("%s: standard output differs\n  want: %s\n   got: %s\n",
                    name, shown(c.want).c_str(), shown(r.out).c_str());
        ok = false;
    }
    if (ok) {
        std::printf("%s: ok in %lld ms\n", name, static_cast<long long>(ms));
    }
    return ok ? 0 : 1;
}
