// The extra prints window: the filter texts its controls build and the rows they leave, the models
// sharing a name, the order by title and what closing leaves, and the export from the window: the
// file dialog, "Fatto", the workbook opened, and a file that cannot be written.

#include "data/tdm.h"
#include "extraarchive.h"
#include "ground/messages.h"
#include "guitest.h"
#include "prints/stampe_extra.h"
#include "ui/dbgrid.h"
#include "ui/desktop.h"
#include "ui/filedialogs.h"

#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>

#include <memory>

namespace {

// Drives the extra prints window, Tstampe_extraForm, through openWindow and checks the register it
// filters: the filter text and caption built from five combo boxes, and the rows left, in end-date
// order. It also covers the id choice when two models share a name, a name not in its list,
// sorting by a column header, and what closing leaves behind. Printing through the preview and the
// export through a queued file name are checked as well. setUp gives each test a fresh archive,
// data module and output folder and clears the recorded desktop openings and queued dialog names.
// Widgets are found by object name.
QComboBox *list(QWidget &window, const char *name)
{
    return window.findChild<QComboBox *>(QString::fromLatin1(name));
}

// Sets only the edit text, not an item index, so the window must read the typed text; this is how
// a name not in the list reaches it.
void choose(QWidget &window, const char *name, const QString &text)
{
    QComboBox *combo = list(window, name);
    combo->setEditText(text);
}

// Reads serials straight from the register in its current filter and order, independently of the
// grid.
QStringList shownSerials()
{
    QStringList serials;
    for (int row = 0; row < dm->Tabmisurazioni->recordCount(); ++row)
        serials << dm->Tabmisurazioni->valueAt(row, QStringLiteral("Matricola_ms")).toString();
    return serials;
}

// The unfiltered register in end-date order: 99MA00004, which has no end date, comes first, then
// 15/01, 01/02 and 10/03/2021.
const QStringList InEndDateOrder{"99MA00004", "99MA00001", "99MA00003", "99MA00002"};

} // namespace

class tst_StampeExtra : public GuiTest {
    Q_OBJECT

private:
    std::unique_ptr<ExtraArchive> m_archive;
    std::unique_ptr<Tdm> m_data;
    std::unique_ptr<QTemporaryDir> m_out;

