// The import window as the user meets it: the file chosen, staged and shown, an intervention
// corrected in its grid, the merge with its progress, and the data module reopened on closing.

#include "data/tdm.h"
#include "ground/messages.h"
#include "guitest.h"
#include "import/importw.h"
#include "importfiles.h"
#include "quarterlyarchive.h"
#include "ui/dbgrid.h"
#include "ui/filedialogs.h"
#include "ui/radiogroup.h"

#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Drives the import window as a user would: each slot writes a quarterly file with writeFile,
// opens the form through openWindow, clicks its buttons by object name, and checks the messages,
// grids, problems list and import bar. setUp creates the archive and the data module, and tearDown
// releases them in reverse order. The first slot takes one file through a read with no file
// chosen, a refused file, staging, a merge halted by a date typed into the grid, and a second
// merge. The second slot shows the other layout refusing a 2010 file.
class tst_ImportW : public GuiTest {
    Q_OBJECT

private:
    std::unique_ptr<QuarterlyArchive> m_archive;
    std::unique_ptr<Tdm> m_data;
    // Every writeFile call uses the same name in this folder, so a rewrite changes the file the
    // window has already chosen without choosing it again.
    QTemporaryDir m_files;

    QString writeFile(const QStringList &lines)
    {
        const QString path = QDir(m_files.path()).filePath(QStringLiteral("trimestre.txt"));
        // qFatal ends the process rather than letting a test run against a missing file.
        if (!importfiles::write(path, lines))
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    static DBGrid *grid(QDialog &form, const char *name) { return form.findChild<DBGrid *>(QString::fromLatin1(name)); }
    // Panel2 holds the import commands; its visibility is what the tests read to tell whether a
    // merge is offered.
    static QWidget *importBar(QDialog &form) { return form.findChild<QWidget *>(QStringLiteral("Panel2")); }

    void setUp() override
    {
        m_archive = std::make_unique<QuarterlyArchive>();
        m_data = std::make_unique<Tdm>();
    }
    void tearDown() override
    {
        m_data.reset();
        m_archive.reset();
    }

private Q_SLOTS:
    void aFileIsChosenStagedCorrectedAndImported()
    {
        // The second intervention carries overrides: the VAT number later looked up as Piva, a
        // name, and the end date 3104201X that makes the read fail.
        const QStringList interventions{importfiles::intervention(QStringLiteral("AA0000001"), QStringLiteral("3")),
                                        importfiles::intervention(QStringLiteral("AA0000002"), QStringLiteral("1"),
                                                                  {{69, "11111111111"}, {80, "BAR NUOVO"}, {60, "3104201X"}})};
        const QString path = writeFile(importfiles::quarter2010(QStringLiteral("2010"), QStringLiteral("2"), interventions));
        // Every progress value seen during both merges, and the bar's maximum at the latest
        // change.
        QList<int> bar;
        int barEnd = 0;
        openWindow<Timportform>(importform, [&](Timportform &form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("importform"));
            QVERIFY(!importBar(form)->isVisible());
            // The layout group starts on its second button, the 2010 layout.
            QCOMPARE(form.findChild<RadioGroup *>(QStringLiteral("RadioGroup1"))->itemIndex(), 1);
            QCOMPARE(form.findChild<RadioGroup *>(QStringLiteral("RadioGroup1"))->button(1)->text(), QStringLiteral("formato del 2010"));
            auto *fileName = form.findChild<QLabel *>(QStringLiteral("Label1"));
            QVERIFY(fileName->text().startsWith(QStringLiteral("......")));

            // Nothing chosen yet.
            button(form, "SpeedButton1")->click();
            QCOMPARE(Messages::shownTexts(), QStringList{"Impossibile leggere il file"});
            QVERIFY(!importBar(form)->isVisible());

            FileDialogs::setNextFileName(path);
            button(form, "SpeedButton4")->click();
            QCOMPARE(fileName->text(), QDir::toNativeSeparators(path));
            auto *problems = form.findChild<QListWidget *>(QStringLiteral("ListBoxProblemi"));
            QVERIFY(!problems->isVisible());

            // The bad end date stops the file before anything is staged; the list names its line.
            Messages::clear();
            button(form, "SpeedButton1")->click();
            QCOMPARE(Messages::shownTexts(), QStringList{"Il file non è stato letto, nulla è stato acquisito: una riga non è un record "
                                                         "valido del file trimestrale."});
            QVERIFY(problems->isVisible());
            QCOMPARE(problems->count(), 1);
            QCOMPARE(problems->item(0)->text(), QStringLiteral("riga 3: data di fine intervento non valida: «3104201X»"));
            QVERIFY(!importBar(form)->isVisible());
            // DBGrid3 stays empty: a refused file stages nothing at all, not even its valid first
            // intervention.
            QCOMPARE(grid(form, "DBGrid3")->model()->rowCount(), 0);

            // The same intervention with its eight end-date characters at index 59 replaced,
            // written back to the same path.
            QString mended = interventions.last();
            mended.replace(59, 8, QStringLiteral("30042010"));
            writeFile(importfiles::quarter2010(QStringLiteral("2010"), QStringLiteral("2"), {interventions.first(), mended}));
            button(form, "SpeedButton1")->click();
            QVERIFY(!problems->isVisible());
            QVERIFY(importBar(form)->isVisible());
            // One header, no technicians and two interventions, the counts the final message
            // repeats as read.
            QCOMPARE(grid(form, "DBGrid1")->model()->rowCount(), 1);
            QCOMPARE(grid(form, "DBGrid2")->model()->rowCount(), 0);
            QCOMPARE(grid(form, "DBGrid3")->model()->rowCount(), 2);
            shoot(form, QStringLiteral("importform"));
            // "Importa" and "Chiudi" on a 1366x768 screen.
            QVERIFY2(offScreen(form).isEmpty(), qPrintable(offScreen(form).join(QStringLiteral(", "))));

            // A bad end date typed in the list stops the merge on its row, where the user corrects it.
            DBGrid *interventions = grid(form, "DBGrid3");
            // Row 1, column 4 is the second intervention's end date, the row the merge message
            // later calls riga 2.
            const QModelIndex end = interventions->model()->index(1, 4);
            // Opens the cell editor, overwrites its text, commits with Return and waits until the
            // editor is gone, so the model holds the value before the next click; a failed QVERIFY
            // here returns from the lambda only.
            const auto typeEnd = [&](const QString &date) {
                interventions->setCurrentIndex(end);
                interventions->edit(end);
                auto *editor = qobject_cast<QLineEdit *>(interventions->indexWidget(end));
                QVERIFY(editor);
                editor->selectAll();
                QTest::keyClicks(editor, date);
                QTest::keyClick(editor, Qt::Key_Return);
                QTRY_VERIFY(!interventions->indexWidget(end));
            };
            typeEnd(QStringLiteral("3104201X"));
            // Moving away from row 1 lets the later check show that the failed merge itself
            // selected the bad row.
            interventions->setCurrentIndex(interventions->model()->index(0, 0));
            Messages::clear();
            auto *progress = form.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
            // Bound to the form, so the connection ends with it; it records values from both
            // merges.
            connect(progress, &QProgressBar::valueChanged, &form, [&bar, progress, &barEnd](int value) {
                bar << value;
                barEnd = progress->maximum();
            });
            button(form, "SpeedButton3")->click();
            QCOMPARE(Messages::shownTexts(), QStringList{"Data non valida nella riga 2: 3104201X"});
            QCOMPARE(interventions->currentIndex().row(), 1);
            typeEnd(QStringLiteral("30042010"));

            Messages::clear();
            button(form, "SpeedButton3")->click();
            // What was read and, of this second merge, what was done: the first row came in before the
            // bad date stopped the first one.
            QCOMPARE(Messages::shownTexts(), QStringList{"File importato correttamente\n\n"
                                                         "testate lette: 1\ntecnici letti: 0\ninterventi letti: 2\n"
                                                         "esercizi creati: 0\nmodelli di misuratore creati: 0\ntecnici creati: 0\n"
                                                         "comuni creati: 0\ninterventi aggiunti: 1\ninterventi già presenti: 1"});
            // A completed merge hides the import bar again.
            QVERIFY(!importBar(form)->isVisible());
            button(form, "SpeedButton2")->click();
        });
        QVERIFY(bar.contains(barEnd));
        QCOMPARE(barEnd, 4);
        // The data module reopened: its shared cursors show what the import added.
        QCOMPARE(m_data->Tabmisurazioni->recordCount(), 3);
        // The VAT number written into the second intervention now resolves to an Id_esercizio.
        QVERIFY(m_data->Tabesercizio->lookup(QStringLiteral("Piva"), {QStringLiteral("11111111111")}, QStringLiteral("Id_esercizio")).isValid());
    }

