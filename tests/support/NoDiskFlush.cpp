// A test program's flush to the disk: answered as the system answers it
// (EBADF for no open file, EINVAL for a pipe or socket, which cannot be
// flushed), but nothing is flushed. Only a power cut could tell a flushed
// entry from one still in the page cache, and no test cuts the power: a
// save's stops, crashes and kills all leave the page cache to the next look.
// A test that refuses a flush does it through the stepping fake, before the
// call. Defined here, the program's own, it stands in for the C library's for
// every caller in the process.
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        errno = EINVAL;
        return -1;
    }
    return 0;
}
