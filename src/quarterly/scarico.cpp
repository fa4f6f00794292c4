/*
 * Builds the quarterly text files of interventions. Each record is fixed-width, ended by an "A"
 * field, encoded to Windows-1252 and followed by CR LF. select() runs the quarter's query and
 * variation filter and copies the technician, authorisation, shop and meter registries into
 * hashes; every builder, generate(), targetFiles() and Controllo() reads that state and the stored
 * quarter, so select() must come first. generate() writes either one file with all headers,
 * variations, interventions and trailers, or one file per authorisation enabled in the year,
 * through FileWriter, which reports wrong lengths and characters written as "?". Controllo()
 * builds the same records with messages silenced and turns missing, invalid or unwritable data
 * into findings.
 */
#include "quarterly/scarico.h"

#include "codfis/codfis.h"
#include "codfis/piva.h"
#include "data/engine/filtertext.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "ground/config.h"
#include "ground/messages.h"
#include "ground/savefile.h"
#include "ground/windows1252.h"
#include "register/misurazioni.h"
#include "registries/misuratori.h"

#include <QDate>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace quarterly {

using engine::Table;

namespace {

// A builder message: the generation shows it, the check keeps quiet.
using Say = std::function<void(const QString &)>;

// Both become the 8-wide record type field of a header record. The first and last records of a
// file differ only in this value.
const QString Header = QStringLiteral("0MIS0026");
const QString Trailer = QStringLiteral("9MIS0026");

// Appends the fields of a record, each filled with spaces up to its width; a longer value is kept
// whole and moves the fields after it.
class RecordBuilder {
public:
    // Marks the record as yielded, so a record that reaches done() is written. Reserves room for a
    // full record plus two characters so the appends rarely reallocate.
    RecordBuilder()
    {
        m_record.yielded = true;
        m_record.text.reserve(RecordLength + 2);
    }

    // Example: field("nome", "ROSSI", 8) appends "ROSSI   " and records the span start..start+8. A
    // 10-character value is appended whole with a span of 10, which shifts every later field two
    // places. Width 0 appends the value as it is.
    RecordBuilder &field(const QString &name, const QString &value, int width)
    {
        const qsizetype start = m_record.text.size();
        m_record.text += value;
        if (value.size() < width)
            m_record.text.resize(start + width, QLatin1Char(' '));
        // Spans are recorded so fieldAt() can name the field that holds an encoding problem.
        m_record.fields.append({name, start, m_record.text.size() - start});
        return *this;
    }

    // A field that says its message once for every character it lacks, filled with a space each time.
    RecordBuilder &saidField(const QString &name, const QString &value, int width, const QString &message, const Say &say)
    {
        // Example: an empty date with width 8 says the message eight times. A value as long as the
        // width or longer says nothing.
        for (qsizetype missing = width - value.size(); missing > 0; --missing)
            say(message);
        return field(name, value, width);
    }

    // Padding gets no span, so fieldAt() reports problems in it as "riempimento".
    RecordBuilder &blank(int width)
    {
        m_record.text.resize(m_record.text.size() + width, QLatin1Char(' '));
        return *this;
    }

    // Every record ends with the one-character "A" field. The record is moved out, so the builder
    // holds nothing usable afterwards.
    Record done()
    {
        field(QStringLiteral("marcatore di fine record"), QStringLiteral("A"), 1);
        return std::move(m_record);
    }

private:
    Record m_record;
};

// A date as the file writes it, DDMMYYYY: the digits of its day/month/year rendering; empty when null.
QString digitsOf(const QDate &date)
{
    // A null date gives an empty string, which saidField() then reports once for each of the eight
    // missing digits.
    if (!date.isValid())
        return {};
    // A year outside four digits falls back to formatting and keeping only the digits, so the
    // result need not be 8 characters long.
    if (date.year() < 1000 || date.year() > 9999)
        return SoloCifre(date.toString(QStringLiteral("dd/MM/yyyy")));
    // Example: 5 March 2024 is written as "05", "03", "2024", giving "05032024".
    QString digits(8, Qt::Uninitialized);
    QChar *out = digits.data();
    // Fills width slots right to left with the lowest digits of value, then moves out past them.
    const auto put = [&out](int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[i] = QLatin1Char(char('0' + value % 10));
        out += width;
    };
    put(date.day(), 2);
    put(date.month(), 2);
    put(date.year(), 4);
    return digits;
}

// A field value that does not convert to a date gives a null QDate and so an empty string.
QString digitsOf(const Table &table, const QString &dateField)
{
    return digitsOf(table.value(dateField).toDate());
}

// A line as the file holds it: Windows-1252, with "?" for what the code page or a fixed-length line
// cannot hold (a character outside the page, a control character).
struct EncodingProblem {
    // The index of the UTF-16 unit in the line. It matches the spans stored in Record.fields, so
    // fieldAt() can name the field.
    qsizetype position;
    QString description;
};

// Printable ASCII and U+00A0–U+00FF have the same byte in Windows-1252 as their code, so these
// units are written as their own value. Everything else goes through the code page or becomes "?".
bool fitsAsIs(char16_t unit)
{
    return (unit >= 0x20 && unit < 0x7F) || (unit >= 0xA0 && unit <= 0xFF);
}

// Appends the line to out as the file holds it; gives back the number of bytes it took.
qsizetype encodeInto(QByteArray &out, const QString &line, QList<EncodingProblem> &problems)
{
    // Reads the raw UTF-16 units, so each can be tested as a number.
    const char16_t *units = reinterpret_cast<const char16_t *>(line.constData());
    const qsizetype size = line.size();
    const qsizetype start = out.size();
    // Grows out by one byte per unit, the most the line can take. The unused tail is cut off once
    // the line is done.
    out.resize(start + size);
    char *bytes = out.data() + start;
    qsizetype written = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = units[i];
        if (fitsAsIs(unit)) {
            bytes[written++] = char(unit);
            continue;
        }
        // Writes "?" first; it is replaced below when the code page has the character.
        bytes[written++] = '?';
        // C0 controls and U+007F–U+009F are reported with their code. Example: a tab is reported
        // as "U+0009" and written as "?".
        if (unit < 0x20 || (unit >= 0x7F && unit <= 0x9F)) {
            problems.append({i, QStringLiteral("un carattere di controllo (U+%1) viene scritto come ?")
                                    .arg(QStringLiteral("%1").arg(uint(unit), 4, 16, QLatin1Char('0')).toUpper())});
            continue;
        }
        // A surrogate pair is looked up as one character. If it is not found, the low half is
        // skipped, so the pair takes a single "?" byte.
        const bool pair = QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(units[i + 1]);
        const QString character = line.mid(i, pair ? 2 : 1);
        // Swaps the "?" for the character's single code-page byte, as for "€".
        if (const std::optional<QByteArray> byte = windows1252::encode(character)) {
            bytes[written - 1] = byte->at(0);
            continue;
        }
        problems.append({i, QStringLiteral("il carattere %1 non può stare nel file e viene scritto come ?")
                                .arg(windows1252::describeCharacter(character))});
        if (pair)
            ++i;
    }
    // Drops the bytes reserved for units that produced nothing, such as the second half of a pair.
    out.truncate(start + written);
    return written;
}

