// The report engine's windows as the program opens them: the preview (find across pages, zoom and
// pages, the print dialog, a PDF) and the designer (a box moved with the mouse, saved and previewed).

#include "ground/messages.h"
#include "ground/savefile.h"
#include "guitest.h"
#include "pdftext.h"
#include "report/designcanvas.h"
#include "report/designerwindow.h"
#include "report/previewwindow.h"
#include "report/report.h"
#include "report/templatefile.h"
#include "reportfixture.h"
#include "ui/filedialogs.h"
#include "ui/printdialogs.h"
#include "ui/reportwindows.h"
#include "ui/tabledataset.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QWheelEvent>

using namespace report;

namespace {

// Grabs the page view, the child named "pageView", as an image, so a test can tell whether a page
// change or a zoom changed what is drawn, or whether going back gives the same pixels as before.
QImage shown(PreviewWindow &preview)
{
    return preview.findChild<QWidget *>(QStringLiteral("pageView"))->grab().toImage();
}

// Types the text only when the find field holds something else, so calling this twice with the
// same text only presses Return again; the loop over "INTESTAZIONE" below depends on that to step
// to the next match instead of searching afresh.
void find(PreviewWindow &preview, const QString &text)
{
    QLineEdit *field = lineEdit(preview, "findText");
    if (field->text() != text)
        typeInto(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

} // namespace

// Each test gets a new report over 30 model rows from setUp; a preview or designer is a modal
// window, so the handler given to ModalWindows::setNextHandler does the test's work inside the
// window and closes it before the call that opened it returns.
class tst_ReportWindows : public GuiTest {
    Q_OBJECT

private:
    // The rows the data set reads; they must outlive m_models, which is built from m_rows->models.
    std::unique_ptr<fixture::ModelRows> m_rows;
    // Handed to the report as a raw pointer in setUp, so it must outlive m_report; tearDown resets
    // them in that order.
    std::unique_ptr<TableDataSet> m_models;
    std::unique_ptr<Report> m_report;
    // One folder for the whole test object, so files written by an earlier test or data row are
    // still there; the printing test removes its PDF first for that reason.
    QTemporaryDir m_out;

    // 30 models: pages of 9, 10, 10 and 1 rows.
    void setUp() override
    {
        m_rows = std::make_unique<fixture::ModelRows>(30);
        m_models = std::make_unique<TableDataSet>(m_rows->models);
        // countedLayout() is the layout that the designer tests compare against at the end, to
        // prove that a cancelled designer left the report as it was.
        m_report = std::make_unique<Report>(fixture::countedLayout());
        m_report->setDataSet(fixture::Models, m_models.get());
    }
    void tearDown() override
    {
        // Reset in the reverse order of their use: the report holds a pointer to the data set, and
        // the data set was built from the rows.
        m_report.reset();
        m_models.reset();
        m_rows.reset();
    }

    // Runs handler inside the print preview that ui::previewReport opens for the current report,
    // then rejects the window so that previewReport can return.
    void preview(const std::function<void(PreviewWindow &)> &handler)
    {
        ModalWindows::setNextHandler([handler](QDialog &window) {
            // Its shortcuts work in the active window.
            QVERIFY(QTest::qWaitForWindowActive(&window));
            // The modal window opened by previewReport is taken to be a PreviewWindow.
            handler(static_cast<PreviewWindow &>(window));
            window.reject();
        });
        ui::previewReport(*m_report, nullptr);
    }

private Q_SLOTS:
    // The preview and the designer open within a 1366x768 screen, every button on it.
    void theWindowsFitASmallScreen()
    {
        // offScreen returns the names of the widgets that fall outside the screen; on failure they
        // are joined into the message so it says which buttons are cut off.
        preview([](PreviewWindow &window) { QVERIFY2(offScreen(window).isEmpty(), qPrintable(offScreen(window).join(QStringLiteral(", ")))); });
        ModalWindows::setNextHandler([](QDialog &designer) {
            QVERIFY2(offScreen(designer).isEmpty(), qPrintable(offScreen(designer).join(QStringLiteral(", "))));
            designer.reject();
        });
        // An empty path opens the designer on the report's current layout with no template file;
        // m_out is the folder it is given.
        ui::designReport(*m_report, QString(), m_out.path(), nullptr);
    }

    void findGoesOnToLaterPagesAndStartsAgain()
    {
        preview([this](PreviewWindow &window) {
            // The title carries the report's name, "Prova", which savingAsPdf also expects in the
            // proposed PDF name.
            QCOMPARE(window.windowTitle(), QStringLiteral("Anteprima di stampa - Prova"));
            // The search ignores case: "m025" finds the box printed as "RIGA M025". Pages count
            // from 0, so with 9 rows on page 0 and 10 on page 1, rows 20 to 29 are on page 2.
            find(window, QStringLiteral("m025"));
            QCOMPARE(window.currentPage(), 2);
            QCOMPARE(window.lastMatch().page, 2);
            // Row 25 is the sixth of the third page, under the margin and the header: 10 + 10 + 5 x 25 mm.
            QCOMPARE(window.lastMatch().rect, QRectF(10, 145, 190, 20));
            // Keeps a screenshot of the window with the match shown, under the given name.
            shoot(window, QStringLiteral("preview-found"));

            // The same text again from the page shown, then after each box found, then from the start.
            window.showPage(1);
            // "INTESTAZIONE" is on each of the 4 pages. The search starts on the page shown, so
            // from page 1 it finds page 1 first, then 2 and 3, then wraps around to 0 and back to
            // 1.
            const QList<int> pages{1, 2, 3, 0, 1};
            for (int page : pages) {
                find(window, QStringLiteral("INTESTAZIONE"));
                QCOMPARE(window.currentPage(), page);
            }

            // Cleared so that the only message checked is the one from the failed search.
            Messages::clear();
            find(window, QStringLiteral("M999"));
            QCOMPARE(Messages::shownTexts(), QStringList{QStringLiteral("Il testo \"M999\" non compare nella stampa.")});
            // A search with no match leaves the preview on the page it was showing, page 1 from
            // the loop above.
            QCOMPARE(window.currentPage(), 1);
        });
    }

    void zoomAndPagesChangeWhatIsShown()
    {
        preview([](PreviewWindow &window) {
            // A fixed window size, so the page-width zoom and the images compared below do not
            // depend on the screen.
            window.resize(1000, 780);
            // Lets the resize and the relayout it causes take effect before the first grab.
            QCoreApplication::processEvents();
            const QImage first = shown(window);
            QTest::keyClick(&window, Qt::Key_PageDown);
            QCOMPARE(window.currentPage(), 1);
            QVERIFY(shown(window) != first);
            // Ctrl+End goes to the last of the 4 pages, index 3; PageDown there stays on 3 and
            // does not wrap.
            QTest::keyClick(&window, Qt::Key_End, Qt::ControlModifier);
            QCOMPARE(window.currentPage(), 3);
            QTest::keyClick(&window, Qt::Key_PageDown);
            QCOMPARE(window.currentPage(), 3);
            button(window, "priorPage")->click();
            QCOMPARE(window.currentPage(), 2);
            button(window, "firstPage")->click();
            QCOMPARE(window.currentPage(), 0);
            // Going back to page 0 must draw exactly the same pixels as the first grab, so the
            // drawing has to be deterministic.
            QCOMPARE(shown(window), first);

            // Page width by default: the page takes the view's width.
            auto *scroll = window.findChild<QScrollArea *>(QStringLiteral("pageScroll"));
            const int room = scroll->viewport()->width();
            // Page width is the default zoom; up to 40 pixels of difference are allowed, and the
            // width found is printed if it is more.
            QVERIFY2(std::abs(shown(window).width() - room) < 40, qPrintable(QString::number(shown(window).width())));
            auto *zoom = window.findChild<QComboBox *>(QStringLiteral("zoom"));
            zoom->setCurrentText(QStringLiteral("200%"));
            // Pixels per millimetre at 100% zoom: at 96 dpi this is 96 / 25.4 ≈ 3.78, so 200% must
            // give about 7.56 px/mm, a ratio of 200.
            const double full = window.logicalDpiX() / 25.4;
            QCOMPARE(std::lround(window.pixelsPerMm() * 100 / full), 200);
            QPoint centre = scroll->viewport()->rect().center();
            // A single wheel notch toward the user (angle delta -120) with Ctrl held, sent to the
            // viewport, zooms out one step: 200% becomes 150%. Ctrl+Plus then zooms back in one
            // step.
            QWheelEvent out(centre, scroll->viewport()->mapToGlobal(centre), {}, {0, -120}, Qt::NoButton, Qt::ControlModifier,
                            Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(scroll->viewport(), &out);
            QCOMPARE(zoom->currentText(), QStringLiteral("150%"));
            QTest::keyClick(&window, Qt::Key_Plus, Qt::ControlModifier);
            QCOMPARE(zoom->currentText(), QStringLiteral("200%"));
            // "Pagina intera" (whole page) must fit the page's height into the viewport.
            zoom->setCurrentText(QStringLiteral("Pagina intera"));
            QVERIFY(shown(window).height() <= scroll->viewport()->height());
            shoot(window, QStringLiteral("preview-whole-page"));
        });
    }

    void printingGoesThroughThePrintDialog_data()
    {
        // "from" and "to" are 1-based page numbers given to the print dialog; 0 and 0 stand for
        // every page, and a range reaching past page 4 prints only the pages that exist.
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("footers");
        QTest::newRow("every page") << 0 << 0 << QStringList{"Pagina 1", "Pagina 2", "Pagina 3", "Pagina 4"};
        QTest::newRow("pages 2 to 3") << 2 << 3 << QStringList{"Pagina 2", "Pagina 3"};
        QTest::newRow("a range past the end") << 4 << 9 << QStringList{"Pagina 4"};
    }
    void printingGoesThroughThePrintDialog()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, footers);
        const QString printed = m_out.filePath(QStringLiteral("stampante.pdf"));
        // The same file name is used by every data row in a folder kept for the whole object, so
        // the previous row's PDF is removed first.
        QFile::remove(printed);
        preview([&](PreviewWindow &window) {
            // An empty answer is a cancelled print dialog: Ctrl+P opens it, and nothing may be
            // written.
            PrintDialogs::setNextAnswer(QString());
            QTest::keyClick(&window, Qt::Key_P, Qt::ControlModifier);
            QVERIFY(!QFile::exists(printed));
            // The next answer prints to a PDF at this path with the row's page range.
            PrintDialogs::setNextAnswer(printed, from, to);
            button(window, "printButton")->click();
        });
        QStringList lastLines;
        // pdf::pages gives the text lines of each page; the last line of a page is its footer,
        // "Pagina N", which tells which pages were printed.
        for (const QStringList &page : pdf::pages(printed))
            lastLines << page.last();
        QCOMPARE(lastLines, footers);
    }

    void savingAsPdf()
    {
        // The folder "manca" is never created, so saving there must fail with a message that
        // begins with the native form of the path.
        const QString missingFolder = QDir(m_out.filePath(QStringLiteral("manca"))).filePath(QStringLiteral("x.pdf"));
        // No extension is given: the saved file is expected at this name with ".pdf" added.
        const QString saved = m_out.filePath(QStringLiteral("elenco"));
        preview([&](PreviewWindow &window) {
            FileDialogs::setNextFileName(missingFolder);
            button(window, "pdfButton")->click();
            QCOMPARE(Messages::shown().size(), 1);
            QVERIFY2(Messages::shownTexts().value(0).startsWith(QStringLiteral("Il PDF %1 non è stato salvato: ")
                                                                     .arg(QDir::toNativeSeparators(missingFolder))),
                     qPrintable(Messages::shownTexts().value(0)));
            // The second attempt succeeds; the label "savedPlace" then shows the full native path,
            // ".pdf" included.
            FileDialogs::setNextFileName(saved);
            button(window, "pdfButton")->click();
            // The report's name is proposed, then where the last PDF went; the place saved is shown.
            QVERIFY2(FileDialogs::offeredPlaces().value(0).endsWith(QStringLiteral("/Prova.pdf")),
                     qPrintable(FileDialogs::offeredPlaces().value(0)));
            QCOMPARE(window.findChild<QLabel *>(QStringLiteral("savedPlace"))->text(),
                     QStringLiteral("PDF salvato in %1").arg(QDir::toNativeSeparators(saved + QStringLiteral(".pdf"))));
            // An empty name is a cancelled file dialog; its offer, the third one, must be the
            // folder of the last saved PDF with the report's name.
            FileDialogs::setNextFileName(QString());
            button(window, "pdfButton")->click();
            QCOMPARE(FileDialogs::offeredPlaces().value(2), m_out.filePath(QStringLiteral("Prova.pdf")));
        });
        const QList<QStringList> pages = pdf::pages(saved + QStringLiteral(".pdf"));
        QCOMPARE(pages.size(), 4);
        // Page 4 holds only the header, the 30th row and the footer, matching the 9, 10, 10 and 1
        // row split.
        QCOMPARE(pages[3], (QStringList{"INTESTAZIONE", "RIGA M030", "Pagina 4"}));
    }

    void aBoxMovedWithTheMouseIsSavedAndPreviewedThere()
    {
        const QString path = m_out.filePath(QStringLiteral("prova.frf"));
        // The layout is first written to a template file so that the designer opens it by path,
        // and its save writes back to that same file.
        QVERIFY(saveTemplate(m_report->layout(), path, nullptr));
        QRectF moved;
        ModalWindows::setNextHandler([&](QDialog &dialog) {
            auto &designer = static_cast<DesignerWindow &>(dialog);
            DesignCanvas *canvas = designer.canvas();
            // The box in band 1, element 0, is the one that holds each row's text.
            const QRectF before = designer.layout().bands[1].elements[0].rect;
            const QPoint grip = canvas->elementArea(1, 0).center().toPoint();
            // 40 and 20 pixels are 10.6 and 5.3 mm at 96 dpi, taken in half-millimetre steps.
            const QPoint delta(int(std::lround(10.6 * canvas->pixelsPerMm())), int(std::lround(5.3 * canvas->pixelsPerMm())));
            QTest::mousePress(canvas, Qt::LeftButton, {}, grip);
            // The drag moves in two steps, halfway and then all the way, before the release.
            QTest::mouseMove(canvas, grip + delta / 2);
            QTest::mouseMove(canvas, grip + delta);
            QTest::mouseRelease(canvas, Qt::LeftButton, {}, grip + delta);
            moved = designer.layout().bands[1].elements[0].rect;
            QCOMPARE(moved, before.translated(10.5, 5.5));
            QCOMPARE(designer.findChild<QDoubleSpinBox *>(QStringLiteral("elementX"))->value(), 10.5);
            // A move marks the layout as changed, which the title shows as "(modificato)".
            QVERIFY(designer.windowTitle().endsWith(QStringLiteral("(modificato)")));
            shoot(designer, QStringLiteral("designer-moved"));

            // Closing before saving asks; No keeps the window.
            Messages::setNextAnswer(false);
            designer.reject();
            QVERIFY(designer.isVisible());

            // Saving clears the changed flag, so the close at the end of the handler asks nothing.
            button(designer, "saveButton")->click();
            QVERIFY(!designer.isModified());
            // Set inside the designer, for the preview that its preview button opens.
            ModalWindows::setNextHandler([&](QDialog &window) {
                auto &preview = static_cast<PreviewWindow &>(window);
                find(preview, QStringLiteral("RIGA M001"));
                // The first row's box is found in the preview at its moved design rectangle,
                // shifted by 10 mm across and 40 mm down on the page.
                QCOMPARE(preview.lastMatch().rect, moved.translated(10, 40));
                window.reject();
            });
            button(designer, "previewButton")->click();
            designer.reject();
        });
        ui::designReport(*m_report, path, m_out.path(), nullptr);
        // The file read back holds the moved box, and the report itself now has the same layout as
        // the file.
        const std::optional<Template> saved = loadTemplate(path, nullptr);
        QVERIFY(saved);
        QCOMPARE(saved->bands[1].elements[0].rect, moved);
        QCOMPARE(m_report->layout(), *saved);
    }

    void theDesignerEditsBoxesAndBandsFromThePanel()
    {
        ModalWindows::setNextHandler([&](QDialog &dialog) {
            auto &designer = static_cast<DesignerWindow &>(dialog);
            // Band 1, element 0: the panel then shows that box's properties.
            designer.canvas()->setSelection(1, 0);
            auto *text = designer.findChild<QPlainTextEdit *>(QStringLiteral("elementText"));
            QCOMPARE(text->toPlainText(), QStringLiteral("RIGA [dm.Tabms.\"Marchio_ms\"]"));
            text->setPlainText(QStringLiteral("Modello: [dm.Tabms.\"Marchio_ms\"]"));
            designer.findChild<QCheckBox *>(QStringLiteral("fontBold"))->setChecked(true);
            designer.findChild<QCheckBox *>(QStringLiteral("frameBottom"))->setChecked(true);
            // Index 2 of the alignment list is right alignment.
            designer.findChild<QComboBox *>(QStringLiteral("alignment"))->setCurrentIndex(2);
            const Element &box = designer.layout().bands[1].elements[0];
            QCOMPARE(box.text, QStringLiteral("Modello: [dm.Tabms.\"Marchio_ms\"]"));
            QVERIFY(box.font.bold && box.frame.bottom && !box.frame.top);
            QCOMPARE(box.align, HAlign::Right);
            // Changing the text, font, frame and alignment leaves the box's rectangle as it was.
            QCOMPARE(box.rect, QRectF(0, 0, 190, 20));

            // The new box goes into the selected band and becomes the selection, so the arrow key
            // and Delete below act on it: Right moves it one half-millimetre step, from x 0 to
            // 0.5.
            button(designer, "addTextButton")->click();
            QCOMPARE(designer.layout().bands[1].elements.size(), 2);
            QTest::keyClick(designer.canvas(), Qt::Key_Right);
            QCOMPARE(designer.layout().bands[1].elements[1].rect.x(), 0.5);
            QTest::keyClick(designer.canvas(), Qt::Key_Delete);
            QCOMPARE(designer.layout().bands[1].elements.size(), 1);

            // The new band is inserted at index 2 and selected, so the remove button takes it out
            // without asking, leaving 4 bands.
            designer.addBand(BandKind::ColumnHeader);
            QCOMPARE(designer.layout().bands[2].kind, BandKind::ColumnHeader);
            button(designer, "removeBandButton")->click();
            QCOMPARE(designer.layout().bands.size(), 4);
            // A band with boxes goes only on Yes.
            designer.canvas()->setSelection(1, -1);
            Messages::setNextAnswer(false);
            button(designer, "removeBandButton")->click();
            QCOMPARE(designer.layout().bands.size(), 4);

            // A broken file is refused and the template stays.
            const QString broken = m_out.filePath(QStringLiteral("rotto.frf"));
            QVERIFY(saveWholeFile(broken, "non un modello"));
            Messages::clear();
            // Yes is queued in case the open asks first about the unsaved changes; the file is
            // then refused and the edited layout stays.
            Messages::setNextAnswer(true);
            FileDialogs::setNextFileName(broken);
            button(designer, "openButton")->click();
            QCOMPARE(Messages::shownTexts().last(),
                     QStringLiteral("Il modello di stampa %1 non è un modello di stampa del programma o è danneggiato.")
                         .arg(QDir::toNativeSeparators(broken)));
            QCOMPARE(designer.layout().bands[1].elements[0].text, QStringLiteral("Modello: [dm.Tabms.\"Marchio_ms\"]"));

            // Not saved: closing on Yes drops the changes.
            Messages::setNextAnswer(true);
            // With Yes, the changes are dropped and the report keeps countedLayout(), which is
            // checked after the designer returns.
            designer.reject();
        });
        ui::designReport(*m_report, QString(), m_out.path(), nullptr);
        QCOMPARE(m_report->layout(), fixture::countedLayout());
    }
};

QTEST_MAIN(tst_ReportWindows)
#include "tst_reportwindows.moc"
