/*
 * Prepares and checks the GUI tests, and offers helpers that drive windows as a user would.
 * GuiTest's constructor switches the program and QStandardPaths into test mode. init() clears the
 * settings and the queued message, window, file-dialog and print-dialog answers before the class's
 * setUp(); cleanup() runs tearDown() and then fails the test for anything still queued. The
 * helpers find controls by name and abort when one is missing, type key by key, follow the focus
 * with Tab, save pictures only when SIGILLO_SHOTS is set, print through a preview to a PDF, and
 * list what lies off a screen of a given size.
 */
#include "guitest.h"

#include "ground/messages.h"
#include "ground/testmode.h"
#include "ui/filedialogs.h"
#include "pdftext.h"
#include "ui/printdialogs.h"
#include "ui/screenfit.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QLayout>
#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>

GuiTest::GuiTest()
{
    setTestMode(true);
    // The user's own settings (the grids' column widths) of a folder of the tests, never the real one.
    QStandardPaths::setTestModeEnabled(true);
}

void GuiTest::init()
{
    QSettings().clear();
    Messages::clear();
    ModalWindows::clear();
    FileDialogs::clear();
    PrintDialogs::clear();
    // A warning from ApriModale that the test left a window open becomes a failure of that test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^ApriModale: the test left .* open")));
    setUp();
}

// tearDown() runs first so that anything it queues or uses is counted. The counts are read and the
// queues cleared before any QVERIFY2, because a failing QVERIFY2 returns at once and would
// otherwise leave answers behind for the next test.
void GuiTest::cleanup()
{
    tearDown();
    const qsizetype answers = Messages::pendingAnswers();
    const qsizetype handlers = ModalWindows::pendingHandlers();
    const qsizetype names = FileDialogs::pendingAnswers();
    const qsizetype printers = PrintDialogs::pendingAnswers();
    Messages::clear();
    ModalWindows::clear();
    FileDialogs::clear();
    PrintDialogs::clear();
    QVERIFY2(answers == 0, qPrintable(QStringLiteral("%1 message answer(s) queued and never asked for").arg(answers)));
    QVERIFY2(handlers == 0, qPrintable(QStringLiteral("%1 window handler(s) queued and no window opened").arg(handlers)));
    QVERIFY2(names == 0, qPrintable(QStringLiteral("%1 file dialog answer(s) queued and never asked for").arg(names)));
    QVERIFY2(printers == 0, qPrintable(QStringLiteral("%1 print dialog answer(s) queued and never asked for").arg(printers)));
}

// qFatal aborts the whole run instead of returning a null pointer that the test would then click.
QAbstractButton *button(QWidget &window, const char *name)
{
    auto *found = window.findChild<QAbstractButton *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no button %s", name);
    return found;
}

QLineEdit *lineEdit(QWidget &window, const char *name)
{
    auto *found = window.findChild<QLineEdit *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no edit %s", name);
    return found;
}

void addPickerAnswerRows(const PickerCommands &commands)
{
    QTest::addColumn<bool>("picking");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Seleziona") << true << QString::fromLatin1(commands.select) << true;
    QTest::newRow("Annulla") << true << QString::fromLatin1(commands.cancel) << false;
    QTest::newRow("not a picker") << false << QString::fromLatin1(commands.close) << false;
}

// Select-all followed by Delete empties the field first, so it ends up holding the typed text
// alone.
void typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar character : text) {
        // QTest knows keys for ASCII only; an accented letter arrives as the text of a key, as from a keyboard.
        if (character.unicode() < 0x80)
            QTest::keyClick(edit, character.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

// Each name is taken before its Tab, so the first name is the widget that has the focus now; a
// focus widget must exist at every step.
QStringList walkWithTab(int steps)
{
    QStringList walked;
    for (int step = 0; step < steps; ++step) {
        walked << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return walked;
}

// The grab is taken at 1280x800 once the resize has been processed; the window is then put back to
// its own size, so the test goes on unchanged.
void shoot(QWidget &window, const QString &name)
{
    const QString folder = qEnvironmentVariable("SIGILLO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QSize size = window.size();
    window.resize(1280, 800);
    QCoreApplication::processEvents();
    window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    window.resize(size);
}

QList<QStringList> printThroughPreview(QAbstractButton *print, const QString &path, const QString &name)
{
    return printThroughPreview([print] { print->click(); }, path, name);
}

QList<QStringList> printThroughPreview(const std::function<void()> &print, const QString &path, const QString &name)
{
    // When the preview opens, this queues the PDF's file name for the file dialog before pressing
    // pdfButton, then closes the preview.
    ModalWindows::setNextHandler([&](QDialog &preview) {
        shoot(preview, name + QStringLiteral("-anteprima"));
        FileDialogs::setNextFileName(path);
        button(preview, "pdfButton")->click();
        preview.reject();
    });
    print();
    pdf::shoot(path, name, 1);
    return pdf::pages(path);
}

QStringList offScreen(QWidget &window, const QSize &screen)
{
    // Fitting the window and activating its layout come first, so the measurements are those the
    // window will have when shown.
    const QRect available(QPoint(0, 0), screen);
    ui::fitIntoScreen(window, available);
    if (window.layout())
        window.layout()->activate();
    QStringList off;
    // As the program reckons it: the real frame once the window is framed, the usual one before.
    const QRect outer(window.pos(), window.size().grownBy(ui::frameOf(window)));
    if (!available.contains(outer))
        off << QStringLiteral("%1 %2x%3 at %4,%5").arg(window.objectName()).arg(outer.width()).arg(outer.height()).arg(outer.x()).arg(outer.y());
    // A visible button lying even partly outside the window's rect is named by its objectName, or
    // by its text when the name is empty.
    for (QAbstractButton *button : window.findChildren<QAbstractButton *>()) {
        if (!button->isVisibleTo(&window))
            continue;
        // What a scroll area holds is reached by scrolling it.
        bool scrolled = false;
        for (QWidget *above = button->parentWidget(); above && above != &window; above = above->parentWidget())
            scrolled = scrolled || qobject_cast<QAbstractScrollArea *>(above);
        if (scrolled)
            continue;
        const QRect place(button->mapTo(&window, QPoint(0, 0)), button->size());
        if (!window.rect().contains(place))
            off << (button->objectName().isEmpty() ? button->text() : button->objectName());
    }
    return off;
}
