// The engine where it used to go wrong: each case shows what a wrong engine does (the row that took
// an edit, what another program sees inside a bulk scope, the cursor's rows against the file's after a
// failed write) and checks that it no longer happens.

#include "data/engine/bulkscope.h"
#include "data/engine/engineerror.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "data/engine/tablefiles.h"
#include "enginefixture.h"
#include "filesizelimit.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Builds a Table on the given directory and table name and opens it at once, so any EngineError
// thrown while opening reaches the caller; anIdBeyond32BitsIsRefusedWhenTheTableOpens relies on
// that. The optional index name is passed through even when empty, and the caller owns the
// returned table.
std::unique_ptr<Table> openTable(const QString &dir, const QString &name, const QString &index = {})
{
    auto t = std::make_unique<Table>();
    t->setDirectory(dir);
    t->setTableName(name);
    t->setIndexName(index);
    t->open();
    return t;
}

QString companyOf(const QString &dir, int id)
{
    auto t = openTable(dir, QStringLiteral("misure"));
    return t->locate(QStringLiteral("Id_misurazioni"), {id}) ? t->asString(QStringLiteral("r_ditta")) : QStringLiteral("<none>");
}

// Runs work and returns the message of an EngineError it throws, or an empty string when nothing
// is thrown. An empty result therefore means success, and the tests compare against that.
// Exceptions of other types are not caught here.
template<class Work>
QString engineError(Work work)
{
    try {
        work();
    } catch (const EngineError &e) {
        return e.message();
    }
    return {};
}

} // namespace

class TestEngineFaults : public QObject {
    Q_OBJECT

private:
    // A fresh temporary directory for each test function and each data row. init creates it and
    // cleanup deletes it, so every case starts from the same five register rows.
    QTemporaryDir *m_dir = nullptr;
    QString dir() const { return m_dir->path(); }

