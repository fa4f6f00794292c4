// sigillo-cli: the headless companion of Sigillo, for scripts and for the laboratory's checks
// without the desktop program. Each command is one function with one row in commands(); adding a
// command means writing its function and its row, and the help text follows from the table.
//
// Exit status: 0 when every code handled is valid and every copy succeeded, 1 otherwise, 2 on wrong usage.

#include "app/backup.h"
#include "app/demo.h"
#include "ground/config.h"
#include "ground/instancelock.h"
#include "ground/state.h"
#include "codfis/codfis.h"
#include "codfis/piva.h"
#include "ground/messages.h"
#include "import/importa.h"
#include "prints/export_xlsx.h"
#include "prints/extrafilter.h"
#include "quarterly/scarico.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

// The command-line tool runs the named commands of the Sigillo desktop program without its
// windows. main takes the first argument as the command name, finds its row in the static table
// from commands(), and passes the remaining arguments to that row's function. Each function checks
// its own options and returns an ExitStatus. The archive commands read the configuration file,
// which defaults to the desktop program's own. They load an AppState for the year and take an
// InstanceLock when they write. Results go to standard output; messages and errors go to standard
// error, one line each.
enum ExitStatus { AllValid = 0, SomeInvalid = 1, WrongUsage = 2 };

// The three standard streams, shared by every command so that results, messages and prompts use
// the same QTextStream buffers for the whole run.
struct Console {
    QTextStream in{stdin};
    QTextStream out{stdout};
    QTextStream err{stderr};
};

// One row of the command table: the name matched against the first argument, its help lines, and
// the function that runs it.
struct Command {
    QString name;
    QString usage; // the command's lines in the help text
    // Receives only the arguments after the command name and returns an ExitStatus value, which
    // main returns unchanged as the process status.
    int (*run)(const QStringList &args, Console &io);
};

// Declared ahead because helpText and main read the table, while the table's rows point at command
// functions defined further down.
const QList<Command> &commands();

// Builds the whole help in one string: a fixed header, then each command's usage lines in table
// order, then the options and the meaning of the exit statuses.
QString helpText()
{
    QString text = QStringLiteral("Uso: sigillo-cli COMANDO [ARGOMENTI...]\n\nComandi:\n");
    for (const Command &command : commands())
        text += command.usage;
    text += QStringLiteral("\nOpzioni:\n"
                           "  -h, --help  mostra questo aiuto\n"
                           "\nStato di uscita: 0 se ogni codice è valido e ogni copia è riuscita, 1 altrimenti,\n"
                           "2 se il comando è usato male.\n");
    return text;
}

// Every usage error goes to standard error with the full help after it, so a mistyped option
// always shows the complete syntax; the status is always 2.
int wrongUsage(Console &io, const QString &message)
{
    io.err << "sigillo-cli: " << message << "\n\n" << helpText();
    return WrongUsage;
}

// A year as --anno takes it: four digits.
bool isYear(const QString &text)
{
    // Compiled once and reused; only the shape is checked, so "0000" passes here, while an empty
    // or missing value such as "" or "23" fails.
    static const QRegularExpression fourDigits(QStringLiteral("^\\d{4}$"));
    return fourDigits.match(text).hasMatch();
}

// Shared by the commands that need --anno; when the option is absent, the value is empty and the
// message shows «».
int wrongYear(Console &io, const QString &year)
{
    return wrongUsage(io, QStringLiteral("anno non valido: «%1» (atteso AAAA)").arg(year));
}

// Tcodfis answers with codes only; this is what they mean to whoever runs the command.
QString explainError(const QString &code)
{
    // The first character of the code picks the message and the rest is the offending character,
    // so "1#" gives the surname message with «#».
    const QString character = code.mid(1);
    switch (code.at(0).unicode()) {
    case '1':
        return QStringLiteral("il cognome contiene il carattere non ammesso «%1»").arg(character);
    case '2':
        return QStringLiteral("il nome contiene il carattere non ammesso «%1»").arg(character);
    case '3':
        return QStringLiteral("il cognome ha meno di due caratteri");
    case '4':
        return QStringLiteral("il cognome non contiene vocali");
    case '5':
        return QStringLiteral("il nome ha meno di due caratteri");
    case '6':
        return QStringLiteral("il nome non contiene vocali prima della quarta consonante");
    case '7':
        return QStringLiteral("il codice catastale non è di quattro lettere o cifre");
    case '8':
        return QStringLiteral("la data di nascita non è valida");
    }
    // Any first character other than 1 to 8 falls back to a generic message.
    return QStringLiteral("codice non calcolabile");
}

