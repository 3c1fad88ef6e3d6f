// The least that a run of the program can cost: the two signals of a
// refused write ignored, as the program must, and the sentence in one
// write(2), with none of the C library's buffered output. Built with the
// program's own flags and linkage, and measured beside it by the benchmark,
// never run as a test.

#include <csignal>
#include <unistd.h>

int main()
{
    (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
    const ssize_t n = write(1, "3 duplicates found.", 19);
    return n == 19 ? 0 : 1;
}
