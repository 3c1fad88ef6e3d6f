// Starts a case's program on Windows: CreateProcessW with the standard
// handles the case names, the arguments quoted as the C runtime parses them.

#include "process.h"

#include <windows.h>

#include <shellapi.h>

#include <array>
#include <cstdio>

namespace
{

// The first call only measures and the second fills the buffer. An empty string returns early
// because the API rejects a length of zero.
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

// Call this right after the failed call, since later API calls can overwrite the last error.
std::string error(const char *what)
{
    return std::string(what) + " failed: Windows error " +
           std::to_string(GetLastError());
}

// One argument quoted by the rules the Microsoft C runtime parses it with:
// backslashes are literal unless they come before a quote.
std::wstring quote(const std::wstring &arg)
{
    // An empty argument has to be quoted too, or it would vanish from the command line.
    if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return arg;
    }
    std::wstring q = L"\"";
    // Backslashes are held back and counted until the next character shows whether they need
    // doubling.
    std::size_t slashes = 0;
    for (const wchar_t ch : arg) {
        if (ch == L'\\') {
            ++slashes;
            continue;
        }
        // Before a quote the run is doubled and one more backslash escapes the quote: a\"b has a
        // run of one, so three are written, giving "a\\\"b". Before other characters the run stays
        // as it is.
        q.append(ch == L'"' ? 2 * slashes + 1 : slashes, L'\\');
        q += ch;
        slashes = 0;
    }
    q.append(2 * slashes, L'\\');
    return q + L"\"";
}

// Sole owner of a Windows handle, closed on destruction. Null means there is none.
class Handle
{
  public:
    Handle() = default;
    // CreateFileW reports failure as INVALID_HANDLE_VALUE; turning that into null leaves callers
    // one value to test.
    explicit Handle(HANDLE h) : h_(h == INVALID_HANDLE_VALUE ? nullptr : h) {}
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    Handle(Handle &&o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    // After the swap the source holds the old handle and closes it when it is destroyed.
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
    // GetTempFileNameW has already created the file to reserve its name, hence CREATE_ALWAYS.
    // Deletion waits until the last handle is closed, including the one the program inherits.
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
    // The inherited handle shares its file position with this one, so the position stands where
    // the program stopped writing.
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
    // The writer stays open for the whole of run and nothing is written to it, so a program
    // reading the pipe waits instead of seeing end of file.
    Handle in, out, err, writer;
};

// Fills h as the case asks and returns an empty string, or the reason it could not. A stream named
// "closed" keeps its null handle.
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
        // The program must not inherit the writing end, or it would itself hold its own input pipe
        // open.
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
        // With the only reading end gone before the program starts, its writes to standard output
        // fail.
        CloseHandle(rd);
        h.out = Handle(wr);
    } else if (c.output != "closed") {
        return "no output '" + c.output + "' on Windows";
    }
    h.err = temp_file(&inherit);
    // A null handle counts as a failure only where the case did not ask for "closed".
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
        // This also holds after an empty first argument, because quote returns at least two quote
        // marks.
        if (!line.empty()) {
            line += L' ';
        }
        line += quote(wargs.back());
    }
    int n = 0;
    // Parsing the line back proves the quoting. The first word follows simpler rules in which a
    // backslash does not escape a quote, so a program name containing a quote fails here.
    LPWSTR *parsed = CommandLineToArgvW(line.c_str(), &n);
    bool same =
        parsed != nullptr && static_cast<std::size_t>(n) == wargs.size();
    for (int i = 0; same && i < n; ++i) {
        same = wargs[static_cast<std::size_t>(i)] == parsed[i];
    }
    LocalFree(static_cast<HLOCAL>(parsed));
    return same ? line : L"";
}

} // namespace

const char *const platform = "windows";

// The driver's own arguments in UTF-8, whatever the code page.
std::vector<std::string> arguments(int /*argc*/, char ** /*argv*/)
{
    int n = 0;
    // The wide command line is read because argv arrives in the process's code page. If parsing
    // fails the list stays empty, and main prints its usage.
    LPWSTR *w = CommandLineToArgvW(GetCommandLineW(), &n);
    std::vector<std::string> args;
    for (int i = 0; i < n && w != nullptr; ++i) {
        args.push_back(narrow(w[i]));
    }
    LocalFree(static_cast<HLOCAL>(w));
    return args;
}

Result run(const Case &c, const std::vector<std::string> &cmd)
{
    Handles h;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    DWORD flags = 0;
    BOOL inherit = TRUE;
    // This start skips connect, so the case's input and output names open nothing and h stays
    // empty.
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
    // Not const, because CreateProcessW may modify the buffer it is given.
    std::wstring line = command_line(cmd);
    if (line.empty()) {
        return failed("the command line would not give the program its "
                      "arguments");
    }

    PROCESS_INFORMATION pi = {};
    if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, inherit, flags,
                       nullptr, nullptr, &si, &pi) == FALSE) {
        // The length is reported because Windows limits a command line to 32,767 characters.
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
        // TerminateProcess only requests the end; without this wait the exit code and the captured
        // files might not be final. The exit code of 1 also makes main report a nonzero status.
        WaitForSingleObject(pi.hProcess, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    r.zero = code == 0;
    std::array<char, 16> hex = {};
    (void)std::snprintf(hex.data(), hex.size(), "0x%08lX",
                        static_cast<unsigned long>(code));
    // Both forms are given because crash codes are easier to recognise in hex: 3221225477 is
    // 0xC0000005, an access violation.
    r.status = "exit status " + std::to_string(code) + " (" + hex.data() + ")";
    if (c.output == "file") {
        r.out = read_back(h.out);
    }
    // A bare start has no error file, so r.err stays empty and main's standard error check passes.
    if (h.err.get() != nullptr) {
        r.err = read_back(h.err);
    }
    return r;
}