// Expects exactly five arguments in the order surname, name, sex, birth date and cadastral code;
// codiceFiscale ensures the count.
int computeFiscalCode(const QStringList &args, Console &io)
{
    // Upper-casing first lets "f" and "m" through; anything else is a usage error, before any
    // computation.
    const QString sex = args[2].toUpper();
    if (sex != QLatin1String("M") && sex != QLatin1String("F"))
        return wrongUsage(io, QStringLiteral("sesso non valido: «%1» (atteso M o F)").arg(args[2]));
    // Tries the two-digit form first, then the loose one, so both "05/03/1980" and "5/3/1980" give
    // 5 March 1980.
    QDate birth = QDate::fromString(args[3], QStringLiteral("dd/MM/yyyy"));
    if (!birth.isValid())
        birth = QDate::fromString(args[3], QStringLiteral("d/M/yyyy"));
    if (!birth.isValid())
        return wrongUsage(io, QStringLiteral("data di nascita non valida: «%1» (attesa GG/MM/AAAA)").arg(args[3]));

    Tcodfis codfis;
    codfis.setCognome(args[0]);
    codfis.setNome(args[1]);
    codfis.setSesso(sex == QLatin1String("F") ? Tcodfis::F : Tcodfis::M);
    codfis.setData_Nascita(birth);
    // Cadastral codes are written in capitals; accept them typed in lower case.
    codfis.setCodice_comune(args[4].toUpper());
    // After Calcola, codfis() holds either the computed code or an error code, and Valido() tells
    // which; on error the code is printed with its explanation and the status is 1.
    codfis.Calcola();
    if (!codfis.Valido()) {
        io.out << "errore " << codfis.codfis() << ": " << explainError(codfis.codfis()) << '\n';
        return SomeInvalid;
    }
    io.out << codfis.codfis() << '\n';
    return AllValid;
}

// Only the check character is tested, through setCodfis and Valido; the code is echoed exactly as
// typed, followed by the verdict.
int checkFiscalCode(const QString &code, Console &io)
{
    Tcodfis codfis;
    codfis.setCodfis(code);
    io.out << code << (codfis.Valido() ? ": valido\n" : ": non valido\n");
    return codfis.Valido() ? AllValid : SomeInvalid;
}

// The argument count alone picks the mode: five arguments compute a code, one checks a code, and
// any other count, zero included, is a usage error.
int codiceFiscale(const QStringList &args, Console &io)
{
    if (args.size() == 5)
        return computeFiscalCode(args, io);
    if (args.size() == 1)
        return checkFiscalCode(args[0], io);
    return wrongUsage(io, QStringLiteral("codice-fiscale vuole un codice da controllare oppure "
                                         "cognome, nome, sesso, data di nascita e codice catastale"));
}

// Checks the numbers given as arguments, or, when there are none, reads them from standard input
// one per line.
int partitaIva(const QStringList &args, Console &io)
{
    QStringList numbers = args;
    if (numbers.isEmpty()) {
        QString line;
        // Blank lines are skipped, but other lines are kept as read, with any surrounding spaces,
        // and passed to PivaValida that way.
        while (io.in.readLineInto(&line)) {
            if (!line.trimmed().isEmpty())
                numbers.append(line);
        }
        // Empty input is reported as status 1, not as a usage error, and without the help text.
        if (numbers.isEmpty()) {
            io.err << "sigillo-cli: nessuna partita IVA da controllare\n";
            return SomeInvalid;
        }
    }
    int status = AllValid;
    // Every number is checked and printed even after one fails; a single invalid number makes the
    // whole status 1.
    for (const QString &number : std::as_const(numbers)) {
        const bool valid = PivaValida(number);
        io.out << number << (valid ? ": valida\n" : ": non valida\n");
        if (!valid)
            status = SomeInvalid;
    }
    return status;
}

