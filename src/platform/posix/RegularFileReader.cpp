#include "platform/posix/RegularFileReader.h"

#include "platform/posix/FileDescriptor.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

std::optional<QByteArray> readRegularFile(const QString& path, qsizetype maxBytes) {
    const FileDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen())
        return std::nullopt;
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > maxBytes)
        return std::nullopt;
    // Room for what fstat saw and one byte more, which tells a file that grew since: never the
    // whole bound, which may be far larger than the file.
    QByteArray data(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype total = 0;
    for (;;) {
        const ssize_t count =
            ::read(file.get(), data.data() + total, static_cast<size_t>(data.size() - total));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return std::nullopt;
        if (count == 0)
            break;
        total += count;
        if (total > maxBytes)
            return std::nullopt; // it grew past the bound since fstat
        if (total == data.size())
            data.resize(std::min(data.size() * 2, maxBytes + 1));
    }
    data.truncate(total);
    return data;
}
