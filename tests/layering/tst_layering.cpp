// Layering: every unit of src/ stands on one floor (the floors of src/CMakeLists.txt) and includes only
// headers of its own floor or of the floors it uses, directly or through the floors those use. A
// header without a source of its own stands on the floor that holds its folder. An include is found as
// the compiler finds it: a quoted one beside the including file first, then from src/, whose layout
// every include folder of the build mirrors.

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks that every include in src/ respects the floors. readFloors turns the floor list into a
// Floors; floorOf places a file by its unit path or else by its nearest listed folder; resolve
// finds what an include names. layeringProblems walks every .cpp and .h and reports files on no
// floor, unreadable files, includes found nowhere or outside src/, and includes of a floor that is
// neither the file's own nor in its reach. The tests run the checker on a small tree in a
// temporary folder, on a copy of the program with one include appended, and on the program itself.
struct Floors {
    QStringList order;                   // as declared, lowest first
    // Filled from the reach of floors already read, so a floor named as used before its own line
    // adds only itself.
    QHash<QString, QSet<QString>> reach; // the floors each may use, directly or not
    QHash<QString, QString> ofUnit;      // unit path without extension ("app/backup") -> floor
    QHash<QString, QString> ofFolder;    // folder ("data/engine") -> the floor holding it
};

// Lines of "floor F used...", "folder F path" and "unit F path", each floor before its lines.
Floors readFloors(const QString &text)
{
    Floors floors;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // value(1) gives an empty string when a line has one word.
        const QString &floor = words.value(1);
        if (words.first() == QLatin1String("floor")) {
            floors.order << floor;
            QSet<QString> &reach = floors.reach[floor];
            // Each used floor brings itself and its own reach: with DATA and REPORT each on
            // GROUND, the line floor UI DATA REPORT gives UI the reach {GROUND, DATA, REPORT}.
            for (const QString &used : words.mid(2))
                reach += floors.reach.value(used) + QSet<QString>{used};
        } else if (words.first() == QLatin1String("folder")) {
            floors.ofFolder.insert(words.value(2), floor);
        } else if (words.first() == QLatin1String("unit")) {
            const QString &path = words.value(2);
            // Stored without extension, so app/backup.cpp also places its header app/backup.h.
            floors.ofUnit.insert(path.chopped(QFileInfo(path).suffix().size() + 1), floor);
        }
    }
    return floors;
}

QString floorOf(const QString &path, const Floors &floors)
{
    // A unit's header shares its floor: ui/grid.h chops to ui/grid.
    const QString unit = path.chopped(QFileInfo(path).suffix().size() + 1);
    if (const auto it = floors.ofUnit.constFind(unit); it != floors.ofUnit.constEnd())
        return *it;
    // Walks up the folders until QFileInfo reports ".": ui/keys.h, with no unit, tries ui and
    // finds UI; loose/loose.h tries loose, finds nothing and returns empty.
    for (QString folder = QFileInfo(path).path(); folder != QLatin1String("."); folder = QFileInfo(folder).path()) {
        if (const auto it = floors.ofFolder.constFind(folder); it != floors.ofFolder.constEnd())
            return *it;
    }
    return {};
}

// The included file as a path from src/ ("../x" when it lies outside), or "" when it is in neither
// place.
QString resolve(const QDir &root, const QString &from, const QString &target, bool quoted)
{
    if (quoted) {
        // A quoted include is looked up beside the file first; cleanPath folds ../, so
        // ../ui/grid.h from data/rules.cpp becomes ui/grid.h, and ../../outside.h becomes
        // ../outside.h.
        const QString beside = QDir::cleanPath(QFileInfo(from).path() + QLatin1Char('/') + target);
        if (QFileInfo::exists(root.filePath(beside)))
            return beside;
    }
    const QString fromRoot = QDir::cleanPath(target);
    // From src/, only a path that stays inside counts, whatever the brackets.
    if (!fromRoot.startsWith(QLatin1String("../")) && QFileInfo::exists(root.filePath(fromRoot)))
        return fromRoot;
    return {};
}