// Writes the records of one file through a save file, in large blocks, and reports what the file
// cannot hold as it was built: a length other than 1798, characters written as "?".
class FileWriter {
public:
    // The report is held by reference, so it must outlive the writer. The buffer is reserved for
    // one block plus two full records with CR LF, since a put() may push it past Block before it
    // is flushed.
    FileWriter(const QString &path, const Scarico::Report &report) : m_file(path), m_report(report)
    {
        m_buffer.reserve(Block + 2 * (RecordLength + 2));
    }

    bool open() { return m_file.open(); }

    // prefix: "1" header, "2" variation, "3" intervention, "4" trailer; what names the record in a report.
    bool put(const Record &record, const char *prefix, const std::function<QString()> &what)
    {
        // A record the builders did not yield is only reported. The call returns true, so the rest
        // of the file is still written.
        if (!record.yielded) {
            say(what() + QStringLiteral(": record non scritto"));
            return true;
        }
        QList<EncodingProblem> problems;
        // Encodes straight into the block buffer. length counts the record's bytes without the CR
        // LF.
        const qsizetype length = encodeInto(m_buffer, record.text, problems);
        m_buffer += "\r\n";
        for (const EncodingProblem &problem : std::as_const(problems))
            say(QStringLiteral("%1, %2: %3").arg(what(), record.fieldAt(problem.position), problem.description));
        if (length != RecordLength) {
            // Example: an intervention whose shop is missing is 71 bytes short, so the report gets
            // "3--ERRORE1727" and the count of wrong lengths goes up by one.
            say(QString::fromLatin1(prefix) + QStringLiteral("--ERRORE") + QString::number(length));
            ++m_wrongLengths;
        }
        // The buffer is written once it reaches Block. A failed write makes put() return false,
        // which stops the caller's loop.
        return m_buffer.size() < Block || flush();
    }

    // The last partial block is written before commit, and commit is skipped if that write fails.
    bool commit() { return flush() && m_file.commit(); }
    QString errorString() const { return m_file.errorString(); }
    int wrongLengths() const { return m_wrongLengths; }

private:
    // 1 MiB.
    static constexpr qsizetype Block = 1 << 20;

    bool flush()
    {
        // The buffer is cleared whether or not the write succeeded.
        const bool written = m_file.write(m_buffer);
        m_buffer.clear();
        return written;
    }
    void say(const QString &line) const
    {
        // With no report set, problems are dropped.
        if (m_report)
            m_report(line);
    }

    SaveFile m_file;
    const Scarico::Report &m_report;
    QByteArray m_buffer;
    int m_wrongLengths = 0;
};

// The path of a file of the generation, from the name it is given.
QString fileIn(const Choices &choices, const QString &name)
{
    // Example: folder "C:/out" and name "MIS22024" give "C:/out/MIS22024.txt". The name is not
    // checked here; writeFile in generate() refuses separators.
    return QDir(choices.folder).filePath(name + QStringLiteral(".txt"));
}

// The progress bar's percent, given only when it changes.
class ProgressSteps {
public:
    // Holds the callback by reference. step() divides by total, so callers only call it inside
    // loops over at least one row.
    ProgressSteps(const Scarico::Progress &progress, qsizetype total) : m_progress(progress), m_total(total) {}
    void step(qsizetype done)
    {
        // Example: 3 done of 7 is 42.86, rounded to 43.
        const int percent = int(std::lround(double(done) * 100.0 / double(m_total)));
        // Only a changed percent is sent. m_last is kept even without a callback, so the
        // destructor still knows whether the bar moved.
        if (percent != m_last && m_progress)
            m_progress(percent);
        m_last = percent;
    }
    // The bar goes back to 0 when the file is done, written or not.
    ~ProgressSteps()
    {
        if (m_last != 0 && m_progress)
            m_progress(0);
    }

private:
    const Scarico::Progress &m_progress;
    qsizetype m_total;
    int m_last = 0;
};

// The findings of one record: its name is made once, when the first problem is found.
class RecordFindings {
public:
    // The name is built only when a problem is found, so records without findings never build one.
    // Name functions that read a shared cursor must be called while that cursor is still on the
    // record.
    RecordFindings(QList<Finding> &found, std::function<QString()> name) : m_found(found), m_name(std::move(name)) {}

    void add(const QString &field, const QString &problem)
    {
        // Built at the first finding and reused, so every finding of the record carries the same
        // name.
        if (m_record.isNull())
            m_record = m_name();
        m_found.append({m_record, field, problem});
    }
    // False, with the finding, when the value is empty.
    bool required(const QString &field, const QString &value)
    {
        // A value of only spaces counts as missing.
        if (!value.trimmed().isEmpty())
            return true;
        add(field, QStringLiteral("mancante"));
        return false;
    }
    // What the file would hold of the record: characters written as "?", a length other than 1798.
    void asWritten(const Record &built)
    {
        // A record the builder did not yield has no text to measure.
        if (!built.yielded)
            return;
        QList<EncodingProblem> problems;
        // Cleared so only this record's bytes are counted.
        m_bytes.clear();
        const qsizetype length = encodeInto(m_bytes, built.text, problems);
        for (const EncodingProblem &problem : std::as_const(problems))
            add(built.fieldAt(problem.position), problem.description);
        // Example: with the shop missing the text reads "1727 caratteri invece di 1798".
        if (length != RecordLength)
            add(QStringLiteral("lunghezza"), QStringLiteral("%1 caratteri invece di %2").arg(length).arg(RecordLength));
    }

private:
    QList<Finding> &m_found;
    std::function<QString()> m_name;
    QString m_record;
    QByteArray m_bytes;
};

} // namespace

// Keeps only ASCII digits, in order. Example: "01/02/2024" gives "01022024"; other characters,
// including digits of other scripts, are dropped.
QString SoloCifre(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    }
    return digits;
}

// Returns the first span that contains the position. Positions in blank() padding, which has no
// span, give "riempimento".
QString Record::fieldAt(qsizetype position) const
{
    for (const Field &f : fields) {
        if (position >= f.start && position < f.start + f.length)
            return f.name;
    }
    return QStringLiteral("riempimento");
}

QString Finding::text() const
{
    // Example: "Soggetto obbligato, nome: mancante". Without a field it is "Soggetto obbligato:
    // mancante".
    const QString where = field.isEmpty() ? record : record + QStringLiteral(", ") + field;
    return where + QStringLiteral(": ") + problem;
}

// Holds the opened tables, whose cursors the builders and public accessors share. The hashes are
// copies of the registries, refreshed by loadRegistries() at each select().
class Scarico::Private {
public:
    explicit Private(const AppState &state);