// The configuration file the desktop program beside this one uses by default.
QString desktopConfigFile()
{
    // AppDataLocation depends on the application name, so it is briefly switched to the desktop
    // program's name to find that program's data folder, then restored to this tool's name.
    const QString ownName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Sigillo"));
    const QString userData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setApplicationName(ownName);
    return config::locationFor(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sigillo")), userData);
}

// Parses --config and --anno by hand, accepting both "--anno 2023" and "--anno=2023"; an argument
// beginning with "=" has no name before it and is rejected as unknown.
int backupCommand(const QStringList &args, Console &io)
{
    QString configFile;
    QString year;
    for (int i = 0; i < args.size(); ++i) {
        QString option = args[i];
        QString value;
        // A position greater than zero is required, so "=2023" is treated as an option called
        // "=2023", not as a value.
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        if (equals > 0) {
            value = option.mid(equals + 1);
            option.truncate(equals);
        }
        if (option != QLatin1String("--config") && option != QLatin1String("--anno"))
            return wrongUsage(io, QStringLiteral("opzione sconosciuta: «%1»").arg(option));
        // In the separate form the next argument is always taken as the value, even if it starts
        // with "--".
        if (equals <= 0) {
            if (i + 1 >= args.size())
                return wrongUsage(io, QStringLiteral("manca il valore di %1").arg(option));
            value = args[++i];
        }
        (option == QLatin1String("--config") ? configFile : year) = value;
    }
    // A null year means --anno was not given; a given value must pass isYear.
    if (!year.isNull() && !isYear(year))
        return wrongYear(io, year);
    // With no --config the desktop program's default file is used, and it is made absolute so the
    // request and the messages carry a full path.
    if (configFile.isEmpty())
        configFile = desktopConfigFile();
    configFile = QFileInfo(configFile).absoluteFilePath();
    // Without its file the base directory would be a guess, and the backup would save the wrong folder.
    if (!QFileInfo(configFile).isFile()) {
        io.err << "sigillo-cli: file di configurazione non trovato: " << QDir::toNativeSeparators(configFile) << '\n';
        return SomeInvalid;
    }

    AppState state;
    // The base directory comes from the configuration file, so it must be read before the lock can
    // be taken on it.
    config::readFile(configFile, state);
    // The tables are copied as files: nobody may write them meanwhile.
    InstanceLock lock(state.DirBase);
    if (!lock.tryLock()) {
        io.err << "sigillo-cli: " << lock.errorMessage() << '\n';
        return SomeInvalid;
    }

    backup::Request request;
    request.dirBase = state.DirBase;
    // Without --anno, every year folder that backup::yearFolders finds under the base directory is
    // copied; with it, only that one year.
    request.years = year.isNull() ? backup::yearFolders(state.DirBase) : QStringList{year};
    request.configFile = configFile;
    request.root = backup::root(backup::dirBackupSetting(state.dataDir()), state.DirBase);
    request.when = backup::now();
    // Messages from the copy may span several lines; newlines become spaces, so each message stays
    // a single line on standard error.
    const auto problem = [&io](const QString &text) {
        io.err << "sigillo-cli: " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    };
    const backup::Outcome outcome = backup::save(request, problem);
    // On failure the summary goes through the same single-line printer, and no folder path is
    // printed on standard output.
    if (!outcome.ok) {
        problem(backup::failureSummary(outcome));
        return SomeInvalid;
    }
    io.out << outcome.folder << '\n';
    return AllValid;
}

// Each option of `names` as "--name value" or "--name=value"; false, with the reason, on anything else.
bool readOptions(const QStringList &args, const QStringList &names, QHash<QString, QString> &values, QString &problem)
{
    // Shared by demo, scarico, importa and esporta; the names must match exactly, and a flag with
    // no value has no place in this loop.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const qsizetype equals = args[i].indexOf(QLatin1Char('='));
        // Only "=" after at least one character splits name and value; otherwise the whole
        // argument is the name.
        const QString name = equals > 0 ? args[i].left(equals) : args[i];
        if (!names.contains(name)) {
            problem = QStringLiteral("opzione sconosciuta: «%1»").arg(name);
            return false;
        }
        // A repeated option replaces the earlier value, since QHash::insert overwrites, so "--anno
        // 2022 --anno 2023" keeps 2023.
        if (equals > 0) {
            values.insert(name, args[i].mid(equals + 1));
        } else if (i + 1 < args.size()) {
            values.insert(name, args[++i]);
        } else {
            problem = QStringLiteral("manca il valore di %1").arg(name);
            return false;
        }
    }
    return true;
}

// Builds a demonstration archive in an empty folder from demo::build and prints its folder and
// counts; --cartella is required, and --interventi and --anno are optional.
int demoCommand(const QStringList &args, Console &io)
{
    const QString folderOption = QStringLiteral("--cartella");
    const QString countOption = QStringLiteral("--interventi");
    const QString yearOption = QStringLiteral("--anno");
    QHash<QString, QString> options;
    QString problem;
    if (!readOptions(args, {folderOption, countOption, yearOption}, options, problem))
        return wrongUsage(io, problem);

    demo::Request request;
    request.folder = options.value(folderOption);
    // An empty value and a missing option are both refused, because options.value returns an empty
    // string for a missing key.
    if (request.folder.isEmpty())
        return wrongUsage(io, QStringLiteral("manca la cartella (--cartella CARTELLA)"));
    // Without --interventi, the count keeps whatever demo::Request starts with; a given count must
    // be an integer within the demo's minimum and maximum.
    if (options.contains(countOption)) {
        bool number = false;
        request.interventions = options.value(countOption).toInt(&number);
        if (!number || request.interventions < demo::MinimumInterventions || request.interventions > demo::MaximumInterventions)
            return wrongUsage(io, QStringLiteral("numero di interventi non valido: «%1» (atteso da %2 a %3)")
                                      .arg(options.value(countOption))
                                      .arg(demo::MinimumInterventions)
                                      .arg(demo::MaximumInterventions));
    }
    if (options.contains(yearOption)) {
        const QString year = options.value(yearOption);
        request.year = year.toInt();
        // The shape check comes first; the range check then uses the toInt value, which is 0 for
        // text that is not a number.
        if (!isYear(year) || request.year < FirstAuthorisationYear || request.year > LastAuthorisationYear)
            return wrongUsage(io, QStringLiteral("anno non valido: «%1» (atteso AAAA, dal %2 al %3)")
                                      .arg(year)
                                      .arg(FirstAuthorisationYear)
                                      .arg(LastAuthorisationYear));
    }

    demo::Summary made;
    // The build reports failure by throwing; the message is printed and the status is 1.
    try {
        made = demo::build(request);
    } catch (const std::exception &failure) {
        io.err << "sigillo-cli: " << QString::fromUtf8(failure.what()) << '\n';
        return SomeInvalid;
    }
    io.out << QDir::toNativeSeparators(QDir::cleanPath(made.folder)) << '\n'
           << QStringLiteral("anno %1: %2 interventi, %3 con esito negativo, %4 malformati\n")
                  .arg(made.year)
                  .arg(made.interventions)
                  .arg(made.negative)
                  .arg(made.malformed)
           << QStringLiteral("soggetto obbligato con %1 abilitazioni, %2 tecnici, %3 variazioni dei tecnici\n")
                  .arg(made.authorisations)
                  .arg(made.technicians)
                  .arg(made.variations)
           << QStringLiteral("%1 esercizi, %2 modelli di misuratore\n").arg(made.shops).arg(made.models);
    return AllValid;
}