    // The initial layout chosen for a file of the 2010 layout: its header and trailer are not of that
    // layout, so nothing is staged nor offered for import.
    void theLayoutChosenDecides()
    {
        const QString path = writeFile(importfiles::quarter2010(QStringLiteral("2010"), QStringLiteral("2"),
                                                                {importfiles::intervention(QStringLiteral("AA0000001"), QStringLiteral("3"))}));
        openWindow<Timportform>(importform, [&](Timportform &form) {
            // Its first button selects the other layout before the file is chosen.
            form.findChild<RadioGroup *>(QStringLiteral("RadioGroup1"))->button(0)->click();
            FileDialogs::setNextFileName(path);
            button(form, "SpeedButton4")->click();
            button(form, "SpeedButton1")->click();
            QCOMPARE(grid(form, "DBGrid1")->model()->rowCount(), 0);
            auto *problems = form.findChild<QListWidget *>(QStringLiteral("ListBoxProblemi"));
            // Both the header and the trailer around the one intervention are reported, and
            // DBGrid1 stays empty.
            QCOMPARE(problems->count(), 2);
            QCOMPARE(problems->item(0)->text(), QStringLiteral("riga 1: testata senza il marcatore «0MFISC26» del formato scelto"));
            QCOMPARE(problems->item(1)->text(), QStringLiteral("riga 3: coda senza il marcatore «9MFISC26» del formato scelto"));
            QVERIFY(!importBar(form)->isVisible());
            button(form, "SpeedButton2")->click();
        });
        // The archive's single record is untouched.
        QCOMPARE(m_data->Tabmisurazioni->recordCount(), 1);
    }
};

QTEST_MAIN(tst_ImportW)
#include "tst_importw.moc"