    void openRegistry(Table &table, const QString &name);
    void loadRegistries();
    bool enabledInYear(const QString &seal) const;

    // The registries an intervention refers to, by id, as they were at the selection.
    struct Technician {
        QString fiscalCode;
        QString seal; // Id_nu_sigillo
        // The technician's Id_sogg, the key into seals.
        int authorisation = 0;
    };
    struct Shop {
        QString vat;
        QString name;
    };
    struct Model {
        QString brand;
        QString name;
        QString logotype;
    };
    // One row of the selection, read once for the record and for the check.
    struct Intervention {
        int id = 0;
        int technician = 0;
        int shop = 0;
        int model = 0;
        QDate start;
        QDate end;
        QString outcome;
        QString municipality;
        QString province;
        QString address;
        QString postcode;
        QString type;
        QString serial;
    };
    Intervention read(const Table &row) const;
    // The seal identifier of the technician's authorisation; null when the technician or the
    // authorisation is missing.
    QVariant sealOf(const Technician *technician) const;

    Record header(const Table &line, const QString &kind, int quarter, const std::optional<Intermediary> &intermediary,
                  const Say &say);
    Record variation(const Table &row, const Say &say) const;
    Record intervention(const Intervention &row, const Say &say) const;

    QString describeLine(const Table &line) const;
    QString describeVariation(const Table &row) const;
    QString describeIntervention(const Intervention &row) const;

    // Registries are opened from dataDir; the query of interventions runs on yearDir.
    QString dataDir;
    QString yearDir;
    QString year;
    bool restrictedYear = false; // only the authorisations listed for the working year get a file
    QStringList yearSeals;

    // The quarter's misurazioni2 rows, set by select().
    engine::Query Qmisurazioni;
    Table linee_sogg;
    Table Tabmod_tecnici;
    Table TTECNICI;
    Table TESERCIZIO;
    Table TMISURATORI;
    Table TSOBBL;

    QHash<int, Technician> technicians;
    QHash<int, QString> seals; // Id_Lsogg -> Id_al_sigillo
    QHash<int, Shop> shops;
    QHash<int, Model> models;
};

Scarico::Private::Private(const AppState &state)
    : dataDir(state.dataDir()), yearDir(state.yearDir()), year(state.AnnoLavoro)
{
    // Restriction applies only when year management is on and the working year lies in the
    // authorisation range. Otherwise enabledInYear() accepts every seal.
    const int y = year.toInt();
    restrictedYear = config::gestioneAnniAttiva(state) && y >= FirstAuthorisationYear && y <= LastAuthorisationYear;
    if (restrictedYear) {
        // One seal per slot. enabledInYear() compares each line's Id_al_sigillo against these.
        for (int slot = 1; slot <= AuthorisationSlots; ++slot)
            yearSeals << state.abilitazione(y, slot);
    }
    // Each table is opened once per Scarico. TSOBBL's first row is used as the laboratory by
    // header().
    openRegistry(linee_sogg, QStringLiteral("Lsoggetto_obbligato"));
    openRegistry(Tabmod_tecnici, QStringLiteral("MOD_TECNICI"));
    openRegistry(TTECNICI, QStringLiteral("tecnici"));
    openRegistry(TESERCIZIO, QStringLiteral("esercizio"));
    openRegistry(TMISURATORI, QStringLiteral("ms"));
    openRegistry(TSOBBL, QStringLiteral("soggetto_obbligato"));
}

void Scarico::Private::openRegistry(Table &table, const QString &name)
{
    table.setDirectory(dataDir);
    table.setTableName(name);
    table.open();
}

bool Scarico::Private::enabledInYear(const QString &seal) const
{
    return !restrictedYear || yearSeals.contains(seal);
}

// Moves TSOBBL's cursor, hence non-const. Widths: 8+16+11+1+30 = 66, a 204-character person block,
// the year as it is, the quarter 1, a 30-character intermediary block, 1492 blanks and "A". With a
// 4-character year that makes 1798.
Record Scarico::Private::header(const Table &line, const QString &kind, int quarter,
                                const std::optional<Intermediary> &intermediary, const Say &say)
{
    // The laboratory is the table's first row.
    TSOBBL.first();
    const Table &lab = TSOBBL;
    RecordBuilder r;
    r.field(QStringLiteral("tipo record"), kind, 8)
        .field(QStringLiteral("codice fiscale del soggetto obbligato"), lab.asString(QStringLiteral("CF")), 16)
        .field(QStringLiteral("partita IVA del soggetto obbligato"), lab.asString(QStringLiteral("Piva")), 11);
    const QString type = line.asString(QStringLiteral("Tipo_abilitazione"));
    // Any other type says the message and gives a default Record instead of the built one, so this
    // line gets no header or trailer.
    if (type != QLatin1String("1") && type != QLatin1String("2")) {
        say(QStringLiteral("Errore sulle abilitazioni (tipo abilitazione) verificate nella finestra soggetto obbligato in basso."));
        return {};
    }
    r.field(QStringLiteral("tipo abilitazione"), type, 1)
        .field(QStringLiteral("identificativo alfanumerico del sigillo"), line.asString(QStringLiteral("Id_al_sigillo")), 30);
    const QString person = lab.asString(QStringLiteral("PG_PF"));
    // Both blocks are 204 wide: 60+40+2+52+8+42 and 102+26+25+1+8+40+2. A PG_PF that is neither
    // "0" nor "1" writes no block and leaves the record 204 short.
    if (person == QLatin1String("0")) {
        r.field(QStringLiteral("denominazione"), lab.asString(QStringLiteral("PG_denominazione")), 60)
            .field(QStringLiteral("comune del domicilio fiscale"), lab.asString(QStringLiteral("PG_comune_fiscale")), 40)
            .field(QStringLiteral("provincia del domicilio fiscale"), lab.asString(QStringLiteral("PG_prov_fiscale")), 2)
            .blank(52)
            .field(QStringLiteral("data di nascita"), QStringLiteral("00000000"), 8)
            .blank(42);
    } else if (person == QLatin1String("1")) {
        r.blank(102)
            .field(QStringLiteral("cognome"), lab.asString(QStringLiteral("PF_cognome")), 26)
            .field(QStringLiteral("nome"), lab.asString(QStringLiteral("PF_nome")), 25)
            .field(QStringLiteral("sesso"), lab.asString(QStringLiteral("PF_sesso")).toUpper(), 1)
            .saidField(QStringLiteral("data di nascita"), digitsOf(lab, QStringLiteral("Pf_data_nascita")), 8,
                       QStringLiteral("errore data nascita sogg obbl"), say)
            .field(QStringLiteral("comune di nascita"), lab.asString(QStringLiteral("Pf_comune_nascita")), 40)
            .field(QStringLiteral("provincia di nascita"), lab.asString(QStringLiteral("Pf_prov_nascita")), 2);
    }
    // Width 0 writes the year string as it is, so only a 4-character year keeps the total at 1798.
    r.field(QStringLiteral("anno di riferimento"), year, 0)
        .field(QStringLiteral("trimestre di riferimento"), QString::number(quarter), 1);
    if (!intermediary) {
        // 16 blanks and 14 zeros fill the same 30 characters as the intermediary's 16+5+1+8.
        r.blank(16).field(QStringLiteral("intermediario"), QStringLiteral("00000000000000"), 14);
    } else {
        // leftJustified pads zeros on the right: "123" becomes "12300", and an empty number
        // becomes "00000". A longer value is kept whole.
        const QString caf = intermediary->caf.isEmpty() ? QStringLiteral("00000") : intermediary->caf.leftJustified(5, QLatin1Char('0'));
        const int by = intermediary->preparedBy;
        r.field(QStringLiteral("codice fiscale dell'intermediario"), intermediary->fiscalCode, 16)
            .field(QStringLiteral("numero di iscrizione all'albo dei CAF"), caf, 5)
            .field(QStringLiteral("predisposizione della comunicazione"), by == 1 || by == 2 ? QString::number(by) : QString(), 1)
            .saidField(QStringLiteral("data dell'impegno"), SoloCifre(intermediary->commitmentDate), 8,
                       QStringLiteral("errore data impegno"), say);
    }
    return r.blank(1492).done();
}

