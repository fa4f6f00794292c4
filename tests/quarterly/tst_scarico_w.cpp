// The quarterly file window driven as the user drives it: the pages and their messages, the hidden
// file mode, the intermediary page, the check and the error box, a file that cannot be written, and
// the same bytes as sigillo-cli scarico for the same choices.

#include "clirun.h"
#include "data/tdm.h"
#include "ground/config.h"
#include "ground/messages.h"
#include "guitest.h"
#include "quarterly/scarico_w.h"
#include "quarterlyarchive.h"
#include "ui/datefield.h"
#include "ui/desktop.h"
#include "ui/filedialogs.h"
#include "ui/radiogroup.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

namespace {

// The texts the window shows when a page's choice is missing or wrong, compared in the order they
// were shown; the trailing space of NoIntermediary is part of the expected text.
const QString NoQuarter = QStringLiteral("Selezionare il trimestre");
const QString NoIntermediary = QStringLiteral("Selezionare l'intermediario ");
const QString BadName = QStringLiteral("Il nome del file non può contenere i caratteri / e \\");
const QString NoFolder = QStringLiteral("Indicare la cartella dove verrà salvato il file");

// Index of the current page of PageControl1, compared with the page values of Tscarico_Form; these
// helpers look widgets up by object name and do not check for null.
int page(QWidget &window) { return window.findChild<QStackedWidget *>(QStringLiteral("PageControl1"))->currentIndex(); }
RadioGroup *group(QWidget &window, const char *name) { return window.findChild<RadioGroup *>(QString::fromLatin1(name)); }
// Clicks the button of the given index so the group reacts as it would to a user's choice, rather
// than only setting itemIndex.
void choose(QWidget &window, const char *name, int item) { group(window, name)->button(item)->click(); }
QString label(QWidget &window, const char *name) { return window.findChild<QLabel *>(QString::fromLatin1(name))->text(); }

// Picks an intermediary as a user would: setCurrentIndex alone does not emit activated, so the
// signal is emitted by hand to run the window's handler, which fills Edit3 with the CAF number of
// the chosen row.
void chooseIntermediary(QWidget &window, int index)
{
    auto *codes = window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    codes->setCurrentIndex(index);
    Q_EMIT codes->activated(index);
}

// A missing or unreadable file gives an empty array, so the caller's comparison fails on the
// content rather than here.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Maps each file name in the folder to its bytes; QMap keeps the names sorted, so keys() compares
// in name order, and a file that cannot be opened is left out.
QMap<QString, QByteArray> filesIn(const QString &folder)
{
    QMap<QString, QByteArray> files;
    for (const QString &name : QDir(folder).entryList(QDir::Files)) {
        QFile file(QDir(folder).filePath(name));
        if (file.open(QIODevice::ReadOnly))
            files.insert(name, file.readAll());
    }
    return files;
}

} // namespace

class tst_ScaricoWindow : public GuiTest {
    Q_OBJECT

private:
    std::unique_ptr<QuarterlyArchive> m_archive;
    std::unique_ptr<Tdm> m_data;
    std::unique_ptr<QTemporaryDir> m_out;
    std::unique_ptr<QTemporaryDir> m_settings;