// Every message of an operation on the error stream, one line each; a question is answered No.
class TerminalMessages : public MessagePresenter {
public:
    // Installs itself as the global presenter for as long as the object lives and removes it on
    // destruction, so it must be created in the scope of the operation it reports.
    explicit TerminalMessages(QTextStream &err) : m_err(err) { Messages::setPresenter(this); }
    ~TerminalMessages() override { Messages::setPresenter(nullptr); }
    void show(MessageKind, const QString &text) override { line(m_err, text); }
    // A command without a terminal dialogue cannot ask, so every question is printed and answered
    // No, and the operation takes its refusing branch.
    bool confirm(const QString &text) override
    {
        line(m_err, text);
        return false;
    }
    // Static, so commands can use the same "sigillo-cli: " prefix and newline flattening for their
    // own lines without going through the presenter.
    static void line(QTextStream &stream, const QString &text)
    {
        stream << "sigillo-cli: " << QString(text).replace(QLatin1Char('\n'), QLatin1Char(' ')) << '\n';
    }

private:
    QTextStream &m_err;
};

// The archive of the configuration file with `year` as its working year; false, after saying why, when
// the file or the year's folder is missing.
bool readYearArchive(const QString &configFile, const QString &year, AppState &state, Console &io)
{
    const QString path = QFileInfo(configFile).absoluteFilePath();
    if (!QFileInfo(path).isFile()) {
        io.err << "sigillo-cli: file di configurazione non trovato: " << QDir::toNativeSeparators(path) << '\n';
        return false;
    }
    config::readFile(path, state);
    // The year is set after the file is read, so the file's own working year cannot override the
    // one asked for on the command line; the folder check that follows uses it.
    state.AnnoLavoro = year;
    if (!QFileInfo(state.yearDir()).isDir()) {
        io.err << "sigillo-cli: l'archivio non ha l'anno " << year << ": " << QDir::toNativeSeparators(state.yearDir()) << '\n';
        return false;
    }
    return true;
}

