// Compiled with a program's own flags to show that they protect the stack:
// its buffer is filled at run time, so no compiler can fold it away. It is
// inspected as an object file, never linked or run.

#include <array>
#include <cstdio>

int main()
{
    std::array<char, 64> line = {};
    if (std::fgets(line.data(), line.size(), stdin) == nullptr) {
        return 1;
    }
    return std::fputs(line.data(), stdout) < 0 ? 1 : 0;
}
