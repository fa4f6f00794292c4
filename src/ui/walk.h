#pragma once
// A long walk over the tables started from a window: the operation's progress moves a bar, and the
// window tells the user "ESEGUITO" with what the walk did when it ends, or "Impossibile eseguire" when
// it fails.

#include "ground/progress.h"

#include <QStringList>

#include <functional>

class QProgressBar;

namespace ui {

// The progress of a walk shown on the bar: its range becomes the walk's length.
Progress progressOn(QProgressBar *bar);

// Runs the walk with its progress on the bar. True, after "ESEGUITO" followed by the lines the walk
// gave back (its counts), when it ended; false, after "Impossibile eseguire" and with the bar back at
// its start, when it threw.
bool runWalk(QProgressBar *bar, const std::function<QStringList(const Progress &)> &walk);

// A closing message: the fixed text, then the counts one per line below it.
QString withCounts(const QString &text, const QStringList &counts);

} // namespace ui