    // Desktop::clear empties the record of folders shown, so every test's shownFolders starts
    // empty.
    void setUp() override
    {
        Desktop::clear();
        // What the window remembers for the user, in a folder of the test's own.
        m_settings = std::make_unique<QTemporaryDir>();
        // Points the native user settings at the temporary folder, so the remembered folder and
        // prefix start empty in each test and nothing reaches the real user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings->path());
        m_archive = std::make_unique<QuarterlyArchive>();
        // Two intermediaries: the first with CAF number 123, the second with none; the
        // intermediary combo lists them in this order.
        TestBase::addDataRows(QStringLiteral("INTERMEDIARIO"), {{{"Id", 1}, {"CF", "CNTFNC60A01H501R"}, {"NCAF", "123"}},
                                                              {{"Id", 2}, {"CF", "01847360060"}, {"NCAF", ""}}});
        m_out = std::make_unique<QTemporaryDir>();
    }
    void tearDown() override
    {
        // The data module is released before the archive it was opened over.
        m_data.reset();
        m_archive.reset();
    }
    // Kept out of setUp so that a test can change the archive, as with a second authorisation or
    // another VAT number, before the data module reads it.
    void openData() { m_data = std::make_unique<Tdm>(); }

private Q_SLOTS:
    void pagesLeadFromTheQuarterToTheGeneration()
    {
        openData();
        openWindow<Tscarico_Form>(scarico_Form, [&](Tscarico_Form &window) {
            QCOMPARE(window.windowTitle(), QStringLiteral("Scarico trimestrale per l'agenzia delle entrate"));
            // The window opens on the quarter page with the default prefix, limited to twelve
            // characters, and with no quarter chosen.
            QCOMPARE(page(window), int(Tscarico_Form::QuarterPage));
            QCOMPARE(lineEdit(window, "Edit2")->text(), QStringLiteral("nome_file"));
            QCOMPARE(lineEdit(window, "Edit2")->maxLength(), 12);
            QCOMPARE(group(window, "RadioGroup1")->itemIndex(), -1);
            lineEdit(window, "Edit1")->setText(QDir::toNativeSeparators(m_out->path()));
            shoot(window, QStringLiteral("scarico_1"));

            // SpeedButton4 moves forward from the quarter page; with no quarter it shows
            // NoQuarter, stays, and puts the focus on the first quarter.
            button(window, "SpeedButton4")->click();
            QCOMPARE(Messages::shownTexts(), QStringList{NoQuarter});
            QCOMPARE(page(window), int(Tscarico_Form::QuarterPage));
            QCOMPARE(window.focusWidget(), group(window, "RadioGroup1")->button(0));
            choose(window, "RadioGroup1", 0);
            // A file name that would leave the folder, and no folder, are refused.
            typeInto(lineEdit(window, "Edit2"), QStringLiteral("../file"));
            // Refused with BadName, seen in the messages compared further on.
            button(window, "SpeedButton4")->click();
            typeInto(lineEdit(window, "Edit2"), QStringLiteral("nome_file"));
            lineEdit(window, "Edit1")->clear();
            // With no folder the page stays and the focus goes to the folder box.
            button(window, "SpeedButton4")->click();
            QCOMPARE(page(window), int(Tscarico_Form::QuarterPage));
            QCOMPARE(window.focusWidget(), lineEdit(window, "Edit1"));
            lineEdit(window, "Edit1")->setText(QDir::toNativeSeparators(m_out->path()));
            button(window, "SpeedButton4")->click();
            QCOMPARE(page(window), int(Tscarico_Form::IntermediaryPage));
            QCOMPARE(window.focusWidget(), group(window, "RadioGroup4")->button(0));
            // The record count of the chosen quarter is appended to the label text without a
            // space; the fourth quarter, chosen later, gives 0.
            QCOMPARE(label(window, "RecordCount"), QStringLiteral("N° Record1"));

            button(window, "SpeedButton6")->click();
            // Messages accumulate across the test, so the list holds every refusal so far, with
            // the missing intermediary last.
            QCOMPARE(Messages::shownTexts(), (QStringList{NoQuarter, BadName, NoFolder, NoIntermediary}));
            // GroupBox1, holding the intermediary's details, stays hidden until the second item of
            // RadioGroup4 is chosen.
            QVERIFY(!window.findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->isVisible());
            choose(window, "RadioGroup4", 1);
            QVERIFY(window.findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->isVisible());
            auto *codes = window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
            // Only the two rows added in setUp; the second is shown by its tax code.
            QCOMPARE(codes->count(), 2);
            QCOMPARE(codes->itemText(1), QStringLiteral("01847360060"));
            // "Archivio intermediari": the list comes back with what the intermediaries window stored,
            // and the intermediary is chosen again.
            chooseIntermediary(window, 1);
            // Runs when SpeedButton2 opens the intermediaries window modally: it stores a third
            // row through the shared data module and closes that window with its own SpeedButton4.
            ModalWindows::setNextHandler([](QDialog &intermediaries) {
                QCOMPARE(intermediaries.windowTitle(), QStringLiteral("Intermediari:"));
                engine::Table *table = dm->Tabintermediario;
                table->append();
                table->setValue(QStringLiteral("CF"), QStringLiteral("RSSMRA80A01H501U"));
                table->post();
                button(intermediaries, "SpeedButton4")->click();
            });
            button(window, "SpeedButton2")->click();
            // Once that window returns, the list is reloaded with the new row, nothing is chosen
            // and the CAF box is empty, even though the second intermediary was chosen before.
            QCOMPARE(codes->count(), 3);
            QCOMPARE(codes->currentIndex(), -1);
            QCOMPARE(lineEdit(window, "Edit3")->text(), QString());
            // "SI" stays on its page, silently, until code, preparer and date are given.
            button(window, "SpeedButton6")->click();
            // With no intermediary chosen, the focus goes to the combo and no message is added, as
            // the count of four below confirms.
            QCOMPARE(window.focusWidget(), codes);
            chooseIntermediary(window, 0);
            // Choosing the first row copies its CAF number, 123, into Edit3.
            QCOMPARE(lineEdit(window, "Edit3")->text(), QStringLiteral("123"));
            choose(window, "RadioGroup3", 1);
            button(window, "SpeedButton6")->click();
            QCOMPARE(page(window), int(Tscarico_Form::IntermediaryPage));
            // A preparer chosen but no date: the page still stays, with no new message.
            QCOMPARE(Messages::shownTexts().size(), 4);
            auto *date = window.findChild<DateField *>(QStringLiteral("DateEdit1"));
            date->calendarButton()->click();
            auto *calendar = date->findChild<QCalendarWidget *>();
            QVERIFY(calendar->isVisible());
            // A click on a day fills the field as dd/MM/yyyy and closes the popup.
            Q_EMIT calendar->clicked(QDate(2010, 3, 15));
            QCOMPARE(date->text(), QStringLiteral("15/03/2010"));
            QVERIFY(!calendar->isVisible());
            shoot(window, QStringLiteral("scarico_2"));
            button(window, "SpeedButton6")->click();
            QCOMPARE(page(window), int(Tscarico_Form::GenerationPage));
            auto *findings = window.findChild<QListWidget *>(QStringLiteral("CheckList"));
            QCOMPARE(findings->count(), 1);
            // The check of the quarter's data finds nothing and says so in a single line.
            QCOMPARE(findings->item(0)->text(), QStringLiteral("Nessun problema trovato nei dati del trimestre."));
            shoot(window, QStringLiteral("scarico_3"));

            // Back to the first page: another quarter, another selection.
            button(window, "SpeedButton11")->click();
            // SpeedButton11 goes back from the generation page, and SpeedButton7 from the
            // intermediary page.
            QCOMPARE(page(window), int(Tscarico_Form::IntermediaryPage));
            button(window, "SpeedButton7")->click();
            QCOMPARE(page(window), int(Tscarico_Form::QuarterPage));
            choose(window, "RadioGroup1", 3);
            button(window, "SpeedButton4")->click();
            // The fourth quarter holds no record.
            QCOMPARE(label(window, "RecordCount"), QStringLiteral("N° Record0"));
            button(window, "SpeedButton7")->click();
            // SpeedButton5 closes the window without writing.
            button(window, "SpeedButton5")->click();
        });
        // Closing clears the window's global pointer; no file was written and no folder was shown.
        QCOMPARE(scarico_Form, nullptr);
        QCOMPARE(QDir(m_out->path()).entryList(QDir::Files), QStringList{});
        QCOMPARE(Desktop::shownFolders(), QStringList{});
    }