// Writes the quarterly file for one year and quarter, or with --verifica only checks the data. It
// reads the archive without a lock and prints the paths written.
int scaricoCommand(const QStringList &args, Console &io)
{
    QStringList rest = args;
    // The two flags take no value, so they are removed, every occurrence, before readOptions,
    // which would otherwise take the next argument as their value.
    const bool verifyOnly = rest.removeAll(QStringLiteral("--verifica")) > 0;
    const bool replace = rest.removeAll(QStringLiteral("--sovrascrivi")) > 0;
    const QString configOption = QStringLiteral("--config"), yearOption = QStringLiteral("--anno"),
                  quarterOption = QStringLiteral("--trimestre"), folderOption = QStringLiteral("--cartella"),
                  prefixOption = QStringLiteral("--prefisso"), intermediaryOption = QStringLiteral("--intermediario"),
                  cafOption = QStringLiteral("--ncaf"), preparedOption = QStringLiteral("--predisposta"),
                  dateOption = QStringLiteral("--data-impegno");
    QHash<QString, QString> options;
    QString problem;
    if (!readOptions(rest, {configOption, yearOption, quarterOption, folderOption, prefixOption, intermediaryOption, cafOption,
                            preparedOption, dateOption},
                     options, problem))
        return wrongUsage(io, problem);
    const QString year = options.value(yearOption);
    if (!isYear(year))
        return wrongYear(io, year);
    // A single digit from 1 to 4; a missing --trimestre gives an empty string and is refused here.
    static const QRegularExpression quarters(QStringLiteral("^[1-4]$"));
    if (!quarters.match(options.value(quarterOption)).hasMatch())
        return wrongUsage(io, QStringLiteral("trimestre non valido: «%1» (atteso 1, 2, 3 o 4)").arg(options.value(quarterOption)));
    // A folder is needed only for writing; with --verifica it may be left out.
    if (!verifyOnly && options.value(folderOption).isEmpty())
        return wrongUsage(io, QStringLiteral("manca la cartella (--cartella CARTELLA)"));
    quarterly::Choices choices;
    choices.folder = options.value(folderOption);
    // Without --prefisso the default held by Choices is kept; the prefix becomes part of a file
    // name, hence the length limit and the refusal of both separators.
    choices.prefix = options.value(prefixOption, choices.prefix);
    if (choices.prefix.size() > 12 || choices.prefix.contains(QLatin1Char('/')) || choices.prefix.contains(QLatin1Char('\\')))
        return wrongUsage(io, QStringLiteral("prefisso non valido: «%1» (al più 12 caratteri, senza / né \\)").arg(choices.prefix));
    std::optional<quarterly::Intermediary> intermediary;
    // Giving any one of the four intermediary options requires --intermediario, --predisposta and
    // --data-impegno, while --ncaf stays optional.
    if (options.contains(intermediaryOption) || options.contains(cafOption) || options.contains(preparedOption)
        || options.contains(dateOption)) {
        const QString prepared = options.value(preparedOption);
        // The d/M form also reads two-digit days and months, so both "1/2/2024" and "01/02/2024"
        // parse; an empty or wrong value gives an invalid date.
        const QDate commitment = QDate::fromString(options.value(dateOption), QStringLiteral("d/M/yyyy"));
        if (options.value(intermediaryOption).isEmpty())
            return wrongUsage(io, QStringLiteral("manca il codice fiscale dell'intermediario (--intermediario CF)"));
        if (prepared != QLatin1String("1") && prepared != QLatin1String("2"))
            return wrongUsage(io, QStringLiteral("predisposizione non valida: «%1» (attesa 1 o 2)").arg(prepared));
        if (!commitment.isValid())
            return wrongUsage(io, QStringLiteral("data dell'impegno non valida: «%1» (attesa GG/MM/AAAA)")
                                      .arg(options.value(dateOption)));
        // The date as the window's field shows it, whose digits the header keeps.
        intermediary = quarterly::Intermediary{options.value(intermediaryOption), options.value(cafOption), prepared.toInt(),
                                               commitment.toString(QStringLiteral("dd/MM/yyyy"))};
        // Without --ncaf the archive's number is checked once it is read.
        if (const QString problem = quarterly::intermediaryProblem(*intermediary); !problem.isEmpty())
            return wrongUsage(io, problem);
    }
    AppState state;
    // Without --config the desktop program's default configuration file is used, as in backup.
    if (!readYearArchive(options.value(configOption, desktopConfigFile()), year, state, io))
        return SomeInvalid;

    // Only read: no lock, so the desktop program may be open on the same archive.
    TerminalMessages messages(io.err);
    try {
        quarterly::Scarico scarico(state);
        // Without --ncaf, the C.A.F. number is looked up by the intermediary's code in the
        // archive, and the whole intermediary is checked again with it; a code not in the archive
        // is a usage error.
        if (intermediary && !options.contains(cafOption)) {
            const std::optional<QString> caf = scarico.cafOf(intermediary->fiscalCode);
            if (!caf)
                return wrongUsage(io, QStringLiteral("intermediario non presente nell'archivio intermediari: «%1»")
                                          .arg(intermediary->fiscalCode));
            intermediary->caf = *caf;
            if (const QString problem = quarterly::intermediaryProblem(*intermediary); !problem.isEmpty()) {
                TerminalMessages::line(io.err, problem + QStringLiteral(" (archivio intermediari)"));
                return SomeInvalid;
            }
        }
        // The quarter is selected and the intermediary set before the check and the generation,
        // which both work on the selected quarter.
        scarico.select(options.value(quarterOption).toInt());
        scarico.setIntermediary(intermediary);
        choices.onePerAuthorisation = scarico.defaultOnePerAuthorisation();
        const QList<quarterly::Finding> findings = scarico.Controllo(choices.onePerAuthorisation);
        for (const quarterly::Finding &finding : findings)
            TerminalMessages::line(io.err, finding.text());
        // Findings are already on standard error; standard output gets only the verdict, and any
        // finding makes the status 1.
        if (verifyOnly) {
            io.out << (findings.isEmpty() ? QStringLiteral("nessun problema trovato")
                                          : QStringLiteral("problemi trovati: %1").arg(findings.size()))
                   << '\n';
            return findings.isEmpty() ? AllValid : SomeInvalid;
        }
        // The folder is created before the existing-file check, so a missing folder never stops
        // the run.
        if (!QDir().mkpath(choices.folder)) {
            TerminalMessages::line(io.err, QStringLiteral("impossibile creare la cartella %1").arg(QDir::toNativeSeparators(choices.folder)));
            return SomeInvalid;
        }
        // Every target file that already exists is listed in one message, and nothing is written,
        // unless --sovrascrivi was given.
        if (!replace) {
            QStringList existing;
            for (const QString &file : scarico.targetFiles(choices)) {
                if (QFileInfo::exists(file))
                    existing << QDir::toNativeSeparators(file);
            }
            if (!existing.isEmpty()) {
                TerminalMessages::line(io.err, QStringLiteral("il file esiste già e non viene sostituito senza --sovrascrivi: ")
                                                   + existing.join(QStringLiteral(", ")));
                return SomeInvalid;
            }
        }
        // Progress lines from generate are printed as they come; afterwards the paths of the files
        // written go to standard output.
        const quarterly::Scarico::Outcome outcome =
            scarico.generate(choices, [&io](const QString &line) { TerminalMessages::line(io.err, line); });
        for (const QString &file : outcome.files)
            io.out << QDir::toNativeSeparators(file) << '\n';
        if (outcome.wrongLengths > 0)
            TerminalMessages::line(io.err, (outcome.wrongLengths == 1 ? QStringLiteral("una riga")
                                                                      : QStringLiteral("%1 righe").arg(outcome.wrongLengths))
                                               + QStringLiteral(" di lunghezza diversa da %1: il file non è accettato dall'Agenzia")
                                                     .arg(quarterly::RecordLength));
        // Status 0 needs the files written and every record of the required length; rows of
        // another length make the status 1 even though the files exist.
        return outcome.written && outcome.wrongLengths == 0 ? AllValid : SomeInvalid;
    } catch (const std::exception &failure) {
        TerminalMessages::line(io.err, QString::fromUtf8(failure.what()));
        return SomeInvalid;
    }
}

