/*
 * Writes the rows of the register's cursor to an .xlsx workbook and replaces the target with it
 * only after checking the result. exportWorkbook first refuses a folder or a non-empty file that
 * isWorkbook does not recognise, then removes leftovers and creates a hidden temporary file beside
 * the target. writeRows fills that file through libxlsxwriter in constant-memory mode, and the
 * workbook is closed. sheetIsWhole then inflates the sheet part with zipEntry and checks that it
 * is complete before std::filesystem::rename puts it under the chosen name. The Columns table is
 * shared with exportHeader and exportFields, so the grid and the export always list the same
 * fields in the same order.
 */
#include "prints/export_xlsx.h"

#include "data/tdm.h"
#include "ground/state.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QtEndian>

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

using engine::Table;

namespace extraprints {

namespace {

// One column of the export: the header text, the register field it reads through Table::valueAt,
// and the width given to worksheet_set_column.
struct Column {
    const char *title;
    const char *field;
    double width; // characters
};

// Wide enough for what the field usually holds, without columns of the full field size.
const Column Columns[] = {
    {"Tipo Intervento", "Tipo_intervento", 15}, {"Esito", "Esito", 6},
    {"RagioneSociale", "ragione_sociale", 38},  {"Comune", "COMUNE", 24},
    {"provincia", "PROVINCIA", 9},              {"Indirizzo", "INDIRIZZO", 32},
    {"CAP", "CAP", 7},                          {"Marchio_ms", "marchio_ms", 18},
    {"Denominazione_ms", "denominazione_ms", 20}, {"logotipo", "logotipo_ms", 8},
    {"Tecnico", "cogn_nome", 28},               {"data_fine", "Data_fine", 11},
    {"matricola", "Matricola_ms", 11},
};

// The zip part name that libxlsxwriter uses for the only worksheet it gets here, since writeRows
// adds a single sheet.
const QString SheetEntry = QStringLiteral("xl/worksheets/sheet1.xml");

// Every problem reported to the user goes through this wrapper, which puts the native form of the
// path ahead of the reason.
QString failure(const QString &path, const QString &reason)
{
    return QStringLiteral("Impossibile scrivere il file %1: %2").arg(QDir::toNativeSeparators(path), reason);
}

// Deleter for the unique_ptr in exportWorkbook, so each early return after workbook_new_opt still
// closes the workbook handle.
struct WorkbookCloser {
    void operator()(lxw_workbook *workbook) const { workbook_close(workbook); }
};

// The entry's content, inflated from the zip archive, and checked against its recorded size and CRC;
// empty when the archive or the entry is damaged.
QByteArray zipEntry(const QByteArray &zip, const QString &name)
{
    // Both readers return 0 past the end of the buffer, so truncated or damaged offsets fail the
    // signature checks below instead of reading out of bounds.
    const auto u16 = [&zip](qsizetype at) { return at + 2 <= zip.size() ? qFromLittleEndian<quint16>(zip.constData() + at) : 0u; };
    const auto u32 = [&zip](qsizetype at) { return at + 4 <= zip.size() ? qFromLittleEndian<quint32>(zip.constData() + at) : 0u; };
    // The last end-of-central-directory record is used. Its field at +10 holds the entry count and
    // its field at +16 holds the offset of the central directory.
    const qsizetype end = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0)
        return {};
    qsizetype entry = u32(end + 16);
    // The walk stops when the count runs out or when a central header signature is missing, so a
    // bad offset ends it with an empty result.
    for (quint32 i = 0, count = u16(end + 10); i < count && u32(entry) == 0x02014b50; ++i) {
        const quint16 nameSize = u16(entry + 28);
        if (zip.mid(entry + 46, nameSize) != name.toUtf8()) {
            // Skips the fixed 46 bytes plus the name, extra and comment lengths, which are stored
            // at +28, +30 and +32, to reach the next central header.
            entry += 46 + nameSize + u16(entry + 30) + u16(entry + 32);
            continue;
        }
        const quint32 crc = u32(entry + 16), packed = u32(entry + 20), size = u32(entry + 24);
        const qsizetype local = u32(entry + 42);
        // The data starts after the 30-byte local header plus that header's own name and extra
        // lengths, which can differ from the central copy.
        const qsizetype data = local + 30 + u16(local + 26) + u16(local + 28);
        // Only deflated entries are handled. A missing local header signature, or packed data
        // running past the buffer, counts as damage.
        if (u16(entry + 10) != Z_DEFLATED || u32(local) != 0x04034b50 || data + packed > zip.size())
            return {};
        QByteArray content(size, Qt::Uninitialized);
        z_stream stream{};
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zip.constData() + data));
        stream.avail_in = packed;
        stream.next_out = reinterpret_cast<Bytef *>(content.data());
        stream.avail_out = size;
        // A negative window size selects raw deflate, because zip entries carry no zlib header.
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return {};
        const int inflated = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        // The output buffer is exactly the recorded size, so a complete entry must end the stream,
        // fill the buffer and match the recorded CRC-32.
        if (inflated != Z_STREAM_END || stream.total_out != size
            || crc32(0, reinterpret_cast<const Bytef *>(content.constData()), size) != crc)
            return {};
        return content;
    }
    return {};
}