Record Scarico::Private::variation(const Table &row, const Say &say) const
{
    // Widths: 1, the kind as it is, then 16+26+25+1+8+40+2+1+1+8+8 = 136, then 1659 blanks and
    // "A". With a one-letter kind that makes 1798.
    const QString kind = row.asString(QStringLiteral("FLAG_VARIAZIONE"));
    const QString code = row.asString(QStringLiteral("Cf"));
    // An ended collaboration reports only its end.
    const bool ended = kind == QLatin1String("F");
    RecordBuilder r;
    r.field(QStringLiteral("tipo record"), QStringLiteral("1"), 1)
        .field(QStringLiteral("tipo di variazione"), kind, 0)
        .saidField(QStringLiteral("codice fiscale del tecnico"), code, 16, QStringLiteral("errore cf tecnico") + code, say)
        .field(QStringLiteral("cognome"), row.asString(QStringLiteral("Cognome")), 26)
        .field(QStringLiteral("nome"), row.asString(QStringLiteral("Nome")), 25)
        .field(QStringLiteral("sesso"), row.asString(QStringLiteral("Sesso")), 1)
        .saidField(QStringLiteral("data di nascita"), digitsOf(row, QStringLiteral("Data_nascita")), 8,
                   QStringLiteral("errore data nascita tecnico"), say)
        .field(QStringLiteral("comune di nascita"), row.asString(QStringLiteral("Comune_nascita")), 40)
        .saidField(QStringLiteral("provincia di nascita"), row.asString(QStringLiteral("Prov_nascita")), 2,
                   QStringLiteral("errore provincia nascita tecnico"), say)
        .field(QStringLiteral("responsabile tecnico"), ended ? QString() : row.asString(QStringLiteral("Responsabile")), 1)
        .field(QStringLiteral("titolo di studio"), ended ? QString() : row.asString(QStringLiteral("Titolo_studio")), 1)
        .field(QStringLiteral("data di inizio attività"), ended ? QString() : digitsOf(row, QStringLiteral("Data_inizio")), 8)
        .field(QStringLiteral("data di fine attività"), digitsOf(row, QStringLiteral("Data_fine")), 8);
    return r.blank(1659).done();
}

// Walks each registry table from its first row, moving its cursor. QHash::insert replaces an
// existing key, so for a duplicated id the last row wins.
void Scarico::Private::loadRegistries()
{
    technicians.clear();
    for (TTECNICI.first(); !TTECNICI.eof(); TTECNICI.next())
        technicians.insert(TTECNICI.asInteger(QStringLiteral("Id_tecnico")),
                           {TTECNICI.asString(QStringLiteral("Cf")), TTECNICI.asString(QStringLiteral("Id_nu_sigillo")),
                            TTECNICI.asInteger(QStringLiteral("Id_sogg"))});
    seals.clear();
    for (linee_sogg.first(); !linee_sogg.eof(); linee_sogg.next())
        seals.insert(linee_sogg.asInteger(QStringLiteral("Id_Lsogg")), linee_sogg.asString(QStringLiteral("Id_al_sigillo")));
    shops.clear();
    shops.reserve(TESERCIZIO.recordCount());
    for (TESERCIZIO.first(); !TESERCIZIO.eof(); TESERCIZIO.next())
        shops.insert(TESERCIZIO.asInteger(QStringLiteral("Id_esercizio")),
                     {TESERCIZIO.asString(QStringLiteral("Piva")), TESERCIZIO.asString(QStringLiteral("Ragione_sociale"))});
    models.clear();
    for (TMISURATORI.first(); !TMISURATORI.eof(); TMISURATORI.next())
        models.insert(TMISURATORI.asInteger(QStringLiteral("Id_ms")),
                      {TMISURATORI.asString(QStringLiteral("Marchio_ms")), TMISURATORI.asString(QStringLiteral("Denominazione_ms")),
                       TMISURATORI.asString(QStringLiteral("Logotipo_ms"))});
}

// Copies the current row, so building, checking and describing it no longer depend on the
// selection cursor.
Scarico::Private::Intervention Scarico::Private::read(const Table &row) const
{
    Intervention r;
    r.id = row.asInteger(QStringLiteral("Id_misurazioni"));
    r.technician = row.asInteger(QStringLiteral("Id_tecnico"));
    r.shop = row.asInteger(QStringLiteral("Id_esercizio"));
    r.model = row.asInteger(QStringLiteral("Id_ms"));
    r.start = row.value(QStringLiteral("Data_ini")).toDate();
    r.end = row.value(QStringLiteral("Data_fine")).toDate();
    r.outcome = row.asString(QStringLiteral("Esito"));
    r.municipality = row.asString(QStringLiteral("COMUNE"));
    r.province = row.asString(QStringLiteral("PROVINCIA"));
    r.address = row.asString(QStringLiteral("INDIRIZZO"));
    r.postcode = row.asString(QStringLiteral("CAP"));
    r.type = row.asString(QStringLiteral("Tipo_intervento"));
    r.serial = row.asString(QStringLiteral("Matricola_ms"));
    return r;
}

// Only an authorisation id absent from seals gives a null QVariant. A row whose Id_al_sigillo is
// empty gives a valid, empty value.
QVariant Scarico::Private::sealOf(const Technician *technician) const
{
    if (!technician)
        return {};
    const auto seal = seals.constFind(technician->authorisation);
    return seal == seals.constEnd() ? QVariant() : QVariant(*seal);
}

