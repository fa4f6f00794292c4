#include "ground/savefile.h"

#include <system_error>

namespace {

// The reason the user is told of a write that failed. A write that stores less than it was given
// carries no error of its own: the file system had no room left, which is what ENOSPC says and what
// a file-size limit (EFBIG) means to the user too.
QString writeFailure(const QFileDevice &file)
{
    if (file.error() == QFileDevice::NoError || file.error() == QFileDevice::ResourceError)
        return QStringLiteral("il disco è pieno");
    const QString reason = file.errorString();
    for (const std::errc full : {std::errc::no_space_on_device, std::errc::file_too_large}) {
        if (reason == QString::fromLocal8Bit(std::make_error_code(full).message()))
            return QStringLiteral("il disco è pieno");
    }
    return reason;
}

} // namespace

SaveFile::SaveFile(const QString &path) : m_file(path) {}

bool SaveFile::open()
{
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return true;
    m_error = m_file.errorString();
    return false;
}

bool SaveFile::write(const char *data, qint64 size)
{
    if (m_failed)
        return false;
    if (m_file.write(data, size) == size)
        return true;
    m_failed = true;
    m_error = writeFailure(m_file);
    // QSaveFile notices a failed write, but not a short one: it would still commit the cut file.
    m_file.cancelWriting();
    return false;
}

bool SaveFile::commit()
{
    if (m_failed) {
        m_file.commit(); // only removes the temporary file after cancelWriting()
        return false;
    }
    if (m_file.commit())
        return true;
    m_failed = true;
    m_error = m_file.error() == QFileDevice::NoError ? m_file.errorString() : writeFailure(m_file);
    return false;
}

void SaveFile::cancel()
{
    m_failed = true;
    m_file.cancelWriting();
    m_file.commit();
}

QString SaveFile::errorString() const { return m_error; }

bool saveWholeFile(const QString &path, const QByteArray &content, QString *error)
{
    SaveFile file(path);
    const bool saved = file.open() && file.write(content) && file.commit();
    if (!saved && error)
        *error = file.errorString();
    return saved;
}
