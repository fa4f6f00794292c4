#pragma once
// The PDFs the report engine writes, read back as a person would: their text through pdftotext and,
// for a look by eye, their pages as pictures through pdftoppm (both from poppler-utils).

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace pdf {

// Each page's lines of text, as laid out, without blanks around them and without empty lines.
inline QList<QStringList> pages(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        qFatal("pdftotext is missing: install poppler-utils (scripts/install-deps.sh)");
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                               QStringLiteral("-")});
    if (!reader.waitForFinished(120000) || reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        return {};
    QList<QStringList> pages;
    for (const QString &page : QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\f'))) {
        QStringList lines;
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                lines << line.trimmed();
        }
        pages << lines;
    }
    // pdftotext ends the last page with a form feed too.
    if (!pages.isEmpty() && pages.last().isEmpty())
        pages.removeLast();
    return pages;
}

// With SIGILLO_SHOTS set to a folder, the PDF's first pages as <name>-<page>.png there, at 100 dpi.
inline void shoot(const QString &path, const QString &name, int pageCount = 2)
{
    const QString folder = qEnvironmentVariable("SIGILLO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
                                                   QStringLiteral("-l"), QString::number(pageCount), path,
                                                   QDir(folder).filePath(name)});
}

// The document's title, as pdfinfo reads it.
inline QString title(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    if (!info.waitForFinished(60000) || info.exitCode() != 0)
        return {};
    for (const QString &line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Title:")))
            return line.mid(6).trimmed();
    }
    return {};
}

} // namespace pdf