QStringList layeringProblems(const QString &rootPath, const Floors &floors)
{
    // Spaces are allowed around the #, so "  #  include" matches; group 1 is the opening quote or
    // bracket and group 2 the name. MultilineOption lets ^ match at each line start.
    static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s*([\"<])([^\">]+)[\">]"),
                                            QRegularExpression::MultilineOption);
    const QDir root(rootPath);
    QStringList problems;
    QDirIterator files(rootPath, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = root.relativeFilePath(files.next());
        const QString floor = floorOf(path, floors);
        // A header may take its folder's floor, but a .cpp must itself be a listed unit:
        // data/loose.cpp lies in DATA's folder and is still reported.
        if (floor.isEmpty() || (path.endsWith(QLatin1String(".cpp")) && !floors.ofUnit.contains(path.chopped(4))))
            problems << QStringLiteral("%1 stands on no floor").arg(path);
        QFile file(root.filePath(path));
        // The problem is recorded and the loop goes on; the unopened file reads as empty, so it
        // adds no includes.
        if (!file.open(QIODevice::ReadOnly))
            problems << QStringLiteral("%1 cannot be read").arg(path);
        // The whole text is scanned, so includes inside comments or disabled blocks count too.
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const bool quoted = match.captured(1) == QLatin1String("\"");
            const QString written = match.captured(2);
            const QString target = resolve(root, path, written, quoted);
            if (target.isEmpty()) {
                // A system header in angle brackets, or what moc writes in the build folder.
                if (quoted && !written.endsWith(QLatin1String(".moc")))
                    problems << QStringLiteral("%1 includes %2, which is not in src/").arg(path, written);
                continue;
            }
            // Only a quoted include found beside the file can reach here with ../, as resolve
            // rejects such a path from src/.
            if (target.startsWith(QLatin1String("../"))) {
                problems << QStringLiteral("%1 includes %2, which is outside src/").arg(path, target);
                continue;
            }
            // An include of the same floor or of one in the reach passes; a file or target on no
            // floor is not compared here, having its own report.
            const QString targetFloor = floorOf(target, floors);
            if (!floor.isEmpty() && !targetFloor.isEmpty() && targetFloor != floor && !floors.reach.value(floor).contains(targetFloor))
                problems << QStringLiteral("%1 (%2) includes %3 (%4)").arg(path, floor, target, targetFloor);
        }
    }
    // QDirIterator's order depends on the file system; sorting makes the list comparable.
    problems.sort();
    return problems;
}

