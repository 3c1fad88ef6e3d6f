// Starts the program of one case with exactly the standard handles the case
// names, waits for it with a time limit, and collects what it wrote. Each
// platform does this in a file of its own: process_posix.cpp and
// process_windows.cpp.

#ifndef RUN_CASE_PROCESS_H
#define RUN_CASE_PROCESS_H

#include <string>
#include <utility>
#include <vector>

constexpr int limit_seconds = 10;

// A line of the table.
struct Case {
    std::string name, where, input, output, start, want;
    std::vector<std::string> args;
};

struct Result {
    std::string failure; // why the program could not be started
    std::string skipped; // why the case cannot run on this system
    bool killed = false; // still running at the time limit
    bool zero = false;   // exited with status 0
    std::string status;
    std::string out, err;
};

inline Result failed(std::string why)
{
    Result r;
    r.failure = std::move(why);
    return r;
}

// The platform's name in the table's where column: posix or windows.
extern const char *const platform;

// The driver's own arguments, in UTF-8.
std::vector<std::string> arguments(int argc, char **argv);

// Runs cmd, the program and its arguments, as case c says.
Result run(const Case &c, const std::vector<std::string> &cmd);

#endif