    // Creates the shop table with shops 10, 20 and 40 and links a detail cursor on misure to it
    // through Id_esercizio; the link is set before the detail opens. Shop 40 gets no measurement
    // rows. The detail is handed back through the out parameter and the master is returned. The
    // master receives only shops.get(), so the caller's returned pointer is what keeps it alive.
    std::unique_ptr<Table> shopsWithDetail(std::unique_ptr<Table> &detail)
    {
        tablefiles::create(dir(), shopSchema());
        auto shops = openTable(dir(), QStringLiteral("esercizio"));
        insertRows(*shops, {{10, "Rossi srl"}, {20, "Bianchi"}, {40, "Vuoto"}});
        detail = std::make_unique<Table>();
        detail->setDirectory(dir());
        detail->setTableName(QStringLiteral("misure"));
        detail->setMasterLink(shops.get(), QStringLiteral("Id_esercizio"), QStringLiteral("Id_esercizio"));
        detail->open();
        // Puts the master on shop 10, so the detail starts on that shop's rows 1 and 3.
        shops->first();
        return shops;
    }

private Q_SLOTS:
    // Each run writes the register schema and registerRows into the new directory. The later
    // checks show these are rows 1 to 5. The cursor used to fill them is destroyed when init
    // returns.
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        tablefiles::create(dir(), registerSchema());
        auto t = openTable(dir(), QStringLiteral("misure"));
        insertRows(*t, registerRows);
    }
    void cleanup()
    {
        // Deleting the QTemporaryDir removes the directory and every file in it; the pointer is
        // reset so no stale path outlives the test.
        delete m_dir;
        m_dir = nullptr;
    }

    // A detail row left in edit must be posted while it is still current. If the master moved
    // first, the value would land on row 2, the first row of shop 20.
    void detailEditEndsBeforeTheMasterMoves()
    {
        std::unique_ptr<Table> detail;
        auto shops = shopsWithDetail(detail);
        QCOMPARE(walk(*detail), (QList<int>{1, 3}));
        detail->first();
        detail->edit();
        detail->setValue(QStringLiteral("r_ditta"), "posted");
        shops->next(); // the edit of row 1 is posted there, not on shop 20's first row
        // A separate cursor confirms that the value reached the file for row 1 and that row 2 is
        // untouched.
        QCOMPARE(companyOf(dir(), 1), QStringLiteral("posted"));
        QCOMPARE(companyOf(dir(), 2), QStringLiteral("Bianchi"));
        QCOMPARE(detail->state(), TableState::Browse);
        // After the master moves, the detail shows shop 20's rows 2 and 5.
        QCOMPARE(walk(*detail), (QList<int>{2, 5}));

        detail->edit(); // untouched: dropped when the master moves to a shop without rows
        shops->next();
        // Shop 40 has no rows, so the detail is empty and an edit with no changes was dropped
        // rather than posted.
        QCOMPARE(detail->state(), TableState::Browse);
        QVERIFY(detail->isEmpty());

        // A detail record that cannot be posted keeps the master where it is.
        shops->first();
        // The appended record has no Id_misurazioni, so the post that moving the master triggers
        // has to fail.
        detail->append();
        detail->setValue(QStringLiteral("r_ditta"), "no id");
        // The error from the detail's post is thrown out of the master's next().
        QCOMPARE(engineError([&] { shops->next(); }), QStringLiteral("Il campo Id_misurazioni deve avere un valore"));
        // The master stays on shop 10, and the detail stays in Insert, so the record being typed
        // is not lost.
        QCOMPARE(shops->asInteger(QStringLiteral("Id_esercizio")), 10);
        QCOMPARE(detail->state(), TableState::Insert);
    }

    // Two cursors on one file. The editor holds row 3 in edit while the other cursor deletes it,
    // so the editor's post must neither bring row 3 back nor write the text anywhere else.
    void postingARowAnotherCursorDeletedWritesNothing()
    {
        auto editor = openTable(dir(), QStringLiteral("misure"));
        auto deleter = openTable(dir(), QStringLiteral("misure"));
        QVERIFY(editor->locate(QStringLiteral("Id_misurazioni"), {3}));
        editor->edit();
        editor->setValue(QStringLiteral("r_ditta"), "lost edit");
        QVERIFY(deleter->locate(QStringLiteral("Id_misurazioni"), {3}));
        deleter->remove();
        QCOMPARE(engineError([&] { editor->post(); }), QStringLiteral("Il record è stato eliminato da un'altra finestra"));
        // The raw queries open the file directly. No row carries the edited text, and row 3 stays
        // deleted.
        QCOMPARE(rawIds(editor->filePath(), "SELECT rowid FROM misure WHERE r_ditta = 'lost edit'"), QList<qint64>());
        QCOMPARE(rawIds(editor->filePath(), "SELECT rowid FROM misure ORDER BY rowid"), (QList<qint64>{1, 2, 4, 5}));
        // Cancel ends the failed edit; the editor's own walk then agrees with the file.
        editor->cancel();
        QCOMPARE(walk(*editor), (QList<int>{1, 2, 4, 5}));
    }

    // Inside a BulkScope, flush does not commit. The count stays at the 5 rows from init while
    // rows 6, 7 and 8 are added, and reaches 5 + 3 = 8 only once the scope has ended.
    void flushInsideABulkScopeWaitsForItsEnd()
    {
        auto t = openTable(dir(), QStringLiteral("misure"));
        {
            BulkScope scope;
            for (int id = 6; id <= 8; ++id) {
                insertRows(*t, {{id, 1, "1", day(1), "bulk", 1, true}});
                t->flush();
                QCOMPARE(rawIds(t->filePath(), "SELECT count(*) FROM misure"), QList<qint64>{5});
            }
        }
        QCOMPARE(rawIds(t->filePath(), "SELECT count(*) FROM misure"), QList<qint64>{8});
    }

    // A full disk in a bulk scope, met by a post (the scope outgrew the cache and SQLite wrote part of
    // it) or by the commit at the scope's end: the failure reaches the caller, and afterwards the file
    // holds what it held before the scope (no post ran outside its transaction) and the cursor shows
    // exactly that.
    void aFullDiskInAScopeIsAnErrorAndTheCursorShowsTheFile_data()
    {
        // rows is how many 4000-character rows the limited run tries to add, and failedBy is the
        // code it is expected to return: 20 when the failure comes at the scope's end, 10 when a
        // post fails.
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("failedBy");
        QTest::newRow("commit") << 50 << 20;
        QTest::newRow("post") << 20000 << 10;
    }
    void aFullDiskInAScopeIsAnErrorAndTheCursorShowsTheFile()
    {
        QFETCH(int, rows);
        QFETCH(int, failedBy);
        TableSchema wide;
        wide.name = QStringLiteral("note");
        // A wide text field makes a few rows outgrow the size limit; 50 rows of 4000 characters
        // already pass 64 KiB.
        wide.fields = {{QStringLiteral("Id"), FieldType::Integer, 0, true}, {QStringLiteral("Testo"), FieldType::Text, 4000, false}};
        wide.primaryKey = QStringLiteral("Id");
        tablefiles::create(dir(), wide);
        auto t = openTable(dir(), wide.name);
        insertRows(*t, {{1, "uno"}, {2, "due"}});
        // The parent's cursor is destroyed before the file size is taken and the limited run
        // starts, so only the run's own cursor works on the file.
        t.reset();
        const QString path = tablefiles::filePath(dir(), wide.name);
        // The file may grow by 65,536 bytes past its current size; for example, a 20,000-byte file
        // may reach 85,536. The run returns 1 if nothing failed, 3 if the cursor and file
        // disagree, 4 if the message lacks "disco", and otherwise 10 or 20.
        const int child = filesizelimit::run(QFileInfo(path).size() + 64 * 1024, [&] {
            auto t = openTable(dir(), wide.name);
            // As the program's walks do, a record that fails is dropped.
            const auto post = [&](const QVariantList &row) {
                try {
                    insertRows(*t, {row});
                    return QString();
                } catch (const EngineError &e) {
                    // Cancel takes the cursor out of Insert after a failed post, so the next
                    // insert and the walk still work. A post that succeeds returns an empty
                    // string.
                    t->cancel();
                    return e.message();
                }
            };
            const QString text(4000, QLatin1Char('x'));
            QString failure;
            bool byPost = false;
            try {
                BulkScope scope;
                // Ids start at 3 because rows 1 and 2 exist. The loop stops at the first failure.
                for (int id = 3; id < 3 + rows && failure.isEmpty(); ++id)
                    failure = post({id, text});
                // This records that the failure came from a post, before the scope's end gets a
                // chance to throw.
                byPost = !failure.isEmpty();
                // Refused, or kept in the transaction that the full disk then loses with the rest.
                if (byPost)
                    post({rows + 10, "dopo"});
            } catch (const EngineError &e) {
                // A failure at the scope's end is taken only when no post has already failed, so
                // byPost still tells which one came first.
                if (failure.isEmpty())
                    failure = e.message();
            }
            if (failure.isEmpty())
                return 1;
            // The cursor's Ids are widened to qint64 and compared with the file's rowids. After
            // the loss, the cursor must show no row the file no longer has.
            QList<qint64> shown;
            for (int row : walk(*t, QStringLiteral("Id")))
                shown << row;
            if (shown != rawIds(path, "SELECT rowid FROM note ORDER BY rowid"))
                return 3;
            if (!failure.contains(QStringLiteral("disco")))
                return 4;
            return byPost ? 10 : 20;
        });
        QCOMPARE(child, failedBy);
        // Back in the parent, the file holds only rows 1 and 2: even the rows posted before the
        // failure went with the transaction.
        QCOMPARE(rawIds(path, "SELECT rowid FROM note ORDER BY rowid"), (QList<qint64>{1, 2}));
    }

    // A scope that adds more rows than its table held writes them without keeping the indexes up to
    // date and builds the indexes again before its commit: afterwards the file has every index, whole,
    // also when something looked at the file in the middle (it gets them back then).
    void aLongScopeLeavesTheIndexesWhole_data()
    {
        QTest::addColumn<bool>("lookInTheMiddle");
        QTest::newRow("alone") << false;
        QTest::newRow("looked at in the middle") << true;
    }
    void aLongScopeLeavesTheIndexesWhole()
    {
        QFETCH(bool, lookInTheMiddle);
        const QString path = tablefiles::filePath(dir(), QStringLiteral("misure"));
        // The cursor opens on r_dittaindex, one of the two indexes the scope has to rebuild.
        auto t = openTable(dir(), QStringLiteral("misure"), QStringLiteral("r_dittaindex"));
        {
            BulkScope scope;
            // Ids 6 to 9999 add 9994 rows to a table of 5, well past what it held.
            for (int id = 6; id < 10000; ++id) {
                insertRows(*t, {{id, id % 7, "3", day(1 + id % 28), id % 2 ? "rossi" : "Bianchi", id, true}});
                // Reading the schema halfway through must still find both indexes, although the
                // scope is writing without them.
                if (lookInTheMiddle && id == 5000)
                    QCOMPARE(tablefiles::readSchema(dir(), QStringLiteral("misure")).indexes.size(), 2);
            }
        }
        const QList<IndexDef> indexes = tablefiles::readSchema(dir(), QStringLiteral("misure")).indexes;
        QCOMPARE(indexes.size(), 2);
        QCOMPARE(indexes.first().name, QStringLiteral("fineindex"));
        QCOMPARE(tablefiles::integrityProblem(path), QString());
        // INDEXED BY makes SQLite fail if the index is missing. The count is the 4997 odd Ids from
        // 7 to 9999, which get "rossi", plus 2 matching rows from init.
        QCOMPARE(rawIds(path, "SELECT count(*) FROM misure INDEXED BY r_dittaindex WHERE r_ditta = 'ROSSI' COLLATE NOCASE"),
                 QList<qint64>{4997 + 2});
        QCOMPARE(rawIds(path, "SELECT count(*) FROM misure INDEXED BY fineindex WHERE Data_fine = '2010-03-01'"), QList<qint64>{357});
        // That is 5 + 9994 rows.
        QCOMPARE(t->recordCount(), 9999);
    }

    // The same scope ended by a full disk at the commit (the rows fit in the cache), by one in the
    // middle (they do not) or by a kill in the middle: the file holds what it held before, with its
    // index.
    void aLongScopeThatFailsLeavesTheFileAsItWas_data()
    {
        // textSize sets how much each of the 6000 rows weighs. With 100 characters the rows reach
        // the file only at the commit; with 4000 they outgrow it in the middle.
        QTest::addColumn<int>("textSize");
        QTest::addColumn<bool>("killed");
        QTest::newRow("full disk at the commit") << 100 << false;
        QTest::newRow("full disk in the middle") << 4000 << false;
        QTest::newRow("killed in the middle") << 4000 << true;
    }
    void aLongScopeThatFailsLeavesTheFileAsItWas()
    {
        QFETCH(int, textSize);
        QFETCH(bool, killed);
        TableSchema wide;
        wide.name = QStringLiteral("note");
        wide.fields = {{QStringLiteral("Id"), FieldType::Integer, 0, true},
                       {QStringLiteral("Chiave"), FieldType::Text, 10, false},
                       {QStringLiteral("Testo"), FieldType::Text, 4000, false}};
        wide.primaryKey = QStringLiteral("Id");
        // A single index on Chiave, whose order the final check reads back.
        wide.indexes = {{QStringLiteral("chiaveindex"), QStringLiteral("Chiave"), true}};
        tablefiles::create(dir(), wide);
        const QString path = tablefiles::filePath(dir(), wide.name);
        // The temporary table is destroyed at the end of this statement, before the limited run
        // opens its own.
        insertRows(*openTable(dir(), wide.name), {{1, "uno", "uno"}, {2, "due", "due"}});
        const int rows = 6000;
        // The killed row gets no size limit (RLIM_INFINITY), so only the signal stops it.
        const int child = filesizelimit::run(killed ? RLIM_INFINITY : QFileInfo(path).size() + 64 * 1024, [&] {
            auto t = openTable(dir(), wide.name);
            const QString text(textSize, QLatin1Char('x'));
            try {
                BulkScope scope;
                for (int id = 3; id < 3 + rows; ++id) {
                    // SIGKILL cannot be caught, so the process dies halfway through the
                    // transaction with no cleanup of any kind; that run yields -1.
                    if (killed && id == 5000)
                        std::raise(SIGKILL);
                    insertRows(*t, {{id, QString::number(id % 100), text}});
                }
            } catch (const EngineError &e) {
                // 10 means the disk ran full, 2 means another engine error, and 1 means nothing
                // failed.
                return e.message().contains(QStringLiteral("disco")) ? 10 : 2;
            }
            return 1;
        });
        QCOMPARE(child, killed ? -1 : 10);
        // The engine's connection rolls back what the kill left in the journal; a read-only one could not.
        QCOMPARE(tablefiles::integrityProblem(path), QString());
        // Through chiaveindex, "due" sorts before "uno", so only rowids 2 and 1 remain, in that
        // order.
        QCOMPARE(rawIds(path, "SELECT rowid FROM note INDEXED BY chiaveindex ORDER BY Chiave"), (QList<qint64>{2, 1}));
    }

    // The filter hides rows, yet the answer is the last Id in the order the rows are stored: 5,
    // then 41 while the scope is still open, then 41 again after close.
    void lastStoredIdWhateverTheCursorShows()
    {
        auto t = openTable(dir(), QStringLiteral("misure"), QStringLiteral("r_dittaindex"));
        t->setFilterText(QStringLiteral("[Tipo_intervento]='1'"));
        t->setFiltered(true);
        QCOMPARE(t->lastInStoredOrder(QStringLiteral("Id_misurazioni")), QVariant(5));
        {
            BulkScope scope;
            insertRows(*t, {{41, 1, "3", day(1), "x", 1, true}});
            // The field name is given in lower case here and is still accepted.
            QCOMPARE(t->lastInStoredOrder(QStringLiteral("id_misurazioni")), QVariant(41));
        }
        t->close();
        QCOMPARE(t->lastInStoredOrder(QStringLiteral("Id_misurazioni")), QVariant(41));
        t->emptyTable();
        // Once the table is empty, there is no last Id, and the result is a null QVariant.
        QVERIFY(t->lastInStoredOrder(QStringLiteral("Id_misurazioni")).isNull());
    }

    void anEmptyIntegerKeyTakesTheIdTheFileGives()
    {
        TableSchema s;
        s.name = QStringLiteral("INTERMEDIARIO");
        s.fields = {{QStringLiteral("Id"), FieldType::Integer, 0, false}, {QStringLiteral("Nota"), FieldType::Text, 20, false}};
        s.primaryKey = QStringLiteral("Id");
        tablefiles::create(dir(), s);
        auto t = openTable(dir(), s.name);
        // The second row gets a null Id, so SQLite gives it one past the largest rowid: 7 + 1 = 8.
        insertRows(*t, {{7, "sette"}, {QVariant(), "senza id"}});
        // After the insert, the cursor sits on the new row and already shows the Id the file gave
        // it.
        QCOMPARE(t->asInteger(QStringLiteral("Id")), 8);
        QCOMPARE(walk(*t, QStringLiteral("Id")), (QList<int>{7, 8}));
        QCOMPARE(rawIds(t->filePath(), "SELECT Id FROM INTERMEDIARIO WHERE Nota = 'senza id'"), QList<qint64>{8});
    }

    // U+1F600 takes two UTF-16 units in a QString. The stored value keeps the nine letters and the
    // whole emoji and drops the Z, so the cut never leaves half a surrogate pair.
    void textIsCutByWholeCharacters()
    {
        auto t = openTable(dir(), QStringLiteral("misure"));
        // A freshly opened cursor stands on row 1, which is the row companyOf reads back.
        t->edit();
        const QString smile = QStringLiteral("\U0001F600");
        t->setValue(QStringLiteral("r_ditta"), QStringLiteral("ABCDEFGHI") + smile + QStringLiteral("Z"));
        QCOMPARE(t->asString(QStringLiteral("r_ditta")), QStringLiteral("ABCDEFGHI") + smile);
        t->post();
        QCOMPARE(companyOf(dir(), 1), QStringLiteral("ABCDEFGHI") + smile);
    }

    // A filter naming a field that does not exist is stored without complaint while it is off.
    // Only switching it on throws, and the table keeps showing all 5 rows.
    void aFilterNotInForceDoesNotStopTheOpening()
    {
        Table t;
        t.setDirectory(dir());
        t.setTableName(QStringLiteral("misure"));
        t.setFilterText(QStringLiteral("[nessuno]='1'"));
        t.open();
        QCOMPARE(t.recordCount(), 5);
        QVERIFY(engineError([&] { t.setFiltered(true); }).startsWith(QStringLiteral("Filtro non valido")));
        QCOMPARE(t.recordCount(), 5);
    }

    void deepFiltersAreRefusedAndLongChainsWork_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("rows"); // -1: refused
        // Three rows have Tipo_intervento '3'; adding one term for '2' to the or-chain makes the
        // count 4.
        const QString test = QStringLiteral("[Tipo_intervento]='3'");
        // Deep nesting (20,000 parentheses or 17,000 nots) is refused, while 100 levels and flat
        // chains of 17,000 terms are accepted. The limit falls on depth, not length.
        QTest::newRow("20,000 parentheses") << QString(20000, QLatin1Char('(')) + test + QString(20000, QLatin1Char(')')) << -1;
        QTest::newRow("17,000 not") << QStringLiteral("not ").repeated(17000) + test << -1;
        QTest::newRow("100 parentheses") << QString(100, QLatin1Char('(')) + test + QString(100, QLatin1Char(')')) << 3;
        // Builds 17,000 copies of the same test; append then makes the or-chain 17,001 terms long.
        QStringList terms(17000, test);
        QTest::newRow("17,000 and") << terms.join(QStringLiteral(" and ")) << 3;
        terms.append(QStringLiteral("[Tipo_intervento]='2'"));
        QTest::newRow("17,000 or") << terms.join(QStringLiteral(" or ")) << 4;
    }
    void deepFiltersAreRefusedAndLongChainsWork()
    {
        QFETCH(QString, filter);
        QFETCH(int, rows);
        auto t = openTable(dir(), QStringLiteral("misure"));
        const QString refused = engineError([&] {
            t->setFilterText(filter);
            t->setFiltered(true);
        });
        // Only refused rows give the depth message, and after a refusal the table stays unfiltered
        // at 5 rows.
        QCOMPARE(refused.startsWith(QStringLiteral("Filtro non valido: troppi livelli")), rows < 0);
        QCOMPARE(t->recordCount(), rows < 0 ? 5 : rows);
    }

    void anIdBeyond32BitsIsRefusedWhenTheTableOpens()
    {
        // The row is written straight through SQLite, bypassing the engine. 4294967297 is 2^32 +
        // 1, one past what 32 bits can hold.
        QVERIFY(rawExec(tablefiles::filePath(dir(), QStringLiteral("misure")),
                        "INSERT INTO misure (Id_misurazioni, Id_esercizio) VALUES (4294967297, 1)"));
        const QString refused = engineError([&] { openTable(dir(), QStringLiteral("misure")); });
        QVERIFY2(refused.startsWith(QStringLiteral("Impossibile aprire la tabella misure: il record 4294967297 ha nel campo "
                                                   "Id_misurazioni il valore 4294967297")),
                 qPrintable(refused));
    }

    void aQueryReadsOnlyTablesOfItsDirectory_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("accepted");
        // Plain names, with or without .db, are accepted; a parent path, a quoted absolute path
        // and a dotted prefix are refused.
        QTest::newRow("name") << "misure" << true;
        QTest::newRow("name.db") << "misure.db" << true;
        QTest::newRow("parent folder") << "../d/misure" << false;
        QTest::newRow("quoted path") << "\"/tmp/misure\"" << false;
        QTest::newRow("other folder") << "sub.misure" << false;
    }
    void aQueryReadsOnlyTablesOfItsDirectory()
    {
        QFETCH(QString, table);
        QFETCH(bool, accepted);
        Query q;
        q.setDirectory(dir());
        // The refusal comes from setSql itself, before any open.
        const QString refused = engineError([&] { q.setSql(QStringLiteral("SELECT * from ") + table + QStringLiteral(" where [Id_esercizio]=10")); });
        QCOMPARE(refused.isEmpty(), accepted);
        if (accepted) {
            q.open();
            // An accepted query reads misure and returns shop 10's rows 1 and 3.
            QCOMPARE(walk(q), (QList<int>{1, 3}));
        }
    }

    void aLookupInAClosedTableIsAnError()
    {
        tablefiles::create(dir(), shopSchema());
        Table shops;
        shops.setDirectory(dir());
        shops.setTableName(QStringLiteral("esercizio"));
        // The shop table is set up but never opened, so a direct lookup fails.
        QCOMPARE(engineError([&] { shops.lookup(QStringLiteral("Id_esercizio"), {10}, QStringLiteral("Ragione_sociale")); }),
                 QStringLiteral("La tabella esercizio non è aperta"));
        Table t;
        t.setDirectory(dir());
        t.setTableName(QStringLiteral("misure"));
        // The lookup field reads Ragione_sociale from the closed shops table through Id_esercizio.
        // t itself opens fine, and the error comes only when the value is read.
        t.addLookupField({QStringLiteral("ragione_sociale"), FieldType::Text, 60, QStringLiteral("Id_esercizio"), &shops,
                          QStringLiteral("Id_esercizio"), QStringLiteral("Ragione_sociale")});
        t.open();
        QCOMPARE(engineError([&] { t.value(QStringLiteral("ragione_sociale")); }), QStringLiteral("La tabella esercizio non è aperta"));
    }

    // Killed while the file is written, a creation leaves no table file at all rather than one without
    // its table.
    void aKilledCreationLeavesNoHalfFile()
    {
        TableSchema s = shopSchema();
        // With a 512-byte limit and ProcessKilled, the child dies while writing instead of getting
        // an error, which gives -1.
        const int child = filesizelimit::run(512, [&] {
            tablefiles::create(dir(), s);
            return 0;
        }, filesizelimit::AtLimit::ProcessKilled);
        QCOMPARE(child, -1);
        // What is left counts as Missing, not Damaged, and a second creation then gives a sound
        // file.
        QCOMPARE(tablefiles::check(dir(), s), tablefiles::Condition::Missing);
        tablefiles::create(dir(), s);
        QCOMPARE(tablefiles::check(dir(), s), tablefiles::Condition::Sound);
        QCOMPARE(tablefiles::integrityProblem(tablefiles::filePath(dir(), s.name)), QString());
    }

    void checkTellsDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray() << "non contiene una tabella";
        // Plain text repeated 100 times, long enough to be a file that is not empty but is not a
        // database either.
        QTest::newRow("not a table file") << QByteArray("dati/esercizio.sqlite").repeated(100) << "non è leggibile";
    }
    void checkTellsDamagedFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFile file(tablefiles::filePath(dir(), QStringLiteral("esercizio")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QString why;
        // check reports the file as Damaged, and why carries the reason.
        QCOMPARE(tablefiles::check(dir(), shopSchema(), &why), tablefiles::Condition::Damaged);
        QVERIFY2(why.contains(reason), qPrintable(why));
        // An empty file is an empty database to SQLite: only the garbage fails its integrity check.
        QCOMPARE(tablefiles::integrityProblem(file.fileName()).isEmpty(), content.isEmpty());
        // The same file is Damaged when checked against the register schema too.
        QCOMPARE(tablefiles::check(dir(), registerSchema("esercizio"), &why), tablefiles::Condition::Damaged);
        QFile::remove(file.fileName());
        // A sound database of another table, put where esercizio's file belongs, is Damaged, and
        // the reason names the table it holds.
        tablefiles::copy(dir(), QStringLiteral("misure"), dir() + QStringLiteral("/other"));
        QVERIFY(QFile::rename(dir() + QStringLiteral("/other/misure.sqlite"), file.fileName()));
        QCOMPARE(tablefiles::check(dir(), shopSchema(), &why), tablefiles::Condition::Damaged);
        QCOMPARE(why, QStringLiteral("contiene la tabella misure"));
    }

    // A table copied onto a disk that fills up at several points: the copy fails saying the disk is
    // full, the older copy there and the source stay as they were, and no half file is left.
    void aFullDiskFailsACopyAndSaysSo_data()
    {
        QTest::addColumn<int>("share"); // of the table's size, in hundredths, that fits
        for (const int share : {0, 1, 10, 50, 90, 99})
            QTest::addRow("%d%%", share) << share;
    }
    void aFullDiskFailsACopyAndSaysSo()
    {
        // A share of 0 leaves no room at all; 99 lets almost the whole copy through.
        QFETCH(int, share);
        TableSchema wide;
        wide.name = QStringLiteral("note");
        wide.fields = {{QStringLiteral("Id"), FieldType::Integer, 0, true}, {QStringLiteral("Testo"), FieldType::Text, 4000, false}};
        wide.primaryKey = QStringLiteral("Id");
        tablefiles::create(dir(), wide);
        {
            auto t = openTable(dir(), wide.name);
            for (int id = 1; id <= 50; ++id)
                insertRows(*t, {{id, QString(4000, QLatin1Char('x'))}});
        }
        const QString target = dir() + QStringLiteral("/anno");
        // An older copy is made in anno, and then its last row is removed, so it differs from the
        // source and any overwrite would change its digest.
        tablefiles::copy(dir(), wide.name, target);
        {
            auto older = openTable(target, wide.name);
            older->last();
            older->remove();
        }
        // SHA-256 of the whole file, or an empty array if it cannot be opened.
        const auto digest = [](const QString &path) {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256) : QByteArray();
        };
        const QString source = tablefiles::filePath(dir(), wide.name);
        const QByteArray sourceBefore = digest(source), olderBefore = digest(tablefiles::filePath(target, wide.name));
        // The limit is size × share / 100, computed in qint64; for example, 50% of 210,000 bytes
        // gives 105,000.
        const int child = filesizelimit::run(rlim_t(QFileInfo(source).size() * share / 100), [&] {
            const QString failure = engineError([&] { tablefiles::copy(dir(), wide.name, target); });
            // Returns 1 for a disk-full message, 0 when the copy succeeded, and 2 for any other
            // error.
            return failure.endsWith(QStringLiteral(": il disco è pieno")) ? 1 : failure.isEmpty() ? 0 : 2;
        });
        QCOMPARE(child, 1);
        QCOMPARE(digest(source), sourceBefore);
        QCOMPARE(digest(tablefiles::filePath(target, wide.name)), olderBefore);
        // Hidden files are listed too, so no temporary or journal file may be left beside
        // note.sqlite.
        QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("note.sqlite")});
    }

    // A later version of a table widens a field, adds one and an index: the file follows it at the
    // opening, with every row.
    void anUpgradeKeepsEveryRow()
    {
        TableSchema next = registerSchema();
        next.version = 2;
        // Field 4 is r_ditta, as the later error message shows; its size is widened to 30.
        next.fields[4].size = 30;
        next.fields << FieldDef{QStringLiteral("note3"), FieldType::Text, 200, false};
        next.indexes << IndexDef{QStringLiteral("note3index"), QStringLiteral("note3"), true};
        tablefiles::upgrade(dir(), next);
        const TableSchema read = tablefiles::readSchema(dir(), QStringLiteral("misure"));
        QCOMPARE(read.version, 2);
        QCOMPARE(read.fields[4].size, 30);
        QCOMPARE(read.fields.size(), next.fields.size());
        // The two existing indexes plus note3index make 3.
        QCOMPARE(read.indexes.size(), 3);
        auto t = openTable(dir(), QStringLiteral("misure"), QStringLiteral("fineindex"));
        QCOMPARE(walk(*t), (QList<int>{3, 2, 5, 1, 4}));
        QVERIFY(t->locate(QStringLiteral("Id_misurazioni"), {3}));
        QCOMPARE(t->asString(QStringLiteral("r_ditta")), QStringLiteral("L'ARTE"));
        // Rows that existed before the upgrade get an empty note3.
        QCOMPARE(t->asString(QStringLiteral("note3")), QString());
        t->edit();
        // Exactly 30 characters, which only the widened field can take whole.
        t->setValue(QStringLiteral("r_ditta"), QStringLiteral("NOW THIRTY CHARACTERS LONG...."));
        t->post();
        t->close();

        TableSchema narrower = next;
        narrower.version = 3;
        narrower.fields[4].size = 5;
        // Shortening r_ditta and going back to registerSchema() are both refused, so the file
        // stays at version 2 with the 30-character value intact.
        QVERIFY(engineError([&] { tablefiles::upgrade(dir(), narrower); }).endsWith(QStringLiteral("il campo r_ditta si accorcia")));
        QVERIFY(engineError([&] { tablefiles::upgrade(dir(), registerSchema()); }).endsWith(QStringLiteral("versione più recente del programma")));
        QCOMPARE(tablefiles::readSchema(dir(), QStringLiteral("misure")).version, 2);
        QCOMPARE(companyOf(dir(), 3), QStringLiteral("NOW THIRTY CHARACTERS LONG...."));
    }
};

// This creates a QCoreApplication and runs every private slot. The moc include is needed because
// Q_OBJECT sits in a .cpp file.
QTEST_GUILESS_MAIN(TestEngineFaults)
#include "tst_enginefaults.moc"