// Widths: 1, 16+30+4, 8+8+1, 11+60, 40+2+35+5+1, 40+40+2, 9, 1484 blanks and "A" make 1798. A
// missing technician leaves the record 50 short, a missing shop 71 short, a missing model 82
// short.
Record Scarico::Private::intervention(const Intervention &row, const Say &say) const
{
    RecordBuilder r;
    r.field(QStringLiteral("tipo record"), QStringLiteral("2"), 1);
    // Technician (and through it the authorisation), shop, meter model: a missing one leaves out its fields.
    if (const auto technician = technicians.constFind(row.technician); technician != technicians.constEnd()) {
        const QVariant seal = sealOf(&*technician);
        r.field(QStringLiteral("codice fiscale del tecnico"), technician->fiscalCode, 16);
        // Unlike the other missing lookups, a missing authorisation abandons the whole record: the
        // caller gets a default Record.
        if (!seal.isValid()) {
            say(QStringLiteral("errore id alfanumerico del tecnico. sistemare gli archivi"));
            return {};
        }
        r.field(QStringLiteral("identificativo alfanumerico del sigillo"), seal.toString(), 30)
            .field(QStringLiteral("identificativo numerico del sigillo del tecnico"), technician->seal, 4);
    } else {
        say(QStringLiteral("Errore su archivio tecnici"));
    }
    r.field(QStringLiteral("data di inizio intervento"), digitsOf(row.start), 8)
        .field(QStringLiteral("data di fine intervento"), digitsOf(row.end), 8)
        .field(QStringLiteral("esito"), row.outcome, 1);
    if (const auto shop = shops.constFind(row.shop); shop != shops.constEnd()) {
        r.field(QStringLiteral("partita IVA dell'esercizio"), shop->vat, 11)
            .field(QStringLiteral("ragione sociale dell'esercizio"), shop->name, 60);
    } else {
        say(QStringLiteral("errore tabella esercizi"));
    }
    r.field(QStringLiteral("comune"), row.municipality, 40)
        .field(QStringLiteral("provincia"), row.province, 2)
        .field(QStringLiteral("indirizzo"), row.address, 35)
        .field(QStringLiteral("CAP"), row.postcode, 5)
        .field(QStringLiteral("tipo intervento"), row.type, 1);
    if (const auto model = models.constFind(row.model); model != models.constEnd()) {
        r.field(QStringLiteral("marchio del misuratore"), model->brand, 40)
            .field(QStringLiteral("modello del misuratore"), model->name, 40)
            .field(QStringLiteral("logotipo del misuratore"), model->logotype, 2);
    } else {
        say(QStringLiteral("errore tabella misuratori"));
    }
    r.field(QStringLiteral("matricola"), row.serial, 9);
    return r.blank(1484).done();
}

QString Scarico::Private::describeLine(const Table &line) const
{
    const QString seal = line.asString(QStringLiteral("Id_al_sigillo"));
    // Falls back to the line's numeric id when its seal is empty.
    return seal.isEmpty() ? QStringLiteral("abilitazione n. %1").arg(line.asInteger(QStringLiteral("Id_Lsogg")))
                          : QStringLiteral("abilitazione %1").arg(seal);
}

QString Scarico::Private::describeVariation(const Table &row) const
{
    // simplified() collapses the spaces left by empty kind or name fields.
    return QStringLiteral("Variazione %1 del tecnico %2 %3")
        .arg(row.asString(QStringLiteral("FLAG_VARIAZIONE")), row.asString(QStringLiteral("Cognome")),
             row.asString(QStringLiteral("Nome")))
        .simplified();
}

QString Scarico::Private::describeIntervention(const Intervention &row) const
{
    const auto shop = shops.constFind(row.shop);
    // Names the shop by its name, or by its number when the shop is not in the registry.
    return QStringLiteral("Intervento n. %1 (matricola %2, esercizio %3)")
        .arg(QString::number(row.id), row.serial,
             shop != shops.constEnd() ? shop->name : QStringLiteral("n. %1").arg(row.shop));
}

Scarico::Scarico(const AppState &state) : d(std::make_unique<Private>(state)) {}

Scarico::~Scarico() = default;

int Scarico::authorisationCount() const
{
    // The number of rows in Lsoggetto_obbligato.
    return d->linee_sogg.recordCount();
}

std::optional<QString> Scarico::cafOf(const QString &fiscalCode) const
{
    // Opens INTERMEDIARIO at each call. nullopt when the lookup of the fiscal code gives an
    // invalid QVariant.
    Table intermediaries;
    intermediaries.setDirectory(d->dataDir);
    intermediaries.setTableName(QStringLiteral("INTERMEDIARIO"));
    intermediaries.open();
    const QVariant caf = intermediaries.lookup(QStringLiteral("CF"), {fiscalCode}, QStringLiteral("NCAF"));
    return caf.isValid() ? std::optional<QString>(caf.toString()) : std::nullopt;
}

void Scarico::select(int quarter)
{
    // The quarter and year enter both the SQL and the variation filter as quoted literals.
    const QString q = engine::quoted(QString::number(quarter));
    const QString y = engine::quoted(d->year);
    const QString one = engine::quoted(QStringLiteral("1")), two = engine::quoted(QStringLiteral("2")),
                  three = engine::quoted(QStringLiteral("3"));
    // Closed before the directory and SQL change, so open() runs the new text.
    d->Qmisurazioni.close();
    d->Qmisurazioni.setDirectory(d->yearDir);
    d->Qmisurazioni.setSql(QStringLiteral("SELECT * from misurazioni2\n where (misurazioni2.trimestre=") + q
                           + QStringLiteral(")and(misurazioni2.anno=") + y + QStringLiteral(")and((misurazioni2.tipo_intervento=")
                           + one + QStringLiteral(")or(misurazioni2.tipo_intervento=") + two
                           + QStringLiteral(")or(misurazioni2.tipo_intervento=") + three + QStringLiteral("))"));
    d->Qmisurazioni.open();
    Table &variations = d->Tabmod_tecnici;
    // Filtering is switched off while the text changes, then back on so the new filter applies.
    variations.setFiltered(false);
    variations.setFilterText(QStringLiteral("[Anno_variazione]=") + y + QStringLiteral("and [TRI_variazione]=") + q);
    variations.setFiltered(true);
    // Reloaded at each select(), so the records use the registries as they are now.
    d->loadRegistries();
    // header(), generate(), targetFiles() and Controllo() all use this quarter.
    m_quarter = quarter;
}

Table &Scarico::Qmisurazioni() { return d->Qmisurazioni; }
Table &Scarico::linee_sogg() { return d->linee_sogg; }
Table &Scarico::Tabmod_tecnici() { return d->Tabmod_tecnici; }

Record Scarico::RigaTesta(const Table &authorisation)
{
    // The authorisation row passed in must be on the wanted line. Messages are shown through
    // Messages::plain.
    return d->header(authorisation, Header, m_quarter, m_intermediary, Messages::plain);
}

Record Scarico::RigaCoda(const Table &authorisation)
{
    return d->header(authorisation, Trailer, m_quarter, m_intermediary, Messages::plain);
}

Record Scarico::RigaTecnico(const Table &variation)
{
    return d->variation(variation, Messages::plain);
}