// Imports a file in the quarterly format into one year of the archive. It takes the lock, stages
// the file, lists its problems, and merges it only if it was read.
int importaCommand(const QStringList &args, Console &io)
{
    const QString configOption = QStringLiteral("--config"), yearOption = QStringLiteral("--anno"),
                  fileOption = QStringLiteral("--file"), layoutOption = QStringLiteral("--formato");
    QHash<QString, QString> options;
    QString problem;
    if (!readOptions(args, {configOption, yearOption, fileOption, layoutOption}, options, problem))
        return wrongUsage(io, problem);
    const QString year = options.value(yearOption);
    if (!isYear(year))
        return wrongYear(io, year);
    if (options.value(fileOption).isEmpty())
        return wrongUsage(io, QStringLiteral("manca il file da importare (--file PERCORSO)"));
    // Without --formato the 2010 layout is used; only "2010" and "iniziale" are accepted, as
    // typed.
    const QString layout = options.value(layoutOption, QStringLiteral("2010"));
    if (layout != QLatin1String("2010") && layout != QLatin1String("iniziale"))
        return wrongUsage(io, QStringLiteral("formato non valido: «%1» (atteso 2010 o iniziale)").arg(layout));
    AppState state;
    // The archive is read before the lock, because the locked directory is the base directory
    // named in the configuration file.
    if (!readYearArchive(options.value(configOption, desktopConfigFile()), year, state, io))
        return SomeInvalid;
    // The import writes the registries and the register: nobody may write them meanwhile.
    InstanceLock lock(state.DirBase);
    if (!lock.tryLock()) {
        io.err << "sigillo-cli: " << lock.errorMessage() << '\n';
        return SomeInvalid;
    }

    TerminalMessages messages(io.err);
    importer::QuarterlyImport import(state);
    // Staging reads and checks the whole file without changing the archive; its problems are
    // printed whether or not it succeeded.
    const bool read =
        import.stage(options.value(fileOption), layout == QLatin1String("2010") ? importer::Layout::Y2010 : importer::Layout::Initial);
    for (const importer::FileProblem &problem : import.problems())
        TerminalMessages::line(io.err, problem.text());
    // If staging failed, nothing is merged, and the status is 1 after the problems are listed.
    if (!read)
        return SomeInvalid;
    for (const QString &line : import.staged().counts())
        io.out << line << '\n';
    // The staged counts are printed first, then the merge counts, one line each; the status
    // follows merged.done.
    const importer::Merged merged = import.merge();
    for (const QString &line : merged.counts())
        io.out << line << '\n';
    return merged.done ? AllValid : SomeInvalid;
}