// True when the file is a zip archive holding a workbook's part: what an export may replace.
bool isWorkbook(const QString &path)
{
    // An empty or unreadable file fails the four-byte local header check and is not treated as a
    // workbook. exportWorkbook only asks this for non-empty files.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArrayLiteral("PK\x03\x04"))
        return false;
    // The end of the central directory lies within its 22 bytes and a comment of at most 64 KiB.
    const qint64 tailSize = std::min<qint64>(file.size(), 22 + 0xffff);
    // For a file shorter than 22 + 65535 bytes the tail is the whole file, so the seek goes to 0.
    if (!file.seek(file.size() - tailSize))
        return false;
    const QByteArray tail = file.read(tailSize);
    const qsizetype end = tail.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + 22 > tail.size())
        return false;
    const quint32 size = qFromLittleEndian<quint32>(tail.constData() + end + 12);
    const quint32 offset = qFromLittleEndian<quint32>(tail.constData() + end + 16);
    // The central directory must lie wholly inside the file. Only its raw bytes are searched for
    // the workbook part name, and nothing is inflated.
    if (qint64(offset) + size > file.size() || !file.seek(offset))
        return false;
    return file.read(size).contains("xl/workbook.xml");
}

// The hidden temporary files of earlier exports to this target that were killed before their rename.
void removeLeftovers(const QFileInfo &target)
{
    const QRegularExpression leftover(QStringLiteral("^\\.%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(target.fileName())));
    const QDir folder = target.dir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        if (leftover.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

// Reads the whole finished file into memory. A missing, damaged or cut-off sheet part yields an
// empty or short entry, and then the test fails.
bool sheetIsWhole(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return zipEntry(file.readAll(), SheetEntry).trimmed().endsWith("</worksheet>");
}

// The rows written into the open workbook; a problem on failure.
QString writeRows(lxw_workbook *workbook, const Table &verifications, int &written, const std::function<void(int)> &progress)
{
    // Every format is created before any cell is written. A null worksheet or format is reported
    // as a memory problem before anything is written.
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    lxw_format *bold = workbook_add_format(workbook);
    lxw_format *date = workbook_add_format(workbook);
    if (!sheet || !bold || !date)
        return QStringLiteral("memoria insufficiente");
    format_set_bold(bold);
    format_set_num_format(date, "dd/mm/yyyy");
    // Freezes the first row, which holds the header titles.
    worksheet_freeze_panes(sheet, 1, 0);

    // Each libxlsxwriter error becomes a thrown message. The catch below turns it into the
    // returned problem and abandons the remaining cells.
    const auto check = [](lxw_error error) {
        if (error != LXW_NO_ERROR)
            throw lxw_strerror(error);
    };
    try {
        lxw_col_t column = 0;
        for (const Column &c : Columns) {
            check(worksheet_set_column(sheet, column, column, c.width, nullptr));
            check(worksheet_write_string(sheet, 0, column++, c.title, bold));
        }
        // With zero records the loop does not run, so the percentage division is never reached and
        // progress is never called.
        const int rows = verifications.recordCount();
        int shown = -1;
        for (int row = 0; row < rows; ++row) {
            column = 0;
            for (const Column &c : Columns) {
                const QVariant value = verifications.valueAt(row, QString::fromLatin1(c.field));
                // Date values become real date cells in the dd/mm/yyyy format, with the time fixed
                // at midnight. Other values are written as UTF-8 text.
                if (value.typeId() == QMetaType::QDate) {
                    const QDate day = value.toDate();
                    lxw_datetime when{day.year(), day.month(), day.day(), 0, 0, 0};
                    check(worksheet_write_datetime(sheet, lxw_row_t(row + 1), column, &when, date));
                } else if (const QString text = value.toString(); !text.isEmpty()) {
                    check(worksheet_write_string(sheet, lxw_row_t(row + 1), column, text.toUtf8().constData(), nullptr));
                }
                ++column;
            }
            // Counts completed rows as they finish, so after a failure it holds the rows done so
            // far. exportWorkbook then resets it to 0.
            written = row + 1;
            // With 3 rows the calls are 33, 67 and 100. With 300 rows several rows share a
            // percentage, and the shown check calls progress once per change.
            const int percent = int(std::lround((row + 1) * 100.0 / rows));
            if (progress && percent != shown)
                progress(shown = percent);
        }
    } catch (const char *reason) {
        return QString::fromUtf8(reason);
    }
    return {};
}

} // namespace

// The titles in Columns order, so entry i matches entry i of exportFields.
QStringList exportHeader()
{
    QStringList header;
    for (const Column &c : Columns)
        header << QString::fromLatin1(c.title);
    return header;
}

// Register field names in Columns order. The window builds its grid columns from this list.
QStringList exportFields()
{
    QStringList fields;
    for (const Column &c : Columns)
        fields << QString::fromLatin1(c.field);
    return fields;
}

ExportSource::ExportSource(const AppState &state)
{
    // The three registries are opened from the data folder before the lookups are attached. The
    // register itself opens from the working year's folder, ordered by the fineindex index.
    const struct {
        Table *table;
        const char *name;
    } registries[] = {{&m_shops, "esercizio"}, {&m_models, "ms"}, {&m_technicians, "tecnici"}};
    for (const auto &registry : registries) {
        registry.table->setDirectory(state.dataDir());
        registry.table->setTableName(QString::fromLatin1(registry.name));
        registry.table->open();
    }
    addRegisterLookups(m_verifications, &m_shops, &m_models, &m_technicians);
    m_verifications.setDirectory(state.yearDir());
    m_verifications.setTableName(QStringLiteral("misurazioni2"));
    m_verifications.setIndexName(QStringLiteral("fineindex"));
    m_verifications.open();
}

// "dati" becomes "dati.xlsx", while "Riepilogo.XLSX" is kept as it is because the test ignores
// case.
QString workbookPath(const QString &path)
{
    return path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive) ? path : path + QStringLiteral(".xlsx");
}

QString archiveFolderRefusal(const AppState &state, const QString &path)
{
    // The canonical path of the target's folder. It is empty when the folder does not exist, and
    // then nothing is refused here.
    const QString folder = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
    if (folder.isEmpty())
        return {};
    static const QRegularExpression year(QStringLiteral("^\\d{4}$"));
    QStringList tableFolders{state.dataDir(), state.yearTemplateDir(), state.dataTemplateDir(), state.importDir()};
    // Every folder under DirBase with a four-digit name counts as a year's folder of tables.
    for (const QString &name : QDir(state.DirBase).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(year))
        tableFolders << QDir(state.DirBase).filePath(name);
    for (const QString &tables : std::as_const(tableFolders)) {
        const QString canonical = QFileInfo(tables).canonicalFilePath();
        // The "/" suffix means a folder such as "dati2" is not taken as inside "dati". The folder
        // itself or any subfolder of it is refused.
        if (!canonical.isEmpty() && (folder == canonical || folder.startsWith(canonical + QLatin1Char('/'))))
            return failure(path, QStringLiteral("la cartella %1 contiene le tabelle dell'archivio").arg(QDir::toNativeSeparators(tables)));
    }
    return {};
}

// For "2024" this gives "interventi_2024.xlsx".
QString defaultExportName(const QString &year)
{
    return QStringLiteral("interventi_%1.xlsx").arg(year);
}

ExportOutcome exportWorkbook(const Table &verifications, const QString &path, const std::function<void(int)> &progress)
{
    ExportOutcome outcome;
    const QFileInfo target(path);
    if (target.isDir()) {
        outcome.problem = failure(path, QStringLiteral("è una cartella"));
        return outcome;
    }
    // An existing empty file may be replaced. A non-empty one must look like a workbook.
    if (target.exists() && target.size() > 0 && !isWorkbook(path)) {
        outcome.problem = failure(path, QStringLiteral("il file che c'è non è una cartella di lavoro .xlsx e non viene sostituito"));
        return outcome;
    }
    // Leftovers from earlier killed exports are removed before the new temporary file is created,
    // so the new file is never removed by this step.
    removeLeftovers(target);
    QTemporaryFile temporary(target.dir().filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
    if (!temporary.open()) {
        outcome.problem = failure(path, temporary.errorString());
        return outcome;
    }
    // The file is closed because libxlsxwriter writes it again by name. The QTemporaryFile object
    // still owns it and removes it when it goes out of scope unless auto-remove is turned off.
    temporary.close();
    // A temporary file is private to its owner; the workbook gets the permissions of the one it replaces.
    temporary.setPermissions(target.exists() ? QFile::permissions(path)
                                             : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    // libxlsxwriter's own temporary files go beside the workbook, on the disk that must hold it.
    const QByteArray folder = QFile::encodeName(target.absolutePath());
    const QByteArray name = QFile::encodeName(temporary.fileName());
    lxw_workbook_options options{};
    // In constant-memory mode rows must be written in increasing order. writeRows writes the
    // header first and then the records in cursor order.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(folder.constData());
    std::unique_ptr<lxw_workbook, WorkbookCloser> workbook(workbook_new_opt(name.constData(), &options));
    if (!workbook) {
        outcome.problem = failure(path, QStringLiteral("impossibile creare la cartella di lavoro"));
        return outcome;
    }
    QString problem = writeRows(workbook.get(), verifications, outcome.rows, progress);
    // The workbook is released so the deleter does not close it a second time. It is closed here
    // because only the closed file holds the packed sheet. A row error takes precedence over a
    // close error.
    const lxw_error closed = workbook_close(workbook.release());
    if (problem.isEmpty() && closed != LXW_NO_ERROR)
        problem = QString::fromUtf8(lxw_strerror(closed));
    if (problem.isEmpty() && !sheetIsWhole(temporary.fileName()))
        problem = QStringLiteral("il foglio non è stato scritto per intero (disco pieno?)");
    if (problem.isEmpty()) {
        std::error_code error;
        // The rename uses the encoded names of both paths. It happens only after every check
        // passes.
        std::filesystem::rename(std::filesystem::path(name.toStdString()), std::filesystem::path(QFile::encodeName(path).toStdString()), error);
        if (error)
            problem = QString::fromLocal8Bit(error.message());
        else
            temporary.setAutoRemove(false);
    }
    if (!problem.isEmpty()) {
        outcome.problem = failure(path, problem);
        // A failed export reports no rows, even if some had been written into the discarded file.
        outcome.rows = 0;
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

} // namespace extraprints