Record Scarico::RigaIntervento(const Table &intervention)
{
    return d->intervention(d->read(intervention), Messages::plain);
}

// Returns an empty string when both checks pass. The CAF number may be empty or up to five digits.
// The code must be a valid 16-character fiscal code or a valid 11-character VAT number, so a
// 12-character code is always refused.
QString intermediaryProblem(const Intermediary &intermediary)
{
    static const QRegularExpression caf(QStringLiteral("^[0-9]{0,5}$"));
    if (!caf.match(intermediary.caf).hasMatch())
        return QStringLiteral("Il numero di iscrizione al C.A.F. «%1» non è valido: sono ammesse al più cinque cifre.").arg(intermediary.caf);
    const QString &code = intermediary.fiscalCode;
    Tcodfis fiscalCode;
    fiscalCode.setCodfis(code);
    if (!(code.size() == 16 && fiscalCode.Valido()) && !(code.size() == 11 && PivaValida(code)))
        return QStringLiteral("Il codice dell'intermediario «%1» non è né un codice fiscale né una partita IVA validi.").arg(code);
    return {};
}

Scarico::Outcome Scarico::generate(const Choices &choices, const Report &report, const Progress &progress)
{
    Outcome outcome;
    Table &lines = d->linee_sogg;
    Table &variations = d->Tabmod_tecnici;
    Table &selection = d->Qmisurazioni;
    // Drops lines when no report is set.
    const auto say = [&report](const QString &line) {
        if (report)
            report(line);
    };

    // Creates the file, replacing one of that name, with what write() puts in it; false, with the
    // message, when the file cannot be written whole.
    const auto writeFile = [&](const QString &name, const std::function<bool(FileWriter &)> &write) {
        const QString path = fileIn(choices, name);
        FileWriter file(path, report);
        QString reason;
        // Reasons are tried in order and the first wins. The file is opened and written only when
        // the earlier checks pass.
        if (choices.folder.isEmpty())
            reason = QStringLiteral("cartella non indicata");
        else if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
            reason = QStringLiteral("il nome del file contiene / o \\");
        else if (outcome.files.contains(path))
            reason = QStringLiteral("già scritto per un'altra abilitazione con lo stesso identificativo");
        else if (!(file.open() && write(file) && file.commit()))
            reason = file.errorString();
        // Wrong lengths are counted even for a file that then fails.
        outcome.wrongLengths += file.wrongLengths();
        if (!reason.isEmpty()) {
            Messages::error(QStringLiteral("Impossibile scrivere il file"));
            say(QDir::toNativeSeparators(path) + QStringLiteral(": ") + reason);
            return false;
        }
        // Only written files are recorded, so the duplicate check and the final "no file" test see
        // only those.
        outcome.files << path;
        return true;
    };
    // The put lambdas build from the current row of lines, variations or selection. The naming
    // lambda runs only when there is something to report.
    const auto putHeader = [&](FileWriter &file) {
        return file.put(d->header(lines, Header, m_quarter, m_intermediary, Messages::plain), "1",
                        [&] { return QStringLiteral("Testata dell'") + d->describeLine(lines); });
    };
    const auto putTrailer = [&](FileWriter &file) {
        return file.put(d->header(lines, Trailer, m_quarter, m_intermediary, Messages::plain), "4",
                        [&] { return QStringLiteral("Coda dell'") + d->describeLine(lines); });
    };
    const auto putVariation = [&](FileWriter &file) {
        return file.put(d->variation(variations, Messages::plain), "2", [&] { return d->describeVariation(variations); });
    };
    const auto putIntervention = [&](FileWriter &file) {
        // The row is read once, so the record and its description agree.
        const Private::Intervention row = d->read(selection);
        return file.put(d->intervention(row, Messages::plain), "3", [&] { return d->describeIntervention(row); });
    };

    if (!choices.onePerAuthorisation) {
        // Example: prefix "MIS", quarter 2 and year "2024" give "MIS22024". The file holds the
        // headers of all lines, all variations, every intervention, then all trailers.
        outcome.written = writeFile(choices.prefix + QString::number(m_quarter) + d->year, [&](FileWriter &file) {
            for (lines.first(); !lines.eof(); lines.next()) {
                if (!putHeader(file))
                    return false;
            }
            for (variations.first(); !variations.eof(); variations.next()) {
                if (!putVariation(file))
                    return false;
            }
            // Progress runs over the whole selection.
            ProgressSteps steps(progress, selection.recordCount());
            int done = 0;
            for (selection.first(); !selection.eof(); selection.next()) {
                if (!putIntervention(file))
                    return false;
                steps.step(++done);
            }
            for (lines.first(); !lines.eof(); lines.next()) {
                if (!putTrailer(file))
                    return false;
            }
            return true;
        });
        return outcome;
    }

    // Each intervention goes into the file of its technician's authorisation; one whose technician
    // or authorisation is missing goes into none.
    QHash<int, QList<int>> rowsOf;
    for (selection.first(); !selection.eof(); selection.next()) {
        const auto technician = d->technicians.constFind(selection.asInteger(QStringLiteral("Id_tecnico")));
        QString missing;
        if (technician == d->technicians.constEnd()) {
            Messages::plain(QStringLiteral("Errore su archivio tecnici"));
            missing = QStringLiteral("tecnico mancante");
        } else if (!d->sealOf(&*technician).isValid()) {
            Messages::plain(QStringLiteral("errore id alfanumerico del tecnico. sistemare gli archivi"));
            missing = QStringLiteral("abilitazione del tecnico mancante");
        } else {
            // The record number is kept so the cursor can return to the row when its file is
            // written.
            rowsOf[technician->authorisation] << selection.recNo();
            continue;
        }
        // The intervention is also reported by name, on top of the message shown above.
        say(d->describeIntervention(d->read(selection)) + QStringLiteral(": non scritto in alcun file (") + missing
            + QLatin1Char(')'));
    }
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString seal = lines.asString(QStringLiteral("Id_al_sigillo"));
        const int id = lines.asInteger(QStringLiteral("Id_Lsogg"));
        // An authorisation with no interventions gets an empty list; its file still has header,
        // variations and trailer.
        const QList<int> rows = rowsOf.value(id);
        // A line not enabled in the year gets no file. The loss is reported only when it had
        // interventions.
        if (!d->enabledInYear(seal)) {
            if (!rows.isEmpty())
                say(QStringLiteral("L'%1 non è valida nell'anno %2: nessun file, %3 interventi non scritti")
                        .arg(d->describeLine(lines), d->year)
                        .arg(rows.size()));
            continue;
        }
        // Example: prefix "MIS" and seal "X1" give "MIS X1" without a space, i.e. the file
        // "MISX1.txt".
        const bool fileWritten = writeFile(choices.prefix + seal, [&](FileWriter &file) {
            if (!putHeader(file))
                return false;
            for (variations.first(); !variations.eof(); variations.next()) {
                // Only variations whose Id_sogg equals this line's Id_Lsogg go into its file.
                if (variations.asInteger(QStringLiteral("Id_sogg")) == id && !putVariation(file))
                    return false;
            }
            ProgressSteps steps(progress, rows.size());
            int done = 0;
            for (const int recNo : rows) {
                // Moves the shared selection cursor to each stored row before it is read.
                selection.setRecNo(recNo);
                if (!putIntervention(file))
                    return false;
                steps.step(++done);
            }
            return putTrailer(file);
        });
        // The first file that fails ends the run. Later authorisations get no file and written is
        // not set to true.
        if (!fileWritten)
            return outcome;
    }
    // Reached with no files only when no line was enabled, or there were no lines, since any
    // failure already returned above.
    if (outcome.files.isEmpty()) {
        Messages::plain(QStringLiteral("Nessun file è stato scritto: nessuna abilitazione del soggetto obbligato è valida "
                                       "nell'anno %1.")
                            .arg(d->year));
        return outcome;
    }
    outcome.written = true;
    return outcome;
}