    // Clears what Desktop recorded as opened and any names queued in FileDialogs, so each test
    // sees only its own.
    void setUp() override
    {
        m_archive = std::make_unique<ExtraArchive>();
        m_data = std::make_unique<Tdm>();
        m_out = std::make_unique<QTemporaryDir>();
        Desktop::clear();
        FileDialogs::clear();
    }
    // The data module goes before the archive it was built on.
    void tearDown() override
    {
        m_data.reset();
        m_archive.reset();
    }
    QString out(const QString &name) const { return QDir(m_out->path()).filePath(name); }

private Q_SLOTS:
    // Type and outcome are chosen as "code=description"; municipality, model and technician by
    // name. Chosen values join with " and " in the filter and " e " in the caption, in the order
    // type, outcome, municipality, model, technician.
    void theControlsBuildTheFilter_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("municipality");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("technician");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("serials");
        QTest::newRow("the type alone") << "2=Defiscalizzazione" << "" << "" << "" << "" << "[tipo_intervento]='2'"
                                        << "tipo intervento = 2 (Defiscalizzazione)" << QStringList{"99MA00003", "99MA00002"};
        QTest::newRow("type, outcome and municipality")
            << "2=Defiscalizzazione" << "0=Esito Positivo" << "ROMA" << "" << ""
            << "[tipo_intervento]='2' and [esito]='0' and [comune]='ROMA'"
            << "tipo intervento = 2 (Defiscalizzazione) e esito = 0 (Esito Positivo) e comune = ROMA" << QStringList{"99MA00003"};
        // Inside the quoted value the apostrophe is doubled, while the caption keeps it single.
        QTest::newRow("a municipality with an apostrophe") << "" << "" << "L'AQUILA" << "" << "" << "[comune]='L''AQUILA'"
                                                           << "comune = L'AQUILA" << QStringList{"99MA00002"};
        QTest::newRow("an accented municipality") << "" << "" << "FORLÌ" << "" << "" << "[comune]='FORLÌ'" << "comune = FORLÌ"
                                                  << QStringList{"99MA00004"};
        // Model and technician become unquoted ids: NETTUNA 300 is model 1 and BIANCHI MARIO is
        // technician 2.
        QTest::newRow("model and technician") << "" << "" << "" << "NETTUNA 300" << "BIANCHI MARIO"
                                              << "[Id_ms]=1 and [Id_tecnico]=2" << "misuratore = NETTUNA 300 e tecnico = BIANCHI MARIO"
                                              << QStringList{"99MA00001"};
        // With nothing chosen, both texts are empty and all four rows stay.
        QTest::newRow("nothing chosen") << "" << "" << "" << "" << "" << "" << "" << InEndDateOrder;
    }
    void theControlsBuildTheFilter()
    {
        QFETCH(QString, type);
        QFETCH(QString, outcome);
        QFETCH(QString, municipality);
        QFETCH(QString, model);
        QFETCH(QString, technician);
        QFETCH(QString, filter);
        QFETCH(QString, caption);
        QFETCH(QStringList, serials);
        openWindow<Tstampe_extraForm>(stampe_extraForm, [&](Tstampe_extraForm &window) {
            // Three municipalities for four rows, since ROMA appears twice.
            QCOMPARE(list(window, "ComboBox3")->count(), 3);
            QCOMPARE(list(window, "ComboBox6")->itemText(0), QStringLiteral("BIANCHI MARIO"));
            choose(window, "ComboBox1", type);
            choose(window, "ComboBox2", outcome);
            choose(window, "ComboBox3", municipality);
            choose(window, "ComboBox4", model);
            choose(window, "ComboBox6", technician);
            // SpeedButton3 applies the choices.
            button(window, "SpeedButton3")->click();
            // The window's filter is the register's own filter text.
            QCOMPARE(dm->Tabmisurazioni->filterText(), filter);
            QCOMPARE(window.activeFilterText(), filter);
            QCOMPARE(window.filterCaption(), caption);
            QCOMPARE(shownSerials(), serials);
            // The grid shows exactly the filtered rows.
            QCOMPARE(window.findChild<DBGrid *>(QStringLiteral("RxDBGrid1"))->model()->rowCount(), serials.size());

            // SpeedButton4 clears the filter and restores the end-date order.
            button(window, "SpeedButton4")->click();
            QCOMPARE(window.activeFilterText(), QString());
            QCOMPARE(window.filterCaption(), QString());
            QCOMPARE(shownSerials(), InEndDateOrder);
            // LbSpeedButton11 is the Chiudi button, as the closing test uses it.
            button(window, "LbSpeedButton11")->click();
        });
        // Every chosen name is in its list, so no warning is shown.
        QVERIFY(Messages::shown().isEmpty());
    }

    void twoModelsWithOneNameAskForTheId()
    {
        openWindow<Tstampe_extraForm>(stampe_extraForm, [&](Tstampe_extraForm &window) {
            QComboBox *ids = list(window, "ComboBox5");
            QVERIFY(ids->isHidden());
            // The id list appears only after the model box loses focus, so the focus-out event is
            // sent by hand.
            choose(window, "ComboBox4", QStringLiteral("KUBE"));
            QFocusEvent leave(QEvent::FocusOut);
            QApplication::sendEvent(list(window, "ComboBox4"), &leave);
            QVERIFY(!ids->isHidden());
            QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label6"))->text(),
                     QStringLiteral("AVETE CARICATO PIU VOLTE LO STESSO LOGO TIPO."));
            QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label7"))->text(), QStringLiteral("Selezionate l'ID:"));
            // Two models are named KUBE; index 1 picks the one with id 3.
            QCOMPARE(ids->count(), 2);
            shoot(window, QStringLiteral("stampe_extra"));
            ids->setCurrentIndex(1);
            button(window, "SpeedButton3")->click();
            // The filter uses the chosen id, and the caption adds it after the name.
            QCOMPARE(window.activeFilterText(), QStringLiteral("[Id_ms]=3"));
            QCOMPARE(window.filterCaption(), QStringLiteral("misuratore = KUBE (id 3)"));
            QCOMPARE(shownSerials(), QStringList{"99MA00003"});

            // Another name hides the list and its warning.
            choose(window, "ComboBox4", QStringLiteral("NETTUNA 300"));
            QVERIFY(ids->isHidden());
            QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label6"))->text(), QString());
            button(window, "LbSpeedButton11")->click();
        });
    }

    void aNameNotInTheListIsSaidAndFiltersNothing()
    {
        openWindow<Tstampe_extraForm>(stampe_extraForm, [&](Tstampe_extraForm &window) {
            choose(window, "ComboBox1", QStringLiteral("1=Messa in servizio"));
            button(window, "SpeedButton3")->click();
            // A technician not in the list gives a warning and is left out of the filter, while
            // the type chosen earlier stays.
            choose(window, "ComboBox6", QStringLiteral("NERI"));
            button(window, "SpeedButton3")->click();
            QCOMPARE(window.activeFilterText(), QStringLiteral("[tipo_intervento]='1'"));
            button(window, "LbSpeedButton11")->click();
        });
        // Exactly one warning, quoting the typed name between « and ».
        QCOMPARE(Messages::shown(), (QList<ShownMessage>{{MessageKind::Warning, QStringLiteral("Tecnico non trovato: «NERI»")}}));
    }

    void closingLeavesTheRegisterUnfilteredByEndDate_data()
    {
        // Both the Chiudi button and closing the frame must restore the register.
        QTest::addColumn<bool>("byChiudi");
        QTest::newRow("Chiudi") << true;
        QTest::newRow("the frame") << false;
    }
    void closingLeavesTheRegisterUnfilteredByEndDate()
    {
        QFETCH(bool, byChiudi);
        openWindow<Tstampe_extraForm>(stampe_extraForm, [&](Tstampe_extraForm &window) {
            auto *grid = window.findChild<DBGrid *>(QStringLiteral("RxDBGrid1"));
            // The cogn_nome header (column 10) is coloured 0x800080, and Data_fine (11) has no
            // colour; clicking 10 sorts, while clicking 11 keeps the order.
            QCOMPARE(grid->model()->headerData(10, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0x00, 0x80));
            QVERIFY(!grid->model()->headerData(11, Qt::Horizontal, Qt::ForegroundRole).isValid());
            Q_EMIT grid->horizontalHeader()->sectionClicked(10); // cogn_nome
            // Sorting by cogn_nome puts VERDI ANNA's rows (99MA00002, 99MA00003) before BIANCHI
            // MARIO's.
            QCOMPARE(shownSerials(), (QStringList{"99MA00002", "99MA00003", "99MA00001", "99MA00004"}));
            Q_EMIT grid->horizontalHeader()->sectionClicked(11); // Data_fine keeps the order
            QCOMPARE(shownSerials(), (QStringList{"99MA00002", "99MA00003", "99MA00001", "99MA00004"}));
            choose(window, "ComboBox2", QStringLiteral("0=Esito Positivo"));
            button(window, "SpeedButton3")->click();
            // Outcome 0 keeps 3 of the 4 rows; only 99MA00002 has outcome 1.
            QCOMPARE(shownSerials().size(), 3);
            if (byChiudi)
                button(window, "LbSpeedButton11")->click();
            else
                window.close();
        });
        // However the window sorted and filtered, closing leaves the register unfiltered in
        // end-date order.
        QVERIFY(!dm->Tabmisurazioni->isFiltered());
        QCOMPARE(shownSerials(), InEndDateOrder);
    }

    // "stampa" prints the rows the grid shows, in its order, under the filter that chose them.
    void stampaPrintsTheShownRowsUnderTheirFilter()
    {
        openWindow<Tstampe_extraForm>(stampe_extraForm, [&](Tstampe_extraForm &window) {
            choose(window, "ComboBox1", QStringLiteral("2=Defiscalizzazione"));
            button(window, "SpeedButton3")->click();
            // pages holds the text of each printed page, line by line, from a print through the
            // preview to a PDF.
            const QList<QStringList> pages = printThroughPreview(button(window, "SpeedButton1"), out("tabella.pdf"),
                                                                 QStringLiteral("stampe_extra-tabella"));
            QCOMPARE(pages.size(), 1);
            // The title carries the filter caption.
            QCOMPARE(pages.first().first().simplified(), QStringLiteral("Elenco Interventi: tipo intervento = 2 (Defiscalizzazione)"));
            QStringList printed;
            // Serials are collected in the order their lines are printed, which must be the grid's
            // order: 99MA00003 before 99MA00002.
            for (const QString &line : pages.first()) {
                for (const QString &serial : InEndDateOrder) {
                    if (line.contains(serial))
                        printed << serial;
                }
            }
            QCOMPARE(printed, (QStringList{"99MA00003", "99MA00002"}));
            // Printing leaves the window's filter in place.
            QVERIFY(dm->Tabmisurazioni->isFiltered());
            button(window, "LbSpeedButton11")->click();
        });
    }

    void theExportSaysFattoAndOpensTheWorkbook()
    {
        // The next save dialog answers "vuoto" without an extension, which the export completes to
        // vuoto.xlsx.
        FileDialogs::setNextFileName(out("vuoto"));
        openWindow<Tstampe_extraForm>(stampe_extraForm, [&](Tstampe_extraForm &window) {
            choose(window, "ComboBox1", QStringLiteral("1=Messa in servizio"));
            choose(window, "ComboBox2", QStringLiteral("1=Esito Negativo"));
            button(window, "SpeedButton3")->click();
            // Type 1 with outcome 1 matches no row, so the export writes the header alone.
            QCOMPARE(dm->Tabmisurazioni->recordCount(), 0);
            button(window, "SpeedButton2")->click();
            // After an export of zero rows, the progress bar reads 0.
            QCOMPARE(window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"))->value(), 0);
            button(window, "LbSpeedButton11")->click();
        });
        // Success shows "Fatto" as a plain message and opens the workbook on the desktop.
        QCOMPARE(Messages::shown(), (QList<ShownMessage>{{MessageKind::Plain, QStringLiteral("Fatto")}}));
        QCOMPARE(Desktop::openedFiles(), QStringList{out("vuoto.xlsx")});
        const Workbook workbook = readWorkbook(out("vuoto.xlsx"));
        // One row: the header.
        QCOMPARE(workbook.rows.size(), 1);
        QCOMPARE(workbook.rows[0].value(0), QStringLiteral("Tipo Intervento"));
    }

    void anExportThatCannotWriteSaysSo()
    {
        // Two dialog answers are queued: a path in a missing folder, then an empty name meaning
        // Annulla.
        FileDialogs::setNextFileName(out("manca/interventi_2021.xlsx"));
        FileDialogs::setNextFileName({}); // Annulla
        openWindow<Tstampe_extraForm>(stampe_extraForm, [&](Tstampe_extraForm &window) {
            // The first click fails to write; the second is cancelled and must show nothing.
            button(window, "SpeedButton2")->click();
            button(window, "SpeedButton2")->click();
            button(window, "LbSpeedButton11")->click();
        });
        const QList<ShownMessage> shown = Messages::shown();
        // Only the first click's error: the cancelled export shows no message.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, MessageKind::Error);
        QVERIFY2(shown[0].text.startsWith(QStringLiteral("Impossibile scrivere il file ")), qPrintable(shown[0].text));
        QVERIFY(Desktop::openedFiles().isEmpty());
        // The failed export does not create the missing folder.
        QVERIFY(!QFileInfo::exists(out("manca")));
    }
};

QTEST_MAIN(tst_StampeExtra)
#include "tst_stampe_extra.moc"
