// Counts the entries of a built-in list that occur again later in it.

#include <csignal>
#include <cstdio>

int main()
{
    // A write that the system refuses is a failed write and nothing more,
    // as on Windows: POSIX systems would otherwise end the program with a
    // signal for a pipe that nobody reads or a file past its size limit.
#ifdef SIGPIPE
    (void)std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
    (void)std::signal(SIGXFSZ, SIG_IGN);
#endif

    const int arr[9] = {2, 4, 5, 6, 4, 8, 9, 2, 2};
    int count = 0;

    for (int i = 0, size = 9; i < size; ++i) {
        const int it = arr[i];
        for (int i2 = i + 1; i2 < size; ++i2) {
            const int it2 = arr[i2];
            if (it == it2) {
                // Each entry counts once, however many later copies it has.
                ++count;
                break;
            }
        }
    }

    std::printf("%d duplicates found.", count);
    return 0;
}
