// The import of a quarterly-format file under libFuzzer, in both layouts: any bytes are checked whole
// and either staged or refused; a refused file leaves the staging tables as they were, a file staged
// has its header and no problem that should have stopped it.

#include "data/catalogue.h"
#include "ground/messages.h"
#include "ground/testmode.h"
#include "import/importa.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Archive {
    QTemporaryDir folder;
    AppState state;
    std::unique_ptr<importer::QuarterlyImport> import;
    QString file;
};

Archive *archive = nullptr;

bool sameCounts(const importer::Staged &a, const importer::Staged &b)
{
    return a.headers == b.headers && a.technicians == b.technicians && a.interventions == b.interventions;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    setTestMode(true);
    archive = new Archive;
    archive->state.DirBase = archive->folder.path() + QLatin1Char('/');
    archive->state.AnnoLavoro = QStringLiteral("2010");
    catalogue::createMissingTables(archive->state.importDir(), catalogue::stagingTables());
    archive->import = std::make_unique<importer::QuarterlyImport>(archive->state);
    archive->file = QDir(archive->folder.path()).filePath(QStringLiteral("trimestre.txt"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QFile file(archive->file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(reinterpret_cast<const char *>(data), qint64(size)) != qint64(size))
        std::abort();
    file.close();
    for (const importer::Layout layout : {importer::Layout::Y2010, importer::Layout::Initial}) {
        const importer::Staged before = archive->import->staged();
        const bool staged = archive->import->stage(archive->file, layout);
        const importer::Staged after = archive->import->staged();
        const QList<importer::FileProblem> problems = archive->import->problems();
        Messages::clear();
        bool stops = false;
        for (const importer::FileProblem &problem : problems)
            stops = stops || problem.stops;
        if (staged && (stops || after.headers == 0))
            std::abort(); // staged what should have stopped it
        if (!staged && !stops)
            std::abort(); // refused without a reason
        if (!staged && before.headers > 0 && !sameCounts(before, after))
            std::abort(); // a refused file changed what was staged
    }
    return 0;
}
