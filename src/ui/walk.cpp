/*
 * Runs a long operation with its progress on a bar: runWalk hands the walk a callback made by
 * progressOn and ends with one message, listing the walk's counts under the text when it succeeds.
 */
#include "ui/walk.h"

#include "ground/messages.h"

#include <QProgressBar>

namespace ui {

Progress progressOn(QProgressBar *bar)
{
    return [bar](int done, int total) {
        bar->setRange(0, total);
        bar->setValue(done);
    };
}

QString withCounts(const QString &text, const QStringList &counts)
{
    // No counts: the text alone.
    return counts.isEmpty() ? text : text + QStringLiteral("\n\n") + counts.join(QLatin1Char('\n'));
}

bool runWalk(QProgressBar *bar, const std::function<QStringList(const Progress &)> &walk)
{
    QStringList counts;
    try {
        counts = walk(progressOn(bar));
    } catch (const std::exception &) {
        bar->setValue(bar->minimum());
        Messages::plain(QStringLiteral("Impossibile eseguire"));
        return false;
    }
    Messages::plain(withCounts(QStringLiteral("ESEGUITO"), counts));
    return true;
}

} // namespace ui
