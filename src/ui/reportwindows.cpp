/*
 * Gives the report engine one shared WindowServices object. Its file, printer and window requests
 * are passed to the program's FileDialogs, PrintDialogs and ModalWindows. previewReport,
 * previewList and designReport build the engine's windows on the stack with these services and run
 * them through ModalWindows. Each call returns only when its window is closed.
 */
#include "ui/reportwindows.h"

#include "report/designerwindow.h"
#include "report/previewwindow.h"
#include "report/report.h"
#include "report/windowservices.h"
#include "ui/aprimodale.h"
#include "ui/filedialogs.h"
#include "ui/printdialogs.h"
#include "ui/tabledataset.h"

namespace ui {

namespace {

class ProgramServices : public report::WindowServices {
public:
    QString openFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter) override
    {
        return FileDialogs::getOpenFileName(parent, caption, directory, filter);
    }
    QString saveFileName(QWidget *parent, const QString &caption, const QString &directory, const QString &filter) override
    {
        return FileDialogs::getSaveFileName(parent, caption, directory, filter);
    }
    bool choosePrinter(QPrinter &printer, int pageCount, QWidget *parent) override
    {
        return PrintDialogs::exec(printer, pageCount, parent);
    }
    int exec(QDialog &window) override { return ModalWindows::exec(window); }
};

} // namespace

report::WindowServices &reportServices()
{
    // A single static instance, handed out by reference, so it stays valid for as long as any
    // window uses it.
    static ProgramServices services;
    return services;
}

void previewReport(const report::Report &report, QWidget *parent)
{
    report::PreviewWindow preview(report.prepare(), reportServices(), parent);
    ModalWindows::exec(preview);
}

void previewList(const report::ListLayout &list, const engine::Table &table, QWidget *parent)
{
    // The rows and the report live on this stack frame and the report is handed &rows. Both
    // outlive the preview, because previewReport returns only after the window closes.
    const TableDataSet rows(table);
    report::Report report(report::listTemplate(list));
    report.setDataSet(list.dataSet, &rows);
    previewReport(report, parent);
}

QString designReport(report::Report &report, const QString &filePath, const QString &templateFolder, QWidget *parent)
{
    report::DesignerWindow designer(report, filePath, reportServices(), parent);
    designer.setTemplateFolder(templateFolder);
    ModalWindows::exec(designer);
    // Read after exec returns, while the designer still exists.
    return designer.filePath();
}

} // namespace ui