int esportaCommand(const QStringList &args, Console &io)
{
    const QString configOption = QStringLiteral("--config"), yearOption = QStringLiteral("--anno"),
                  fileOption = QStringLiteral("--file"), typeOption = QStringLiteral("--tipo"),
                  outcomeOption = QStringLiteral("--esito"), municipalityOption = QStringLiteral("--comune");
    QHash<QString, QString> options;
    QString problem;
    if (!readOptions(args, {configOption, yearOption, fileOption, typeOption, outcomeOption, municipalityOption}, options, problem))
        return wrongUsage(io, problem);
    const QString year = options.value(yearOption);
    if (!isYear(year))
        return wrongYear(io, year);
    if (options.value(fileOption).isEmpty())
        return wrongUsage(io, QStringLiteral("manca il file (--file PERCORSO.xlsx)"));
    // A single digit from 1 to 9, checked only when --tipo is given; when it is absent, the empty
    // value leaves the type out of the filter.
    static const QRegularExpression typeCode(QStringLiteral("^[1-9]$"));
    if (options.contains(typeOption) && !typeCode.match(options.value(typeOption)).hasMatch())
        return wrongUsage(io, QStringLiteral("tipo di intervento non valido: «%1» (atteso da 1 a 9)").arg(options.value(typeOption)));
    // The outcome is "0" or "1" when given; when absent it stays empty, like the type.
    const QString outcome = options.value(outcomeOption);
    if (options.contains(outcomeOption) && outcome != QLatin1String("0") && outcome != QLatin1String("1"))
        return wrongUsage(io, QStringLiteral("esito non valido: «%1» (atteso 0 o 1)").arg(outcome));
    AppState state;
    if (!readYearArchive(options.value(configOption, desktopConfigFile()), year, state, io))
        return SomeInvalid;

    // Only read: no lock, so the desktop program may be open on the same archive.
    try {
        extraprints::ExportSource source(state);
        extraprints::Choices choices;
        choices.type = options.value(typeOption);
        choices.outcome = outcome;
        // Municipalities are kept in capitals, as the window's list is typed.
        choices.municipality = options.value(municipalityOption).toUpper();
        // The filter text is built from the choices with the archive's models and technicians,
        // then applied to the verifications that are exported.
        const QString filter = *extraprints::filterText(choices, source.models(), source.technicians(), nullptr);
        extraprints::applyFilter(source.verifications(), filter);
        // The path is made absolute before workbookPath, which per the help text adds .xlsx when
        // the name lacks it; the refusal check and the export both use that final path.
        const QString path = extraprints::workbookPath(QFileInfo(options.value(fileOption)).absoluteFilePath());
        // A path inside the archive's table folders is refused with a message and status 1 before
        // anything is written.
        if (const QString refusal = extraprints::archiveFolderRefusal(state, path); !refusal.isEmpty()) {
            TerminalMessages::line(io.err, refusal);
            return SomeInvalid;
        }
        // The same filtered verifications are written; the printed count comes from the rows the
        // export reports.
        const extraprints::ExportOutcome written = extraprints::exportWorkbook(source.verifications(), path);
        if (!written.written) {
            TerminalMessages::line(io.err, written.problem);
            return SomeInvalid;
        }
        io.out << QDir::toNativeSeparators(path) << '\n' << QStringLiteral("%1 interventi esportati\n").arg(written.rows);
        return AllValid;
    } catch (const std::exception &failure) {
        TerminalMessages::line(io.err, QString::fromUtf8(failure.what()));
        return SomeInvalid;
    }
}