void writeFile(const QString &path, const QByteArray &content)
{
    // Creates the parent folders first; a failed open ends only this helper.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

Floors programFloors()
{
    // The SIGILLO_FLOORS_FILE macro names the list; without it no check can run, so qFatal ends
    // the process.
    QFile list(QStringLiteral(SIGILLO_FLOORS_FILE));
    if (!list.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", SIGILLO_FLOORS_FILE);
    return readFloors(QString::fromUtf8(list.readAll()));
}

} // namespace

class TestLayering : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A small tree: the ground; data on it; operations on data; the report engine on the ground beside
    // them; ui on data and the report engine; windows on ui and the operations, sharing app/ with them.
    void checkerFindsWhatBreaksTheFloors_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("problems");
        // rules.moc resolves nowhere and is skipped as a .moc file, and <QString> is found nowhere
        // and stays silent.
        QTest::newRow("includes below") << "data/rules.cpp"
                                        << QByteArray("#include \"data/rules.h\"\n#include \"rules.h\"\n#include \"ground/state.h\"\n"
                                                      "#include <QString>\n#include \"rules.moc\"\n")
                                        << QStringList();
        // backup.h is found beside app/mainw.cpp, and ../report/template.h cleans to
        // report/template.h, which WINDOW reaches through UI.
        QTest::newRow("through the floors used") << "app/mainw.cpp"
                                                 << QByteArray("#include \"ground/state.h\"\n#include \"backup.h\"\n#include \"../report/template.h\"\n")
                                                 << QStringList();
        QTest::newRow("a floor above") << "data/rules.cpp" << QByteArray("#include \"ground/state.h\"\n  #  include \"ui/grid.h\"\n")
                                       << QStringList{"data/rules.cpp (DATA) includes ui/grid.h (UI)"};
        QTest::newRow("a floor beside") << "data/rules.cpp" << QByteArray("#include \"report/template.h\"\n")
                                        << QStringList{"data/rules.cpp (DATA) includes report/template.h (REPORT)"};
        QTest::newRow("relative to its folder") << "data/rules.cpp" << QByteArray("#include \"../ui/grid.h\"\n")
                                                << QStringList{"data/rules.cpp (DATA) includes ui/grid.h (UI)"};
        QTest::newRow("in angle brackets") << "data/rules.cpp" << QByteArray("#include <ui/grid.h>\n")
                                           << QStringList{"data/rules.cpp (DATA) includes ui/grid.h (UI)"};
        QTest::newRow("a header without a source") << "data/rules.cpp" << QByteArray("#include \"ui/keys.h\"\n")
                                                   << QStringList{"data/rules.cpp (DATA) includes ui/keys.h (UI)"};
        QTest::newRow("an operation's header") << "data/rules.cpp" << QByteArray("#include \"app/backup.h\"\n")
                                               << QStringList{"data/rules.cpp (DATA) includes app/backup.h (OPERATION)"};
        // mainw.h resolves beside backup.cpp to app/mainw.h, a WINDOW unit in OPERATION's folder.
        QTest::newRow("a window beside an operation") << "app/backup.cpp" << QByteArray("#include \"mainw.h\"\n")
                                                      << QStringList{"app/backup.cpp (OPERATION) includes app/mainw.h (WINDOW)"};
        QTest::newRow("outside src") << "data/rules.cpp" << QByteArray("#include \"../../outside.h\"\n")
                                     << QStringList{"data/rules.cpp includes ../outside.h, which is outside src/"};
        QTest::newRow("nowhere") << "data/rules.cpp" << QByteArray("#include \"data/missing.h\"\n")
                                 << QStringList{"data/rules.cpp includes data/missing.h, which is not in src/"};
        QTest::newRow("unit on no floor") << "data/loose.cpp" << QByteArray() << QStringList{"data/loose.cpp stands on no floor"};
        QTest::newRow("folder of no floor") << "loose/loose.h" << QByteArray() << QStringList{"loose/loose.h stands on no floor"};
    }
    void checkerFindsWhatBreaksTheFloors()
    {
        QFETCH(QString, unit);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, problems);
        // WINDOW has no folder line, so it holds only app/mainw; every other file under app/ falls
        // to OPERATION through the folder.
        const Floors floors = readFloors(QStringLiteral(
            "floor GROUND\nfolder GROUND ground\nunit GROUND ground/state.cpp\n"
            "floor DATA GROUND\nfolder DATA data\nunit DATA data/rules.cpp\n"
            "floor OPERATION DATA\nfolder OPERATION app\nunit OPERATION app/backup.cpp\n"
            "floor REPORT GROUND\nfolder REPORT report\nunit REPORT report/template.cpp\n"
            "floor UI DATA REPORT\nfolder UI ui\nunit UI ui/grid.cpp\n"
            "floor WINDOW UI OPERATION\nunit WINDOW app/mainw.cpp\n"));
        QTemporaryDir dir;
        const QString root = dir.filePath(QStringLiteral("src"));
        // ui/keys.h has no unit, so it is placed through the folder ui.
        for (const char *header : {"ground/state.h", "data/rules.h", "app/backup.h", "app/mainw.h", "report/template.h",
                                   "ui/grid.h", "ui/keys.h"})
            writeFile(root + QLatin1Char('/') + QLatin1String(header), "#pragma once\n");
        // Beside src/, so ../../outside.h from data/ resolves to a real file outside the root.
        writeFile(dir.filePath(QStringLiteral("outside.h")), "#pragma once\n");
        writeFile(root + QLatin1Char('/') + unit, content);
        QCOMPARE(layeringProblems(root, floors), problems);
    }

    // The program's own tree, copied, with one include planted that the compiler could not refuse or
    // that an earlier check missed.
    void plantedIncludesAreReported_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("include");
        QTest::addColumn<QString>("problem");
        QTest::newRow("relative") << "data/rules.cpp" << "../ui/forms.h" << "data/rules.cpp (DATA) includes ui/forms.h (UI)";
        QTest::newRow("a floor not used") << "report/template.cpp" << "data/tdm.h"
                                          << "report/template.cpp (REPORT) includes data/tdm.h (DATA)";
        QTest::newRow("a window in a shared folder") << "app/backup.cpp" << "mainw.h"
                                                     << "app/backup.cpp (OPERATION) includes app/mainw.h (WINDOW)";
    }
    void plantedIncludesAreReported()
    {
        QFETCH(QString, unit);
        QFETCH(QString, include);
        QFETCH(QString, problem);
        const QDir source(QStringLiteral(SIGILLO_SOURCE_DIR));
        QTemporaryDir copy;
        // Copies every .cpp and .h with its relative path, so the copy's tree and units match the
        // floor list.
        QDirIterator files(source.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = source.relativeFilePath(files.next());
            QDir().mkpath(QFileInfo(copy.filePath(path)).path());
            QVERIFY(QFile::copy(source.filePath(path), copy.filePath(path)));
        }
        QFile planted(copy.filePath(unit));
        // Append leaves the unit intact and adds the planted include at its end.
        QVERIFY(planted.open(QIODevice::Append));
        planted.write(QStringLiteral("#include \"%1\"\n").arg(include).toUtf8());
        planted.close();
        // Exactly one problem is expected, so the copied program must otherwise pass.
        QCOMPARE(layeringProblems(copy.path(), programFloors()), QStringList{problem});
    }

    void noUnitIncludesAFloorItDoesNotUse()
    {
        const Floors floors = programFloors();
        // A known unit proves the real floor list was read.
        QVERIFY(floors.ofUnit.contains(QStringLiteral("data/engine/table")));
        // The report engine knows none of the tables.
        QCOMPARE(floors.reach.value(QStringLiteral("REPORT")), QSet<QString>{QStringLiteral("GROUND")});
        const QStringList problems = layeringProblems(QStringLiteral(SIGILLO_SOURCE_DIR), floors);
        // On failure, every problem is printed, one per line.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
