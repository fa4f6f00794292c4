/*
 * Sends file and folder requests to Qt's static QFileDialog functions, or, in test mode, to a
 * queue of scripted answers. A test enqueues answers by kind. Each request records its directory
 * argument, then takes the head of the queue, which must be of the same kind. The queue and the
 * list of places are function-local statics, shared by all calls until clear().
 */
#include "ui/filedialogs.h"

#include "ground/testmode.h"

#include <QFileDialog>
#include <QQueue>

namespace {

enum class Request { FileName, Directory };

QQueue<std::pair<Request, QString>> &answers()
{
    static QQueue<std::pair<Request, QString>> queue;
    return queue;
}

QStringList &offered()
{
    static QStringList places;
    return places;
}

QString scriptedAnswer(Request request, const QString &caption, const QString &directory)
{
    offered() << directory;
    // A head of the other kind is as fatal as an empty queue: a queued directory never answers a
    // file name request. qFatal ends the program.
    if (answers().isEmpty() || answers().head().first != request)
        qFatal("FileDialogs: no %s queued for \"%s\"", request == Request::FileName ? "file name" : "directory",
               qPrintable(caption));
    return answers().dequeue().second;
}

} // namespace

QString FileDialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &directory,
                                     const QString &filter)
{
    if (inTestMode())
        return scriptedAnswer(Request::FileName, caption, directory);
    return QFileDialog::getOpenFileName(parent, caption, directory, filter);
}

// Open and save requests are both of the FileName kind, so one queued file name answers either.
QString FileDialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &directory,
                                     const QString &filter)
{
    if (inTestMode())
        return scriptedAnswer(Request::FileName, caption, directory);
    return QFileDialog::getSaveFileName(parent, caption, directory, filter);
}

QString FileDialogs::getExistingDirectory(QWidget *parent, const QString &caption, const QString &directory)
{
    if (inTestMode())
        return scriptedAnswer(Request::Directory, caption, directory);
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

void FileDialogs::setNextFileName(const QString &filePath)
{
    answers().enqueue({Request::FileName, filePath});
}

void FileDialogs::setNextDirectory(const QString &directory)
{
    answers().enqueue({Request::Directory, directory});
}

qsizetype FileDialogs::pendingAnswers()
{
    return answers().size();
}

QStringList FileDialogs::offeredPlaces()
{
    return offered();
}

// Empties both the queue of answers and the list of places, so one test's leftovers do not reach
// the next.
void FileDialogs::clear()
{
    answers().clear();
    offered().clear();
}