// Built once on first use; its order is both the order of the help text and the order in which
// main looks up names, so the first row with a matching name wins.
const QList<Command> &commands()
{
    static const QList<Command> table = {
        {QStringLiteral("codice-fiscale"),
         QStringLiteral("  codice-fiscale COGNOME NOME SESSO GG/MM/AAAA CODICE_CATASTALE\n"
                        "      calcola il codice fiscale di una persona fisica (SESSO: M o F)\n"
                        "  codice-fiscale CODICE\n"
                        "      controlla il carattere di controllo di un codice fiscale\n"),
         codiceFiscale},
        {QStringLiteral("partita-iva"),
         QStringLiteral("  partita-iva [NUMERO...]\n"
                        "      controlla le partite IVA date; senza numeri le legge dallo standard input,\n"
                        "      una per riga\n"),
         partitaIva},
        {QStringLiteral("backup"),
         QStringLiteral("  backup [--config FILE] [--anno AAAA]\n"
                        "      copia dati/, il file di configurazione e la cartella dell'anno (ogni cartella\n"
                        "      di anno se --anno manca) in una nuova cartella di salvataggio e ne stampa il\n"
                        "      percorso; non parte mentre Sigillo è aperto sulla stessa cartella dati; la\n"
                        "      cartella prende il suo nome solo quando ogni file è stato copiato per intero\n"),
         backupCommand},
        {QStringLiteral("demo"),
         QStringLiteral("  demo --cartella CARTELLA [--interventi N] [--anno AAAA]\n"
                        "      crea in una cartella senza archivio un archivio dimostrativo completo: il\n"
                        "      soggetto obbligato con due abilitazioni, otto tecnici e le loro variazioni,\n"
                        "      esercizi, misuratori e N interventi dell'anno AAAA (predefiniti: 2000\n"
                        "      interventi, l'anno in corso); ne stampa la cartella e il contenuto\n"),
         demoCommand},
        {QStringLiteral("scarico"),
         QStringLiteral("  scarico [--config FILE] --anno AAAA --trimestre 1|2|3|4 --cartella CARTELLA [--prefisso TESTO]\n"
                        "          [--intermediario CF [--ncaf NUMERO] --predisposta 1|2 --data-impegno GG/MM/AAAA]\n"
                        "          [--sovrascrivi] [--verifica]\n"
                        "      scrive nella cartella (creata se manca) il file trimestrale per l'Agenzia delle\n"
                        "      Entrate, uno per abilitazione se il soggetto obbligato ne ha più d'una, come la\n"
                        "      finestra dello scarico (prefisso predefinito: nome_file), e ne stampa i percorsi; un\n"
                        "      file già presente viene sostituito solo con --sovrascrivi; i messaggi, le righe di\n"
                        "      lunghezza errata (stato 1) e i problemi trovati dal controllo dei dati vanno sullo\n"
                        "      standard error; CF: codice fiscale o partita IVA dell'intermediario; NUMERO: al più\n"
                        "      cinque cifre; --predisposta: 1 dal contribuente, 2 da chi effettua l'invio; senza\n"
                        "      --ncaf vale il numero C.A.F. dell'archivio intermediari; con --verifica fa solo il\n"
                        "      controllo e non scrive nulla (stato 1 se trova problemi); legge soltanto l'archivio,\n"
                        "      anche mentre Sigillo è aperto\n"),
         scaricoCommand},
        {QStringLiteral("importa"),
         QStringLiteral("  importa [--config FILE] --anno AAAA --file PERCORSO [--formato 2010|iniziale]\n"
                        "      legge un file nel formato del file trimestrale (predefinito: formato del 2010) e ne\n"
                        "      inserisce gli interventi nell'anno AAAA, che deve essere l'anno delle verifiche del\n"
                        "      file, creando gli esercizi, i comuni, i misuratori e i tecnici che mancano, come\n"
                        "      \"importa da file per agenzia\"; gli interventi già presenti (stessa matricola e\n"
                        "      stesso tipo) non vengono inseriti di nuovo; stampa quanto ha letto e quanto ha fatto,\n"
                        "      un numero per riga; il file viene controllato per intero prima di leggerne qualcosa:\n"
                        "      ogni riga che non è un record valido è elencata sullo standard error col suo numero e\n"
                        "      nulla viene importato (stato 1); non parte mentre Sigillo è aperto sulla stessa\n"
                        "      cartella dati\n"),
         importaCommand},
        {QStringLiteral("esporta"),
         QStringLiteral("  esporta [--config FILE] --anno AAAA --file PERCORSO.xlsx [--tipo C] [--esito C] [--comune NOME]\n"
                        "      scrive in una cartella di lavoro .xlsx gli interventi dell'anno in ordine di data di\n"
                        "      fine, come \"esporta su XLS\" della finestra delle stampe: tutti, oppure quelli del tipo\n"
                        "      di intervento (da 1 a 9), dell'esito (0 positivo, 1 negativo) e del comune dati; ne\n"
                        "      stampa il percorso e il numero di interventi; al nome si aggiunge .xlsx se manca; un\n"
                        "      file già presente viene sostituito solo se è una cartella di lavoro e solo quando il\n"
                        "      nuovo è scritto per intero; non scrive nelle cartelle delle tabelle dell'archivio;\n"
                        "      legge soltanto l'archivio, anche mentre Sigillo è aperto\n"),
         esportaCommand},
    };
    return table;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Set before any command runs; desktopConfigFile switches the name and then restores this one.
    QCoreApplication::setApplicationName(QStringLiteral("sigillo-cli"));
    Console io;

    // The program name is dropped; the first remaining argument is the command name or a help
    // flag.
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty())
        return wrongUsage(io, QStringLiteral("manca il comando"));
    // A help flag counts only as the first argument or as the one right after the command name;
    // later, it reaches the command as an unknown option.
    const auto isHelp = [](const QString &arg) { return arg == QLatin1String("-h") || arg == QLatin1String("--help"); };
    const QString name = args.takeFirst();
    if (isHelp(name)) {
        io.out << helpText();
        return AllValid;
    }
    // A help flag right after a known command name prints the full help, not just that command's
    // lines, and the status is 0.
    for (const Command &command : commands()) {
        if (command.name != name)
            continue;
        if (!args.isEmpty() && isHelp(args.first())) {
            io.out << helpText();
            return AllValid;
        }
        // The command receives the arguments without its own name, and its status becomes the
        // process status.
        return command.run(args, io);
    }
    // A name missing from the table is a usage error, with status 2 and the full help.
    return wrongUsage(io, QStringLiteral("comando sconosciuto: «%1»").arg(name));
}