    void theAuthorisationsSetTheHiddenFileMode_data()
    {
        // two: whether a second authorisation is added before the data module opens.
        QTest::addColumn<bool>("two");
        QTest::newRow("one authorisation") << false;
        QTest::newRow("two authorisations") << true;
    }
    void theAuthorisationsSetTheHiddenFileMode()
    {
        QFETCH(bool, two);
        if (two)
            QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
        openData();
        openWindow<Tscarico_Form>(scarico_Form, [&](Tscarico_Form &window) {
            // RadioGroup2, the file mode, is hidden but still follows the authorisations: its
            // second item with two, its first with one.
            RadioGroup *mode = group(window, "RadioGroup2");
            QVERIFY(!mode->isVisible());
            QCOMPARE(mode->itemIndex(), two ? 1 : 0);
            QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label4"))->isVisible(), two);
            QVERIFY(window.findChild<QLabel *>(QStringLiteral("Label3"))->isVisible());
            // One authorisation cannot have a file for each.
            mode->button(1)->click();
            // With one authorisation the click is undone and a message is shown, checked after the
            // window closes; with two, the second item stays without a message.
            QCOMPARE(mode->itemIndex(), two ? 1 : 0);
            button(window, "SpeedButton5")->click();
        });
        QCOMPARE(Messages::shownTexts(),
                 two ? QStringList{} : QStringList{QStringLiteral("Avete inserito una sola abilitazione quindi dovete creare un solo file")});
    }

