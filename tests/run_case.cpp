// Runs one case of the test table against the program and says which check
// failed, and why.
//
// usage: run_case TABLE NAME [--want TEXT] [PREFIX...] PROGRAM
//
// PREFIX is put in front of the program, such as valgrind. --want replaces
// the standard output the table wants, for builds of the program that hold
// another list. The table and the checks are the same everywhere; how the
// program is started is the platform's own (process.h). A case that needs
// what this system lacks exits 77, which CTest reports as skipped.

#include "process.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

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
    if (!r.skipped.empty()) {
        std::printf("%s: skipped: %s\n", name, r.skipped.c_str());
        return 77;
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
