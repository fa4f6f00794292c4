/*
 * Reads a quarterly file and checks it in one pass. LineSource yields lines in bounded memory and
 * counts the bytes it has read. readQuarterlyFile strips any byte-order mark and line end, then
 * decodes each line as UTF-8 or Windows-1252. Checker checks each line, passes every record of the
 * full length to the sink, and collects the problems into the FileCheck. At the end of the file
 * the whole-file checks run, then the line that sums up unlisted problems. A file found too large
 * keeps only the "too big" problem.
 */
#include "import/quarterlyfile.h"

#include "ground/windows1252.h"

#include <QDate>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

namespace importer {

namespace {

// 1798 characters plus CR LF gives 1800 bytes per line, so MaximumBytes is 200000 × 1800 + 3 =
// 360,000,003; the extra 3 bytes leave room for a byte-order mark.
constexpr qint64 LineBytes = RecordLength + 2; // with CR LF
// A character of UTF-8 takes up to four bytes.
constexpr qint64 LineBound = 4 * RecordLength + 2;
constexpr qint64 MaximumBytes = MaximumLines * LineBytes + 3;
// Problems beyond this count are only counted, by m_unlisted.
constexpr qsizetype MaximumProblems = 1000;

struct Markers {
    QString header;
    QString trailer;
    int yearAt;    // 1-based, four characters
    int quarterAt; // 1-based, one character
};

const Markers &markersOf(Layout layout)
{
    static const Markers y2010{QStringLiteral("0MIS00"), QStringLiteral("9MIS00"), 271, 275};
    static const Markers initial{QStringLiteral("0MFISC26"), QStringLiteral("9MFISC26"), 260, 264};
    // Any layout other than Y2010 gets the initial markers.
    return layout == Layout::Y2010 ? y2010 : initial;
}

bool allDigits(QStringView text)
{
    // Empty text is not all digits, so an empty year or date always fails.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A date DDMMYYYY of the file, or an invalid date.
QDate dateOf(QStringView text)
{
    if (text.size() != 8 || !allDigits(text))
        return {};
    // Read as day, month, year; "15032023" gives 15 March 2023. Impossible values such as
    // "31022023" make QDate invalid, and callers treat that as not a date.
    return QDate(text.mid(4, 4).toInt(), text.mid(2, 2).toInt(), text.left(2).toInt());
}

bool isBlank(QStringView text)
{
    // Empty text counts as blank.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
}

QString tooBig()
{
    return QStringLiteral("il file è più grande di qualsiasi file trimestrale (oltre %1 righe): non viene letto").arg(MaximumLines);
}

QString withLoneReturns(QString problem, bool hasReturn)
{
    if (hasReturn)
        problem += QStringLiteral("; contiene ritorni a capo (CR) senza avanzamento di riga (LF)");
    return problem;
}

// The checks of one file, line after line.
class Checker {
public:
    Checker(Layout layout, FileCheck &check, const RecordSink &sink) : m_markers(markersOf(layout)), m_check(check), m_sink(sink) {}

    // Empty lines are only remembered here. They become problems when a non-empty line follows, so
    // empty lines at the end of the file are never reported.
    void line(qint64 number, QString text)
    {
        if (text.isEmpty()) {
            m_emptyLines << number;
            return;
        }
        for (const qint64 empty : std::as_const(m_emptyLines))
            problem(empty, QStringLiteral("riga vuota"));
        m_emptyLines.clear();

        // The length is counted in decoded characters, not bytes. A line of the wrong length is
        // still checked for its kind and marker, but it is never staged or date-checked.
        const bool whole = text.size() == RecordLength;
        if (!whole)
            problem(number, withLoneReturns(QStringLiteral("lunga %1 %2 invece di %3")
                                                .arg(text.size())
                                                .arg(text.size() == 1 ? QStringLiteral("carattere") : QStringLiteral("caratteri"))
                                                .arg(RecordLength),
                                            text.contains(QLatin1Char('\r'))));
        // text is not empty here, because empty lines returned above.
        switch (text.at(0).unicode()) {
        case '0':
            // Every line starting with "0" counts as a header even when it is short, so a short
            // header does not also produce "il file non ha la testata".
            ++m_headers;
            header(number, text, whole, m_markers.header, QStringLiteral("testata"));
            if (whole)
                record(RecordKind::Header, text);
            break;
        case '9':
            // Trailers are checked but never sent to the sink, and they do not count as records.
            ++m_trailers;
            if (m_headers == 0)
                problem(number, QStringLiteral("coda prima della testata"));
            header(number, text, whole, m_markers.trailer, QStringLiteral("coda"));
            break;
        case '1':
        case '2':
            if (m_headers == 0)
                problem(number, QStringLiteral("record prima della testata"));
            // intervention() may blank the start date in text before record() hands the same text
            // to the sink, so the record is staged without it.
            if (text.at(0) == u'2' && whole)
                intervention(number, text);
            if (whole)
                record(text.at(0) == u'1' ? RecordKind::Technician : RecordKind::Intervention, text);
            break;
        default:
            // A character that cannot be printed is shown by its code point, for example a tab as
            // "U+0009".
            problem(number, QStringLiteral("tipo di record sconosciuto «%1» (attesi 0, 1, 2 o 9)")
                                .arg(text.at(0).isPrint() ? QString(text.at(0))
                                                          : QStringLiteral("U+%1").arg(text.at(0).unicode(), 4, 16, QLatin1Char('0')).toUpper()));
        }
    }

    // A line longer than any record; `hasReturn` when what was read of it holds a CR.
    void overlong(qint64 number, bool hasReturn)
    {
        for (const qint64 empty : std::as_const(m_emptyLines))
            problem(empty, QStringLiteral("riga vuota"));
        m_emptyLines.clear();
        problem(number, withLoneReturns(QStringLiteral("più lunga di un record (oltre %1 caratteri)").arg(RecordLength), hasReturn));
    }

    void end()
    {
        // A file holding only empty lines also lands here: its empty lines were never flushed into
        // problems.
        if (m_check.records == 0 && m_check.problems.isEmpty()) {
            problem(0, QStringLiteral("il file è vuoto"));
            return;
        }
        if (m_headers == 0)
            problem(0, QStringLiteral("il file non ha la testata (la riga che inizia con «%1»)").arg(m_markers.header));
        if (m_trailers == 0)
            problem(0, QStringLiteral("il file non ha la coda (la riga che inizia con «%1»)").arg(m_markers.trailer));
    }

    // Listed up to a bound, so that a file of nothing but faults lists what a person can read.
    void problem(qint64 number, const QString &reason, bool stops = true)
    {
        // Once the list is full, a stopping problem among the unlisted ones makes the summary line
        // stop the import too.
        if (m_check.problems.size() < MaximumProblems) {
            m_check.problems.append({number, reason, stops});
            return;
        }
        ++m_unlisted;
        m_unlistedStop = m_unlistedStop || stops;
    }

    // What went unlisted, as the last problem.
    void closeList()
    {
        // The summary is added past the cap, so the list can hold 1001 entries.
        if (m_unlisted > 0)
            m_check.problems.append({0, QStringLiteral("e altri %1 problemi non elencati").arg(m_unlisted), m_unlistedStop});
    }

private:
    void record(RecordKind kind, const QString &text)
    {
        ++m_check.records;
        // The sink is optional, so a check without staging only counts the records.
        if (m_sink)
            m_sink(kind, text);
    }

    // A header or a trailer: its marker, year and quarter; the first header's year is the file's.
    void header(qint64 number, const QString &text, bool whole, const QString &marker, const QString &what)
    {
        if (!text.startsWith(marker)) {
            problem(number, QStringLiteral("%1 senza il marcatore «%2» del formato scelto").arg(what, marker));
            return;
        }
        // A short line is checked for its marker only; the year and quarter positions are read
        // only on a full-length record, where they lie inside the text.
        if (!whole)
            return;
        const QStringView year = QStringView(text).mid(m_markers.yearAt - 1, 4);
        const QStringView quarter = QStringView(text).mid(m_markers.quarterAt - 1, 1);
        // The year "0000" is rejected. The first valid year becomes the file's, whether it comes
        // from a header or a trailer, and every later header and trailer is compared against it.
        if (!allDigits(year) || year.toInt() == 0)
            problem(number, QStringLiteral("%1 senza un anno valido: «%2»").arg(what, year));
        else if (m_year.isEmpty())
            m_year = year.toString();
        else if (year != m_year)
            problem(number, QStringLiteral("%1 dell'anno %2, mentre la prima testata è dell'anno %3").arg(what, year, m_year));
        if (quarter.at(0) < u'1' || quarter.at(0) > u'4')
            problem(number, QStringLiteral("%1 senza un trimestre valido: «%2» (atteso da 1 a 4)").arg(what, quarter));
    }

    void intervention(qint64 number, QString &text)
    {
        // Offsets are 0-based: the end date is characters 60 to 67 of the record. The year test is
        // skipped while no year is known; with a file year of "2023", an end date of "15032024" is
        // reported as outside the year.
        const QStringView end = QStringView(text).mid(59, 8);
        const QDate endDate = dateOf(end);
        if (isBlank(end))
            problem(number, QStringLiteral("data di fine intervento mancante"));
        else if (!endDate.isValid())
            problem(number, QStringLiteral("data di fine intervento non valida: «%1»").arg(end));
        else if (!m_year.isEmpty() && QString::number(endDate.year()) != m_year)
            problem(number, QStringLiteral("data di fine intervento %1 fuori dall'anno del file (%2)").arg(end.toString(), m_year));

        const QStringView start = QStringView(text).mid(51, 8);
        // Start-date problems pass stops = false. A blank start is staged as it is; an invalid
        // one, such as "31022023", is overwritten in text with eight spaces, so it too is staged
        // blank.
        if (isBlank(start)) {
            problem(number, QStringLiteral("data di inizio intervento mancante: l'intervento viene letto senza"), false);
        } else if (!dateOf(start).isValid()) {
            problem(number, QStringLiteral("data di inizio intervento non valida: «%1»; l'intervento viene letto senza").arg(start), false);
            text.replace(51, 8, QString(8, QLatin1Char(' ')));
        }
    }

    const Markers &m_markers;
    FileCheck &m_check;
    // This is a reference to the caller's function, so the Checker must not outlive the
    // readQuarterlyFile call that made it.
    const RecordSink &m_sink;
    // Numbers of the empty lines seen since the last non-empty line.
    QList<qint64> m_emptyLines;
    QString m_year;
    int m_headers = 0;
    int m_trailers = 0;
    qint64 m_unlisted = 0;
    bool m_unlistedStop = false;
};

// A line as read: its bytes without the LF, or, for a line longer than any record, only that it was.
struct Line {
    QByteArray bytes;
    bool overlong = false;
    bool hasReturn = false; // an overlong line holds a CR
};

// The lines of a file read in blocks, none kept past a record's bound and no more bytes read than
// the largest quarterly file holds.
class LineSource {
public:
    explicit LineSource(QFile &file) : m_file(file) {}

    // Returns false at the end of the file. A last line with no LF is still returned. After a read
    // failure or once the file is too big, the line in progress is dropped instead.
    bool next(Line &line)
    {
        line = Line();
        bool any = false;
        while (true) {
            if (m_at == m_block.size() && !fill())
                return any && !m_failed && !m_tooBig;
            any = true;
            const char *start = m_block.constData() + m_at;
            const qsizetype left = m_block.size() - m_at;
            const auto *end = static_cast<const char *>(std::memchr(start, '\n', size_t(left)));
            const qsizetype taken = end ? end - start : left;
            // Once a line passes LineBound (4 × 1798 + 2 = 7194 bytes), its bytes are dropped and
            // the rest of it is only scanned for CR until its LF, so memory stays bounded.
            if (!line.overlong && line.bytes.size() + taken > LineBound) {
                line.overlong = true;
                line.hasReturn = line.bytes.contains('\r');
                line.bytes.clear();
            }
            if (line.overlong) {
                // The CR of the line's own CR LF is no fault.
                const qsizetype inside = end && taken > 0 && start[taken - 1] == '\r' ? taken - 1 : taken;
                line.hasReturn = line.hasReturn || QByteArrayView(start, inside).contains('\r');
            }
            else
                line.bytes.append(start, taken);
            m_at += taken;
            if (end) {
                // Steps past the LF, so the next call starts on the following line.
                ++m_at;
                return true;
            }
        }
    }

    bool failed() const { return m_failed; }
    bool tooBig() const { return m_tooBig; }

private:
    bool fill()
    {
        if (m_failed || m_tooBig)
            return false;
        // Reads up to 1 MiB at a time. A negative result marks a failure, and the running byte
        // total catches a device that has no size to check beforehand.
        m_block.resize(Block);
        const qint64 got = m_file.read(m_block.data(), Block);
        m_block.resize(std::max<qint64>(got, 0));
        m_at = 0;
        m_failed = got < 0;
        m_bytes += std::max<qint64>(got, 0);
        m_tooBig = m_bytes > MaximumBytes;
        // A read of 0 bytes is the end of the file; a read that pushes the total past MaximumBytes
        // also stops reading.
        return got > 0 && !m_tooBig;
    }

    static constexpr qint64 Block = 1 << 20;
    QFile &m_file;
    QByteArray m_block;
    qsizetype m_at = 0;
    qint64 m_bytes = 0;
    bool m_failed = false;
    bool m_tooBig = false;
};

} // namespace

QString FileProblem::text() const
{
    // For example "riga 12: riga vuota"; a problem of the whole file shows its reason alone.
    return line > 0 ? QStringLiteral("riga %1: %2").arg(line).arg(problem) : problem;
}

bool FileCheck::stops() const
{
    // An unreadable file stops the import even when it has no listed problem.
    return !readable || std::any_of(problems.cbegin(), problems.cend(), [](const FileProblem &p) { return p.stops; });
}

FileCheck readQuarterlyFile(const QString &path, Layout layout, const RecordSink &sink)
{
    FileCheck check;
    QFile file(path);
    // An empty path or a failed open returns with readable false and no problems. The file is
    // opened unbuffered because LineSource reads its own large blocks.
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return check;
    check.readable = true;
    Checker checker(layout, check, sink);
    // A device tells no size: its bytes are counted as they come.
    if (!file.isSequential() && file.size() > MaximumBytes) {
        checker.problem(0, tooBig());
        return check;
    }

    LineSource lines(file);
    Line line;
    bool utf8 = false;
    bool beyond = false;
    for (qint64 number = 1; lines.next(line); ++number) {
        if (number > MaximumLines) {
            beyond = true;
            break;
        }
        // The mark is looked for only on the first line, and it switches the whole file to UTF-8.
        if (number == 1 && line.bytes.startsWith("\xEF\xBB\xBF")) {
            line.bytes.remove(0, 3);
            utf8 = true;
        }
        if (line.overlong) {
            checker.overlong(number, line.hasReturn);
            continue;
        }
        // Only the CR of a final CR LF is removed. Any other CR stays in the text, where it makes
        // the length wrong and is named in the length problem.
        if (line.bytes.endsWith('\r'))
            line.bytes.chop(1);
        QString text;
        // Behind a byte-order mark the text is UTF-8; a line that is not, written in the code page.
        if (utf8) {
            // A fresh stateless decoder is used for each line, so a line that is not valid UTF-8
            // falls back to the code page on its own, without affecting its neighbours.
            QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            text = decoder.decode(line.bytes);
            if (decoder.hasError())
                text = windows1252::decode(line.bytes);
        } else {
            text = windows1252::decode(line.bytes);
        }
        checker.line(number, std::move(text));
    }
    // The problems found so far stay, but readable becomes false, so stops() is true.
    if (lines.failed()) {
        check.readable = false;
        return check;
    }
    if (lines.tooBig() || beyond) {
        // The problems and the record count are discarded, but the sink has already received the
        // records read so far; that is why a caller checks a file without a sink before staging
        // it.
        check.problems.clear();
        check.records = 0;
        checker.problem(0, tooBig());
        return check;
    }
    // The whole-file checks run before closeList, so the summary of unlisted problems is always
    // the last entry.
    checker.end();
    checker.closeList();
    return check;
}

} // namespace importer
