#include "shell/ReadableFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include "ini/FileErrorMessage.h"

// A directory opens as a file does; it is told apart so that its load says what it is.
std::string UnreadableFileProblem(const std::string& fileName) {
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return FileErrorMessage(fileName, errno, false);
    }
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    ::close(fd);
    return regular ? std::string() : FileErrorMessage(fileName, EISDIR, false);
}