    // The folder and prefix of the last file written are offered again; a file there is replaced only
    // on Yes; a CAF number the header cannot hold keeps page 2; a run that writes no file says so.
    void theWindowRemembersAndAsks()
    {
        openData();
        // A folder with an apostrophe and a prefix with an accented letter, so both pass through
        // the path and the settings as typed; the file is named by the prefix, then quarter 1 and
        // year 2010.
        const QString folder = QDir(m_out->path()).filePath(QStringLiteral("L'AQUILA"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = QDir(folder).filePath(QStringLiteral("forlì12010.txt"));
        // Takes the window from the quarter page to the generation page with the first quarter and
        // the first item of RadioGroup4, which needs no intermediary details.
        const auto toGeneration = [&](Tscarico_Form &window) {
            choose(window, "RadioGroup1", 0);
            button(window, "SpeedButton4")->click();
            choose(window, "RadioGroup4", 0);
            button(window, "SpeedButton6")->click();
        };
        openWindow<Tscarico_Form>(scarico_Form, [&](Tscarico_Form &window) {
            // On a first opening the folder box holds an existing folder and the prefix is the
            // default.
            QVERIFY(QFileInfo(QDir::fromNativeSeparators(lineEdit(window, "Edit1")->text())).isDir());
            QCOMPARE(lineEdit(window, "Edit2")->text(), QStringLiteral("nome_file"));
            lineEdit(window, "Edit1")->setText(QDir::toNativeSeparators(folder));
            lineEdit(window, "Edit2")->setText(QStringLiteral("forlì"));
            choose(window, "RadioGroup1", 0);
            button(window, "SpeedButton4")->click();
            // A CAF number of six digits.
            choose(window, "RadioGroup4", 1);
            chooseIntermediary(window, 0);
            lineEdit(window, "Edit3")->setText(QStringLiteral("123456"));
            choose(window, "RadioGroup3", 0);
            typeInto(window.findChild<DateField *>(QStringLiteral("DateEdit1"))->edit(), QStringLiteral("01042010"));
            button(window, "SpeedButton6")->click();
            // Six digits are refused: the page stays, the focus goes to the CAF box, and the
            // message is the first one compared after the window closes.
            QCOMPARE(page(window), int(Tscarico_Form::IntermediaryPage));
            QCOMPARE(window.focusWidget(), lineEdit(window, "Edit3"));
            // Without an intermediary the page moves on, and SpeedButton1 writes the file and says
            // Eseguito.
            choose(window, "RadioGroup4", 0);
            button(window, "SpeedButton6")->click();
            button(window, "SpeedButton1")->click();
        });
        QCOMPARE(Messages::shownTexts(), (QStringList{"Il numero di iscrizione al C.A.F. «123456» non è valido: sono ammesse al più cinque cifre.",
                                                      "Eseguito"}));
        const QByteArray first = contentOf(file);
        // The written file begins with its header record.
        QVERIFY(first.startsWith("0MIS0026"));

        Messages::clear();
        QFile written(file);
        // A nine-byte file left at the same path, so that a replacement shows in its content.
        QVERIFY(written.open(QIODevice::WriteOnly) && written.write("earlier\r\n") == 9);
        written.close();
        // The next question is answered No.
        Messages::setNextAnswer(false);
        openWindow<Tscarico_Form>(scarico_Form, [&](Tscarico_Form &window) {
            // The folder and prefix come back from the settings saved by the first run.
            QCOMPARE(lineEdit(window, "Edit1")->text(), QDir::toNativeSeparators(folder));
            QCOMPARE(lineEdit(window, "Edit2")->text(), QStringLiteral("forlì"));
            toGeneration(window);
            button(window, "SpeedButton1")->click();
            // No keeps the window open and the file as it was; the second click, answered Yes,
            // writes again.
            QVERIFY(window.isVisible());
            QCOMPARE(contentOf(file), QByteArray("earlier\r\n"));
            Messages::setNextAnswer(true);
            button(window, "SpeedButton1")->click();
        });
        const QString asked = QStringLiteral("Il file %1 esiste già. Sostituirlo?").arg(QDir::toNativeSeparators(file));
        QCOMPARE(Messages::shownTexts(), (QStringList{asked, asked, "Eseguito"}));
        // The same choices wrote the same bytes as the first run; both questions name the file
        // with native separators.
        QCOMPARE(contentOf(file), first);

        // Two authorisations, neither valid in the year: no file, and the window says so and stays.
        Messages::clear();
        QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
        appState().GestioneAnni = QStringLiteral("SI");
        // Year management is on and the year's list is filled only for 2009, so the run finds no
        // authorisation valid in 2010.
        appState().abilitazione(2009, 1) = QStringLiteral("PE0417FA");
        openWindow<Tscarico_Form>(scarico_Form, [&](Tscarico_Form &window) {
            toGeneration(window);
            button(window, "SpeedButton1")->click();
            // With no file written the window stays; it is closed by going back two pages and
            // pressing SpeedButton5.
            QVERIFY(window.isVisible());
            button(window, "SpeedButton11")->click();
            button(window, "SpeedButton7")->click();
            button(window, "SpeedButton5")->click();
        });
        QCOMPARE(Messages::shownTexts(), QStringList{"Nessun file è stato scritto: nessuna abilitazione del soggetto obbligato è valida "
                                                     "nell'anno 2010."});
        // One folder is shown for each run that wrote, the first two; the run that wrote nothing
        // shows none.
        QCOMPARE(Desktop::shownFolders(), (QStringList{folder, folder}));
    }

    void theWindowWritesWhatTheCommandWrites()
    {
        QuarterlyArchive::addSecondAuthorisation(QStringLiteral("PE0417FA"));
        openData();
        const QString windowFolder = QDir(m_out->path()).filePath(QStringLiteral("finestra"));
        const QString commandFolder = QDir(m_out->path()).filePath(QStringLiteral("comando"));
        QVERIFY(QDir().mkpath(windowFolder) && QDir().mkpath(commandFolder));
        // The folder dialog opened by SpeedButton3 returns this folder instead of waiting for a
        // user.
        FileDialogs::setNextDirectory(windowFolder);
        openWindow<Tscarico_Form>(scarico_Form, [&](Tscarico_Form &window) {
            button(window, "SpeedButton3")->click();
            QCOMPARE(lineEdit(window, "Edit1")->text(), QDir::toNativeSeparators(windowFolder));
            typeInto(lineEdit(window, "Edit2"), QStringLiteral("trim"));
            choose(window, "RadioGroup1", 0);
            button(window, "SpeedButton4")->click();
            choose(window, "RadioGroup4", 1);
            chooseIntermediary(window, 0);
            typeInto(lineEdit(window, "Edit3"), QStringLiteral("45"));
            choose(window, "RadioGroup3", 0);
            typeInto(window.findChild<DateField *>(QStringLiteral("DateEdit1"))->edit(), QStringLiteral("01042010"));
            button(window, "SpeedButton6")->click();
            button(window, "SpeedButton1")->click();
        });
        // A successful write closes the window.
        QCOMPARE(scarico_Form, nullptr);
        QCOMPARE(Messages::shownTexts(), QStringList{QStringLiteral("Eseguito")});
        QCOMPARE(Desktop::shownFolders(), QStringList{windowFolder});

        // The state the window ran with is written to a configuration file, so the command reads
        // the same authorisations.
        const QString configFile = QDir(m_archive->path()).filePath(QStringLiteral("sigillo.INI"));
        QVERIFY(config::writeFile(configFile, appState()));
        // The options mirror the window's choices: year 2010, quarter 1 for the first quarter
        // item, the first intermediary's tax code, CAF number 45, preparer 1 for the first item of
        // RadioGroup3, and the date typed as 01042010, given here as 01/04/2010.
        const Run run = runCli({QStringLiteral("scarico"), QStringLiteral("--config"), configFile, QStringLiteral("--anno"),
                                QStringLiteral("2010"), QStringLiteral("--trimestre"), QStringLiteral("1"), QStringLiteral("--cartella"),
                                commandFolder, QStringLiteral("--prefisso"), QStringLiteral("trim"), QStringLiteral("--intermediario"),
                                QStringLiteral("CNTFNC60A01H501R"), QStringLiteral("--ncaf"), QStringLiteral("45"),
                                QStringLiteral("--predisposta"), QStringLiteral("1"), QStringLiteral("--data-impegno"),
                                QStringLiteral("01/04/2010")});
        QCOMPARE(run.exitCode, 0);
        const QMap<QString, QByteArray> written = filesIn(windowFolder);
        // With two authorisations there is one file for each, named by the prefix and the
        // authorisation, listed in name order.
        QCOMPARE(written.keys(), (QStringList{"trimPE0417FA.txt", "trimPE0417LA.txt"}));
        // The 30 bytes at offset 275 start with the intermediary's tax code and end with the
        // commitment date without separators.
        QCOMPARE(written.value(QStringLiteral("trimPE0417LA.txt")).mid(275, 30), QByteArray("CNTFNC60A01H501R45000101042010"));
        // Both folders hold the same names with the same bytes.
        QCOMPARE(filesIn(commandFolder), written);
    }

    void aFileThatCannotBeWrittenKeepsTheWindowOpen()
    {
        // An invalid VAT number for the shop, which the check reports; the output folder below is
        // never created.
        QuarterlyArchive::change(QStringLiteral("esercizio.Piva"), QStringLiteral("07654321005"));
        openData();
        const QString missing = QDir(m_out->path()).filePath(QStringLiteral("manca"));
        openWindow<Tscarico_Form>(scarico_Form, [&](Tscarico_Form &window) {
            lineEdit(window, "Edit1")->setText(missing);
            choose(window, "RadioGroup1", 0);
            button(window, "SpeedButton4")->click();
            choose(window, "RadioGroup4", 0);
            button(window, "SpeedButton6")->click();
            auto *findings = window.findChild<QListWidget *>(QStringLiteral("CheckList"));
            // A single finding: the invalid VAT number, named with the intervention, the meter and
            // the shop.
            QCOMPARE(findings->count(), 1);
            QCOMPARE(findings->item(0)->text(),
                     QStringLiteral("Intervento n. 1 (matricola OL1234567, esercizio BAR ROSSI), partita IVA dell'esercizio: non valida (07654321005)"));
            // The finding does not stop the write; the missing folder makes it fail.
            button(window, "SpeedButton1")->click();
            // The failed write keeps the window on the generation page, and Memo1 starts with the
            // native path of the file it tried, the default prefix plus quarter and year, followed
            // by a colon.
            QVERIFY(window.isVisible());
            QCOMPARE(page(window), int(Tscarico_Form::GenerationPage));
            const QString errors = window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
            QVERIFY2(errors.startsWith(QDir::toNativeSeparators(QDir(missing).filePath(QStringLiteral("nome_file12010.txt"))) + QStringLiteral(": ")),
                     qPrintable(errors));
            button(window, "SpeedButton11")->click();
            button(window, "SpeedButton7")->click();
            button(window, "SpeedButton5")->click();
        });
        // The only message is an error; no folder is shown, since nothing was written.
        QCOMPARE(Messages::shown(), (QList<ShownMessage>{{MessageKind::Error, QStringLiteral("Impossibile scrivere il file")}}));
        QCOMPARE(Desktop::shownFolders(), QStringList{});
    }
};

// QTEST_MAIN builds the application object and runs every private slot as a test.
QTEST_MAIN(tst_ScaricoWindow)
#include "tst_scarico_w.moc"