// Lists the paths generate() would write, by the same names, skipping lines not enabled in the
// year. Two lines with the same seal give the same path twice.
QStringList Scarico::targetFiles(const Choices &choices)
{
    if (!choices.onePerAuthorisation)
        return {fileIn(choices, choices.prefix + QString::number(m_quarter) + d->year)};
    QStringList files;
    Table &lines = d->linee_sogg;
    for (lines.first(); !lines.eof(); lines.next()) {
        const QString seal = lines.asString(QStringLiteral("Id_al_sigillo"));
        if (d->enabledInYear(seal))
            files << fileIn(choices, choices.prefix + seal);
    }
    return files;
}

// Each finding names its record lazily, so the cursors of lines, variations and selection must
// stay on the row while its RecordFindings is in use; each loop keeps this by creating one per
// row.
QList<Finding> Scarico::Controllo(bool onePerAuthorisation)
{
    // Builds records with messages silenced, so only findings reach the user.
    const Say quiet = [](const QString &) {};
    QList<Finding> found;
    // Caches each fiscal code's validity, so a technician shared by many interventions is checked
    // once.
    QHash<QString, bool> validCodes;
    const auto fiscalCode = [&validCodes](RecordFindings &of, const QString &field, const QString &code) {
        if (!of.required(field, code))
            return;
        auto valid = validCodes.find(code);
        if (valid == validCodes.end()) {
            Tcodfis check;
            check.setCodfis(code);
            valid = validCodes.insert(code, check.Valido());
        }
        if (!*valid)
            of.add(field, QStringLiteral("non valido (%1)").arg(code));
    };
    const auto vatNumber = [](RecordFindings &of, const QString &field, const QString &vat) {
        if (of.required(field, vat) && !PivaValida(vat))
            of.add(field, QStringLiteral("non valida (%1)").arg(vat));
    };
    // Compares only when both dates are present; a missing date is reported elsewhere.
    const auto dates = [](RecordFindings &of, const QString &field, const QDate &start, const QDate &end) {
        if (start.isValid() && end.isValid() && start > end)
            of.add(field, QStringLiteral("successiva alla data di fine (%1)").arg(start.toString(QStringLiteral("dd/MM/yyyy"))));
    };
    // Appended in both modes to findings that can only arise per authorisation.
    const QString inNoFile = QStringLiteral(": non entra in alcun file");
    // With one file per authorisation, a missing technician or authorisation also keeps the
    // intervention out of every file.
    const QString noFile = onePerAuthorisation ? inNoFile : QString();

    Table &lab = d->TSOBBL;
    RecordFindings laboratory(found, [] { return QStringLiteral("Soggetto obbligato"); });
    // header() still reads TSOBBL, so its records are checked below even with no laboratory.
    if (lab.isEmpty()) {
        laboratory.add({}, QStringLiteral("mancante: inserirlo nella finestra Soggetto obbligato"));
    } else {
        lab.first();
        const auto text = [&lab](const char *field) { return lab.asString(QString::fromLatin1(field)); };
        laboratory.required(QStringLiteral("codice fiscale"), text("CF"));
        vatNumber(laboratory, QStringLiteral("partita IVA"), text("Piva"));
        const QString person = text("PG_PF");
        if (person == QLatin1String("0")) {
            laboratory.required(QStringLiteral("denominazione"), text("PG_denominazione"));
            laboratory.required(QStringLiteral("comune del domicilio fiscale"), text("PG_comune_fiscale"));
            laboratory.required(QStringLiteral("provincia del domicilio fiscale"), text("PG_prov_fiscale"));
        } else if (person == QLatin1String("1")) {
            laboratory.required(QStringLiteral("cognome"), text("PF_cognome"));
            laboratory.required(QStringLiteral("nome"), text("PF_nome"));
            laboratory.required(QStringLiteral("sesso"), text("PF_sesso"));
            laboratory.required(QStringLiteral("data di nascita"), text("Pf_data_nascita"));
            laboratory.required(QStringLiteral("comune di nascita"), text("Pf_comune_nascita"));
            laboratory.required(QStringLiteral("provincia di nascita"), text("Pf_prov_nascita"));
        } else {
            laboratory.add(QStringLiteral("persona giuridica o persona fisica"), QStringLiteral("non indicato"));
        }
    }
    if (m_intermediary) {
        RecordFindings intermediary(found, [] { return QStringLiteral("Intermediario"); });
        intermediary.required(QStringLiteral("codice fiscale"), m_intermediary->fiscalCode);
        if (m_intermediary->preparedBy != 1 && m_intermediary->preparedBy != 2)
            intermediary.add(QStringLiteral("predisposizione della comunicazione"), QStringLiteral("non indicata"));
        // The date must parse as dd/MM/yyyy: "31/02/2024" is refused, and so is an empty date.
        if (!QDate::fromString(m_intermediary->commitmentDate, QStringLiteral("dd/MM/yyyy")).isValid())
            intermediary.add(QStringLiteral("data dell'impegno"),
                             QStringLiteral("non valida (%1)").arg(m_intermediary->commitmentDate.trimmed()));
    }

    Table &lines = d->linee_sogg;
    // An empty table gives one finding, and the loop below adds none.
    if (lines.isEmpty())
        RecordFindings(found, [] { return QStringLiteral("Abilitazioni"); })
            .add({}, QStringLiteral("nessuna: il file non avrà né testata né coda"));
    // Filled only with one file per authorisation: the lines that get a file and their seals.
    QSet<int> filed;
    QSet<QString> fileSeals;
    for (lines.first(); !lines.eof(); lines.next()) {
        RecordFindings of(found, [&] { return QStringLiteral("Testata dell'") + d->describeLine(lines); });
        const QString seal = lines.asString(QStringLiteral("Id_al_sigillo"));
        if (onePerAuthorisation) {
            // A line without a file gets no further checks.
            if (!d->enabledInYear(seal)) {
                of.add({}, QStringLiteral("abilitazione non valida nell'anno %1: nessun file").arg(d->year));
                continue;
            }
            // The first line with a seal is kept. Each later one with the same seal gets the
            // finding, matching writeFile's refusal of the repeated path.
            if (fileSeals.contains(seal))
                of.add(QStringLiteral("identificativo alfanumerico del sigillo"),
                       QStringLiteral("uguale a quello di un'altra abilitazione: i due file avrebbero lo stesso nome"));
            fileSeals.insert(seal);
            filed.insert(lines.asInteger(QStringLiteral("Id_Lsogg")));
        }
        const QString type = lines.asString(QStringLiteral("Tipo_abilitazione"));
        if (type != QLatin1String("1") && type != QLatin1String("2"))
            of.add(QStringLiteral("tipo abilitazione"), QStringLiteral("deve essere 1 o 2: testata e coda non saranno scritte"));
        of.required(QStringLiteral("identificativo alfanumerico del sigillo"), seal);
        // Builds the header quietly to measure its length and encoding.
        of.asWritten(d->header(lines, Header, m_quarter, m_intermediary, quiet));
    }

    Table &variations = d->Tabmod_tecnici;
    for (variations.first(); !variations.eof(); variations.next()) {
        RecordFindings of(found, [&] { return d->describeVariation(variations); });
        const auto text = [&variations](const char *field) { return variations.asString(QString::fromLatin1(field)); };
        // Without a filed authorisation, the variation is left out of every file.
        if (onePerAuthorisation && !filed.contains(variations.asInteger(QStringLiteral("Id_sogg"))))
            of.add(QStringLiteral("abilitazione del tecnico"), QStringLiteral("senza file") + inNoFile);
        const QString kind = text("FLAG_VARIAZIONE");
        if (of.required(QStringLiteral("tipo di variazione"), kind) && kind != QLatin1String("I") && kind != QLatin1String("M")
            && kind != QLatin1String("F"))
            of.add(QStringLiteral("tipo di variazione"), QStringLiteral("deve essere I, M o F"));
        fiscalCode(of, QStringLiteral("codice fiscale"), text("Cf"));
        of.required(QStringLiteral("cognome"), text("Cognome"));
        of.required(QStringLiteral("nome"), text("Nome"));
        of.required(QStringLiteral("data di nascita"), text("Data_nascita"));
        of.required(QStringLiteral("comune di nascita"), text("Comune_nascita"));
        of.required(QStringLiteral("provincia di nascita"), text("Prov_nascita"));
        // "I" and "F" need a start date. Only "F" needs an end date.
        if (kind == QLatin1String("I") || kind == QLatin1String("F"))
            of.required(QStringLiteral("data di inizio attività"), text("Data_inizio"));
        if (kind == QLatin1String("F"))
            of.required(QStringLiteral("data di fine attività"), text("Data_fine"));
        dates(of, QStringLiteral("data di inizio attività"), variations.value(QStringLiteral("Data_inizio")).toDate(),
              variations.value(QStringLiteral("Data_fine")).toDate());
        of.asWritten(d->variation(variations, quiet));
    }

    Table &selection = d->Qmisurazioni;
    for (selection.first(); !selection.eof(); selection.next()) {
        // Read once for the record, the checks and its name.
        const Private::Intervention row = d->read(selection);
        RecordFindings of(found, [&] { return d->describeIntervention(row); });
        const auto technician = d->technicians.constFind(row.technician);
        if (technician == d->technicians.constEnd()) {
            of.add(QStringLiteral("tecnico"), QStringLiteral("mancante (n. %1)").arg(row.technician) + noFile);
        } else {
            fiscalCode(of, QStringLiteral("codice fiscale del tecnico"), technician->fiscalCode);
            of.required(QStringLiteral("identificativo numerico del sigillo del tecnico"), technician->seal);
            const QVariant seal = d->sealOf(&*technician);
            if (!seal.isValid())
                of.add(QStringLiteral("abilitazione del tecnico"),
                       QStringLiteral("mancante (n. %1)").arg(technician->authorisation) + noFile);
            else if (of.required(QStringLiteral("identificativo alfanumerico del sigillo"), seal.toString()) && onePerAuthorisation
                     && !filed.contains(technician->authorisation))
                of.add(QStringLiteral("abilitazione del tecnico"), QStringLiteral("%1 senza file").arg(seal.toString()) + inNoFile);
        }
        if (!row.start.isValid())
            of.add(QStringLiteral("data di inizio intervento"), QStringLiteral("mancante"));
        if (!row.end.isValid())
            of.add(QStringLiteral("data di fine intervento"), QStringLiteral("mancante"));
        else if (QString::number(row.end.year()) != d->year || (row.end.month() - 1) / 3 + 1 != m_quarter)
            of.add(QStringLiteral("data di fine intervento"),
                   QStringLiteral("fuori dal trimestre (%1)").arg(row.end.toString(QStringLiteral("dd/MM/yyyy"))));
        dates(of, QStringLiteral("data di inizio intervento"), row.start, row.end);
        // Checked against "0" or "1" only when present, so a missing outcome gives one finding,
        // not two.
        if (of.required(QStringLiteral("esito"), row.outcome) && row.outcome != QLatin1String("0")
            && row.outcome != QLatin1String("1"))
            of.add(QStringLiteral("esito"), QStringLiteral("deve essere 0 o 1"));
        if (const auto shop = d->shops.constFind(row.shop); shop == d->shops.constEnd()) {
            of.add(QStringLiteral("esercizio"), QStringLiteral("mancante (n. %1)").arg(row.shop));
        } else {
            vatNumber(of, QStringLiteral("partita IVA dell'esercizio"), shop->vat);
            of.required(QStringLiteral("ragione sociale dell'esercizio"), shop->name);
        }
        of.required(QStringLiteral("comune"), row.municipality);
        of.required(QStringLiteral("provincia"), row.province);
        of.required(QStringLiteral("CAP"), row.postcode);
        if (const auto model = d->models.constFind(row.model); model == d->models.constEnd()) {
            of.add(QStringLiteral("misuratore"), QStringLiteral("mancante (n. %1)").arg(row.model));
        } else {
            of.required(QStringLiteral("marchio del misuratore"), model->brand);
            of.required(QStringLiteral("modello del misuratore"), model->name);
            // The shape is checked only when a logotype is present.
            if (of.required(QStringLiteral("logotipo del misuratore"), model->logotype) && !isWellFormedLogotype(model->logotype))
                of.add(QStringLiteral("logotipo del misuratore"), QStringLiteral("malformato (%1)").arg(model->logotype));
        }
        if (of.required(QStringLiteral("matricola"), row.serial) && !verifications::isWellFormedSerialNumber(row.serial))
            of.add(QStringLiteral("matricola"), QStringLiteral("malformata (%1)").arg(row.serial));
        // A record abandoned for a missing authorisation has no text, so it adds no length finding
        // here.
        of.asWritten(d->intervention(row, quiet));
    }
    return found;
}

} // namespace quarterly
