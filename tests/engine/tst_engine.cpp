// Table engine tests. Each case builds its tables in a fresh temporary directory through the engine
// itself (enginefixture.h).

#include "data/engine/bulkscope.h"
#include "data/engine/engineerror.h"
#include "data/engine/filtertext.h"
#include "data/engine/query.h"
#include "data/engine/table.h"
#include "data/engine/tablefiles.h"
#include "enginefixture.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestEngine : public QObject {
    Q_OBJECT

private:
    QTemporaryDir *m_dir = nullptr;
    // Valid only between init() and cleanup(), since it dereferences m_dir, which is null outside
    // a test case.
    QString dir() const { return m_dir->path(); }

    // Each call returns a separate cursor on the misure table, owned by the caller. An empty index
    // name gives primary-key order, as the first row of orders_data shows. Several such cursors
    // can be open on the same file at once, as secondCursorSeesWrites relies on.
    std::unique_ptr<Table> openRegister(const QString &index = QString())
    {
        auto t = std::make_unique<Table>();
        t->setDirectory(dir());
        t->setTableName(QStringLiteral("misure"));
        t->setIndexName(index);
        t->open();
        return t;
    }

private Q_SLOTS:
    // Runs before every test case, so each case starts from the five rows of registerRows in a
    // directory of its own. tablefiles::create throws for a table that already exists
    // (openFailures), so a fresh directory per case is needed.
    void init()
    {
        m_dir = new QTemporaryDir;
        QVERIFY(m_dir->isValid());
        tablefiles::create(dir(), registerSchema());
        // This cursor goes out of scope when init() returns, and the inserted rows stay in the
        // file for the test's own cursors to read.
        auto t = openRegister();
        insertRows(*t, registerRows);
    }
    // Deleting the QTemporaryDir removes the folder with every table file the case created, so no
    // case sees another's rows.
    void cleanup()
    {
        delete m_dir;
        m_dir = nullptr;
    }

    // Each row pairs an index name with the Id_misurazioni sequence that a full walk in that order
    // must produce.
    void orders_data()
    {
        QTest::addColumn<QString>("index");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("primary key") << QString() << QList<int>{1, 2, 3, 4, 5};
        // Null date first, equal dates by insertion.
        QTest::newRow("date index") << QStringLiteral("fineindex") << QList<int>{3, 2, 5, 1, 4};
        // The same index as the row above, given in capitals: index names are matched without
        // regard to case.
        QTest::newRow("index name ignores case") << QStringLiteral("FINEINDEX") << QList<int>{3, 2, 5, 1, 4};
        // Case-insensitive: rossi and ROSSI tie and keep insertion order; the apostrophe sorts as ASCII.
        QTest::newRow("nocase text index") << QStringLiteral("r_dittaindex") << QList<int>{2, 3, 1, 4, 5};
    }
    // Opening with the index already set must load the rows in that order from the start, without
    // a later reorder.
    void orders()
    {
        QFETCH(QString, index);
        QFETCH(QList<int>, ids);
        auto t = openRegister(index);
        QCOMPARE(walk(*t), ids);
    }

    // Switching the order by field name must keep the current row and only change its position. Id
    // 4 is fourth by primary key but last in date order (3, 2, 5, 1, 4), so recNo goes from 4 to
    // 5. DATA_FINE also shows that field names ignore case.
    void indexFieldNamesAndReorderKeepCurrent()
    {
        auto t = openRegister();
        QVERIFY(t->locate(QStringLiteral("Id_misurazioni"), {4}));
        t->setIndexFieldNames(QStringLiteral("DATA_FINE"));
        QCOMPARE(t->asInteger(QStringLiteral("id_misurazioni")), 4);
        QCOMPARE(t->recNo(), 5);
        QCOMPARE(walk(*t), (QList<int>{3, 2, 5, 1, 4}));
    }

    // Pins the cursor's edge rules: after open, bof is already true on the first row, and eof is
    // true on the last row rather than past it. prior() at the top and next() at the end leave
    // recNo unchanged. moveBy(-3) from 5 lands on 2.
    void navigation()
    {
        auto t = openRegister();
        QVERIFY(t->bof());
        QVERIFY(!t->eof());
        QCOMPARE(t->recordCount(), 5);
        QCOMPARE(t->recNo(), 1);
        t->prior();
        QVERIFY(t->bof());
        QCOMPARE(t->recNo(), 1);
        t->next();
        QVERIFY(!t->bof());
        QCOMPARE(t->recNo(), 2);
        t->last();
        QVERIFY(t->eof());
        t->next();
        QVERIFY(t->eof());
        QCOMPARE(t->recNo(), 5);
        t->moveBy(-3);
        QCOMPARE(t->recNo(), 2);
        QVERIFY(!t->eof() && !t->bof());
        t->setRecNo(4);
        QCOMPARE(t->asInteger(QStringLiteral("Id_misurazioni")), 4);

        // On an emptied table, recNo reports 0 and bof and eof both hold, so a walk ends before it
        // starts.
        t->emptyTable();
        QVERIFY(t->isEmpty());
        QVERIFY(t->bof() && t->eof());
        QCOMPARE(t->recNo(), 0);
        QCOMPARE(walk(*t), QList<int>());
    }

    // Every row is edited and posted during the walk, and a second table gets a post between
    // steps. The walk must still see each row exactly once in date order, and the second table
    // must end with exactly five rows.
    void walkAndPostVisitsEachRowOnce()
    {
        // Posting a field of the active order: the cursor follows the row, here to the end.
        auto t = openRegister(QStringLiteral("fineindex"));
        Table other;
        other.setDirectory(dir());
        // Only misure exists after init(), so the esercizio table is created here in the same
        // folder.
        tablefiles::create(dir(), shopSchema());
        other.setTableName(QStringLiteral("esercizio"));
        other.open();
        QList<int> seen;
        t->first();
        while (!t->eof()) {
            seen << t->asInteger(QStringLiteral("Id_misurazioni"));
            t->edit();
            t->setValue(QStringLiteral("importo"), 1);
            t->post();
            other.append();
            other.setValue(QStringLiteral("Id_esercizio"), seen.last());
            other.post();
            t->next();
        }
        QCOMPARE(seen, (QList<int>{3, 2, 5, 1, 4}));
        QCOMPARE(other.recordCount(), 5);
    }

    // Each post makes the current row fail the filter, so it drops out of the filtered set under
    // the cursor. next() must still land on the following match, giving 1, 3, 5 and no repeat or
    // skip.
    void walkWherePostLeavesFilterVisitsEachRowOnce()
    {
        auto t = openRegister();
        t->setFilterText(QStringLiteral("[Tipo_intervento]='3'"));
        t->setFiltered(true);
        QList<int> seen;
        t->first();
        while (!t->eof()) {
            seen << t->asInteger(QStringLiteral("Id_misurazioni"));
            t->edit();
            t->setValue(QStringLiteral("Tipo_intervento"), "9");
            t->post();
            t->next();
        }
        QCOMPARE(seen, (QList<int>{1, 3, 5}));
        // isEmpty() reflects the filtered set: once all three matching rows have been changed to
        // '9', none is left.
        QVERIFY(t->isEmpty());
    }

    // Random names and dates, posted, edited and deleted through the cursor: in either index the
    // cursor's order is the one SQLite itself gives.
    void ordersAreSQLitesOwn_data()
    {
        // Without the fields column, index names the stored index to use; an empty name falls back
        // to the primary key.
        QTest::addColumn<QString>("index");
        QTest::addColumn<QString>("fields"); // chosen by their fields instead, ascending or descending
        QTest::addColumn<bool>("descending");
        // The SQL ORDER BY that the engine's order must equal. The test appends rowid as the last
        // key, so ties must come out in rowid order.
        QTest::addColumn<QByteArray>("orderBy");
        QTest::newRow("nocase text") << QStringLiteral("r_dittaindex") << QString() << false << QByteArray("r_ditta COLLATE NOCASE");
        QTest::newRow("date") << QStringLiteral("fineindex") << QString() << false << QByteArray("Data_fine COLLATE NOCASE");
        QTest::newRow("primary key") << QString() << QString() << false << QByteArray("Id_misurazioni");
        QTest::newRow("nocase text, descending") << QString() << QStringLiteral("r_ditta") << true
                                                 << QByteArray("r_ditta COLLATE NOCASE DESC");
        QTest::newRow("date, descending") << QString() << QStringLiteral("Data_fine") << true << QByteArray("Data_fine DESC");
        QTest::newRow("date by its field") << QString() << QStringLiteral("Data_fine") << false << QByteArray("Data_fine");
    }
    // Compares the engine's walk with SQLite's own ORDER BY on the same file, after a mix of
    // inserts, edits and removals, so that any divergence in collation or tie handling shows up.
    void ordersAreSQLitesOwn()
    {
        QFETCH(QString, index);
        QFETCH(QString, fields);
        QFETCH(bool, descending);
        QFETCH(QByteArray, orderBy);
        auto t = openRegister(index);
        // A field list, when given, replaces the index chosen above.
        if (!fields.isEmpty())
            t->setIndexFieldNames(fields, descending);
        // The five rows from init() are removed, so only the random rows take part.
        t->emptyTable();
        // A fixed seed makes the random names, dates and positions repeat on every run, so a
        // failing order can be reproduced.
        QRandomGenerator random(20261210);
        // The pieces mix case, accents, an apostrophe, empty and blank strings, an underscore and
        // a digit. Each name joins two of them, so ties and shared prefixes are frequent.
        const QStringList pieces{"rossi", "ROSSI", "Rossi", "àbc", "Àbc", "zeta", "L'ARTE", "l'arte", "", " ", "_x", "9", "bar", "Bar"};
        const auto name = [&] { return pieces[random.bounded(int(pieces.size()))] + pieces[random.bounded(int(pieces.size()))]; };
        // bounded(5) == 0 makes about one date in five null; the others fall within 40 days of the
        // base date.
        const auto date = [&] { return random.bounded(5) == 0 ? QVariant() : QVariant(QDate(2010, 1, 1).addDays(random.bounded(40))); };
        {
            // One transaction, so that the test does not wait for the disk; the last rows are posted
            // one by one after it, as a window posts them.
            BulkScope scope;
            // Inserts ids 1 to 290 while the scope is open.
            for (int id = 1; id <= 290; ++id)
                insertRows(*t, {{id, 1, "1", date(), name(), 1, true}});
            // The 30 passes with i divisible by 5 (0, 5, …, 145) remove a row. The other 120 edit
            // one: odd i changes r_ditta, even i changes Data_fine, and either can move the row
            // within the active order.
            for (int i = 0; i < 150; ++i) {
                // recordCount() shrinks as rows are removed, so the random position always stays
                // within 1..count.
                t->setRecNo(1 + random.bounded(t->recordCount()));
                if (i % 5 == 0) {
                    t->remove();
                    continue;
                }
                t->edit();
                t->setValue(i % 2 ? QStringLiteral("r_ditta") : QStringLiteral("Data_fine"), i % 2 ? QVariant(name()) : date());
                t->post();
            }
        }
        // These ten rows are posted after the scope has ended, so the order must also hold for
        // rows added outside the bulk transaction.
        for (int id = 291; id <= 300; ++id)
            insertRows(*t, {{id, 1, "1", date(), name(), 1, true}});
        const QList<int> engineOrder = walk(*t);
        QList<int> sqliteOrder;
        // rawIds runs the SQL on the table file directly, so this list does not come through the
        // engine at all.
        for (qint64 id : rawIds(t->filePath(), "SELECT rowid FROM misure ORDER BY " + orderBy + ", rowid"))
            sqliteOrder << int(id);
        // 290 inserted, minus 30 removed, plus 10 appended, gives 270.
        QCOMPARE(engineOrder.size(), 270);
        QCOMPARE(engineOrder, sqliteOrder);
        // Opened in that order, the rows load into it.
        Table reopened;
        reopened.setDirectory(dir());
        reopened.setTableName(QStringLiteral("misure"));
        // The reopened cursor uses the same choice of order as the first, either the named index
        // or the field list with its direction.
        if (fields.isEmpty())
            reopened.setIndexName(index);
        else
            reopened.setIndexFieldNames(fields, descending);
        reopened.open();
        // Checks that the order is right when rows are loaded fresh, not only after in-session
        // updates.
        QCOMPARE(walk(reopened), sqliteOrder);
    }

    // After a remove, the cursor moves to the following row. When the removed row was the last
    // one, it falls back to the new last row and eof holds: removing id 5 leaves id 4 current with
    // 3 rows.
    void removeGoesToFollowingRow()
    {
        auto t = openRegister();
        t->setRecNo(2);
        t->remove();
        QCOMPARE(t->asInteger(QStringLiteral("Id_misurazioni")), 3);
        t->last();
        t->remove();
        QCOMPARE(t->asInteger(QStringLiteral("Id_misurazioni")), 4);
        QVERIFY(t->eof());
        QCOMPARE(t->recordCount(), 3);
    }

    // Each filter text pairs with the ids that pass it, in primary-key order.
    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("empty") << QString() << QList<int>{1, 2, 3, 4, 5};
        // Only row 1 matches, although other rows hold the same name in other cases; the nocase
        // index row of orders_data ties rows 1 and 4.
        QTest::newRow("text exact and case-sensitive") << QStringLiteral("[r_ditta]='rossi'") << QList<int>{1};
        // Field names may be qualified with the table name and written in any case. An unquoted
        // number is accepted against an integer field.
        QTest::newRow("bare and qualified names")
            << QStringLiteral("misure.tipo_intervento='3' and Id_esercizio=20") << QList<int>{5};
        // The tokenizer must split operators, parentheses and keywords with no spaces between
        // them.
        QTest::newRow("tokens touching")
            << QStringLiteral("(misure.tipo_intervento='3')and(misure.id_esercizio='10')and((misure.r_ditta='rossi')or(misure.r_ditta='x'))")
            << QList<int>{1};
        QTest::newRow("or, not, parentheses")
            << QStringLiteral("not ([Tipo_intervento]='3' OR [tipo_intervento] = '1')") << QList<int>{4};
        QTest::newRow("apostrophe") << QStringLiteral("[r_ditta]=") + quoted(QStringLiteral("L'ARTE")) << QList<int>{3};
        // The quoted '20' is compared as a number because the field is an integer.
        QTest::newRow("integer field against quoted number") << QStringLiteral("[id_esercizio]>='20'") << QList<int>{2, 4, 5};
        // Row 3 has a null importo (see values()) and does not pass < 9, so a null does not
        // compare as zero here.
        QTest::newRow("number is numeric, not text") << QStringLiteral("[importo] < 9") << QList<int>{2, 4};
        // Dates are read as dd/MM/yyyy, and a one-digit day or month is accepted. Row 3's null
        // date passes neither bound.
        QTest::newRow("date field against dd/MM/yyyy")
            << QStringLiteral("[data_fine]>='02/03/2010' and [data_fine]<'9/3/2010'") << QList<int>{1, 2, 5};
        // With <>, row 3's null date counts as different, unlike the range comparisons above.
        QTest::newRow("null date only differs") << QStringLiteral("[data_fine]<>'05/03/2010'") << QList<int>{2, 3, 4, 5};
        // An empty literal against a date field matches the null date.
        QTest::newRow("blank literal finds null date") << QStringLiteral("[data_fine]=''") << QList<int>{3};
        QTest::newRow("boolean") << QStringLiteral("[pagato]='true'") << QList<int>{1, 4};
        // An unquoted number against a text field is compared as text, not the other way round.
        QTest::newRow("text field against number compares text") << QStringLiteral("[Tipo_intervento]=2") << QList<int>{4};
    }
    // recordCount() follows the filter while filtering is on and returns to 5 once it is turned
    // off.
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QList<int>, ids);
        auto t = openRegister();
        t->setFilterText(filter);
        t->setFiltered(true);
        QCOMPARE(walk(*t), ids);
        QCOMPARE(t->recordCount(), ids.size());
        t->setFiltered(false);
        QCOMPARE(t->recordCount(), 5);
    }

    void badFilters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::newRow("unknown field") << QStringLiteral("[nessuno]='1'");
        QTest::newRow("unclosed text") << QStringLiteral("[r_ditta]='abc");
        QTest::newRow("missing operator") << QStringLiteral("[r_ditta] 'abc'");
        QTest::newRow("dangling and") << QStringLiteral("[r_ditta]='a' and");
        QTest::newRow("unbalanced parenthesis") << QStringLiteral("([r_ditta]='a'");
        // 31/02 is a date that does not exist, so the literal is rejected rather than rolled over
        // into March.
        QTest::newRow("bad date") << QStringLiteral("[data_fine]='31/02/2010'");
        QTest::newRow("text for a number") << QStringLiteral("[importo]='molto'");
    }
    // The bad filter may be rejected by either setFilterText or setFiltered; the test only needs
    // one of them to throw. Afterwards all five rows still count, so a rejected filter leaves no
    // filtering in effect.
    void badFilters()
    {
        QFETCH(QString, filter);
        auto t = openRegister();
        try {
            t->setFilterText(filter);
            t->setFiltered(true);
            QFAIL("a bad filter was accepted");
        } catch (const EngineError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Filtro non valido")));
        }
        QCOMPARE(t->recordCount(), 5);
    }

    // Both the filter text and the callback must pass. Of the type-3 rows 1, 3 and 5, row 3 holds
    // L'ARTE, which has no lowercase r, so only 1 and 5 remain.
    void recordFilterTogetherWithText()
    {
        auto t = openRegister();
        t->setFilterText(QStringLiteral("[Tipo_intervento]='3'"));
        // The callback reads the candidate row through the same Table interface that callers use.
        t->setRecordFilter([](const Table &row) { return row.asString(QStringLiteral("r_ditta")).contains(QLatin1Char('r')); });
        QCOMPARE(t->recordCount(), 5); // filtering is off
        t->setFiltered(true);
        QCOMPARE(walk(*t), (QList<int>{1, 5}));
        // The current record is untouched by the callback's reads.
        QCOMPARE(t->asInteger(QStringLiteral("Id_misurazioni")), 5);
    }

    // Only detail rows whose Id_esercizio equals the master's current key are visible: shop 10
    // gives 1 and 3, shop 20 gives 2 and 5, and shop 40 has none. Each master move puts the detail
    // cursor back on its first row.
    void masterDetailFollowsMaster()
    {
        tablefiles::create(dir(), shopSchema());
        Table shops;
        shops.setDirectory(dir());
        shops.setTableName(QStringLiteral("esercizio"));
        shops.open();
        // Shop 40 has no measurements, so it exercises an empty detail set and an append into one.
        insertRows(shops, {{10, "Rossi srl"}, {20, "Bianchi"}, {40, "Vuoto"}});
        auto detail = std::make_unique<Table>();
        detail->setDirectory(dir());
        detail->setTableName(QStringLiteral("misure"));
        // The field names are given in different cases, and the link still matches.
        detail->setMasterLink(&shops, QStringLiteral("id_esercizio"), QStringLiteral("ID_ESERCIZIO"));
        detail->open();
        shops.first();
        QCOMPARE(walk(*detail), (QList<int>{1, 3}));
        shops.next();
        QCOMPARE(detail->recNo(), 1);
        QCOMPARE(walk(*detail), (QList<int>{2, 5}));
        shops.next();
        QVERIFY(detail->isEmpty());
        detail->append(); // a new detail row belongs to the master's row
        QCOMPARE(detail->asInteger(QStringLiteral("Id_esercizio")), 40);
        detail->setValue(QStringLiteral("Id_misurazioni"), 6);
        detail->post();
        QCOMPARE(walk(*detail), (QList<int>{6}));
        // With the master closed there is no key to match, so the detail shows no rows.
        shops.close();
        QVERIFY(detail->isEmpty());
    }

    void lookupAndCalculatedFields()
    {
        tablefiles::create(dir(), shopSchema());
        Table shops;
        shops.setDirectory(dir());
        shops.setTableName(QStringLiteral("esercizio"));
        shops.open();
        insertRows(shops, {{10, "Rossi srl"}, {20, "Bianchi"}});
        auto t = std::make_unique<Table>();
        t->setDirectory(dir());
        t->setTableName(QStringLiteral("misure"));
        // The lookup takes this row's Id_esercizio, finds the shops row with that id_esercizio,
        // and shows its Ragione_sociale.
        t->addLookupField({QStringLiteral("ragione_sociale"), FieldType::Text, 60, QStringLiteral("Id_esercizio"), &shops,
                           QStringLiteral("id_esercizio"), QStringLiteral("Ragione_sociale")});
        t->addCalculatedField({QStringLiteral("tipo_int_str"), FieldType::Text, 50, false});
        int calls = 0;
        // The callback runs again for each row whose calculated value is read, including rows
        // reached through valueAt. That is why it must have run at least twice by the checks
        // below.
        t->setOnCalcFields([&calls](Table &row) {
            ++calls;
            row.setValue(QStringLiteral("tipo_int_str"),
                         row.asString(QStringLiteral("Tipo_intervento")) == QLatin1String("3") ? "Verificazione periodica" : "Altro");
        });
        t->open();
        // The count includes the lookup field and the calculated field along with the stored ones.
        QCOMPARE(t->fields().size(), 9);
        QCOMPARE(t->value(QStringLiteral("RAGIONE_SOCIALE")).toString(), QStringLiteral("Rossi srl"));
        QCOMPARE(t->valueAt(1, QStringLiteral("ragione_sociale")).toString(), QStringLiteral("Bianchi"));
        // A key with no matching lookup row gives an empty value rather than an error.
        QCOMPARE(t->valueAt(3, QStringLiteral("ragione_sociale")).toString(), QString()); // shop 30 missing
        QCOMPARE(t->asString(QStringLiteral("tipo_int_str")), QStringLiteral("Verificazione periodica"));
        QCOMPARE(t->valueAt(1, QStringLiteral("tipo_int_str")).toString(), QStringLiteral("Altro"));
        QVERIFY(calls >= 2);
        QVERIFY_THROWS_EXCEPTION(EngineError, t->setValue(QStringLiteral("tipo_int_str"), "x"));

        // The lookup follows changes of the lookup table, also made through another cursor.
        Table shops2;
        // A second cursor on esercizio opens on its first row, shop 10, which is the row edited
        // here.
        shops2.setDirectory(dir());
        shops2.setTableName(QStringLiteral("esercizio"));
        shops2.open();
        shops2.edit();
        shops2.setValue(QStringLiteral("Ragione_sociale"), "Rossi spa");
        shops2.post();
        // t is not reopened: the lookup value is read again from the shops table as it is now.
        QCOMPARE(t->value(QStringLiteral("ragione_sociale")).toString(), QStringLiteral("Rossi spa"));
        // In the edit buffer the key decides.
        t->edit();
        t->setValue(QStringLiteral("Id_esercizio"), 20);
        QCOMPARE(t->value(QStringLiteral("ragione_sociale")).toString(), QStringLiteral("Bianchi"));
        // lookup searches the first field for the given values and returns the third field of the
        // matching row. The match is case-sensitive, so the lowercase name finds nothing and
        // returns null.
        QCOMPARE(shops.lookup(QStringLiteral("Ragione_sociale"), {"Bianchi"}, QStringLiteral("Id_esercizio")).toInt(), 20);
        QVERIFY(shops.lookup(QStringLiteral("Ragione_sociale"), {"bianchi"}, QStringLiteral("Id_esercizio")).isNull());
    }

    // found is the Id_misurazioni the cursor must end on. The cursor starts on row 3, and a failed
    // locate must leave it there.
    void locate_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("options");
        QTest::addColumn<int>("found"); // 0: not found
        const int ci = int(LocateOption::CaseInsensitive), partial = int(LocateOption::PartialKey);
        QTest::newRow("exact") << "r_ditta" << QVariantList{"ROSSI"} << 0 << 4;
        QTest::newRow("exact is case-sensitive") << "r_ditta" << QVariantList{"Rossi"} << 0 << 0;
        QTest::newRow("case-insensitive") << "R_DITTA" << QVariantList{"Rossi"} << ci << 1;
        QTest::newRow("partial") << "r_ditta" << QVariantList{"Bia"} << partial << 2;
        QTest::newRow("partial is not exact") << "r_ditta" << QVariantList{"Bia"} << 0 << 0;
        QTest::newRow("partial case-insensitive") << "r_ditta" << QVariantList{"VER"} << (ci | partial) << 5;
        // Several fields are separated by semicolons, and the values are matched to them in the
        // same order.
        QTest::newRow("several fields") << "id_esercizio;Tipo_intervento" << QVariantList{20, "3"} << 0 << 5;
        // A space after the semicolon is allowed. An integer field matches the text "20", and a
        // date field matches a QDate.
        QTest::newRow("number as text, date") << "id_esercizio; data_fine" << QVariantList{"20", day(2)} << 0 << 2;
        QTest::newRow("not found") << "id_esercizio;Tipo_intervento" << QVariantList{30, "3"} << 0 << 0;
    }
    // The option flags travel through the data table as an int and are cast back to LocateOptions.
    void locate()
    {
        QFETCH(QString, fields);
        QFETCH(QVariantList, values);
        QFETCH(int, options);
        QFETCH(int, found);
        auto t = openRegister();
        t->setRecNo(3);
        const bool ok = t->locate(fields, values, LocateOptions(options));
        QCOMPARE(ok, found != 0);
        QCOMPARE(t->asInteger(QStringLiteral("Id_misurazioni")), found ? found : 3);
    }

    // A change handler runs inside setValue, and a setValue inside a handler runs the other
    // field's handler at once, before the first one continues. Handlers receive the field name as
    // spelled in the schema, not as it was passed in.
    void eventOrder()
    {
        QStringList log;
        auto t = std::make_unique<Table>();
        t->setDirectory(dir());
        t->setTableName(QStringLiteral("misure"));
        t->setAfterOpen([&](Table &) { log << "afterOpen"; });
        t->setAfterInsert([&](Table &tb) {
            // afterInsert sees the new row in Insert state with its fields still null; the bool
            // formats as 1.
            log << QStringLiteral("afterInsert:%1").arg(tb.state() == TableState::Insert && tb.isNull(QStringLiteral("r_ditta")));
        });
        t->setBeforePost([&](Table &tb) { log << QStringLiteral("beforePost:%1").arg(tb.asInteger(QStringLiteral("id_esercizio"))); });
        t->setAfterPost([&](Table &tb) { log << QStringLiteral("afterPost:%1").arg(tb.state() == TableState::Browse); });
        // A rule that fills another field, whose own rule then runs at once.
        t->setFieldChangeHandler(QStringLiteral("Data_fine"), [&](Table &tb, const QString &field) {
            log << "change:" + field;
            tb.setValue(QStringLiteral("Tipo_intervento"), "1");
            log << "change:Data_fine done";
        });
        // This handler's write to id_esercizio is why beforePost logs 99 both times; id_esercizio
        // has no handler of its own, so it adds no log line.
        t->setFieldChangeHandler(QStringLiteral("TIPO_INTERVENTO"), [&](Table &tb, const QString &field) {
            log << "change:" + field;
            tb.setValue(QStringLiteral("id_esercizio"), 99);
        });
        t->open();
        t->append();
        t->setValue(QStringLiteral("Id_misurazioni"), 6);
        t->setValue(QStringLiteral("data_fine"), day(1));
        t->setValue(QStringLiteral("data_fine"), day(1)); // same value: the rule runs again
        t->post();
        t->edit();
        t->setValue(QStringLiteral("tipo_intervento"), "2");
        t->post();
        // Two rounds of the nested Data_fine/Tipo_intervento pair, then the post. The edit's own
        // setValue on Tipo_intervento triggers one handler run before its post.
        const QStringList expected = {"afterOpen", "afterInsert:1",
                                      "change:Data_fine", "change:Tipo_intervento", "change:Data_fine done",
                                      "change:Data_fine", "change:Tipo_intervento", "change:Data_fine done",
                                      "beforePost:99", "afterPost:1",
                                      "change:Tipo_intervento", "beforePost:99", "afterPost:1"};
        QCOMPARE(log, expected);
        // The handler's write to another field does not undo the value set by the caller.
        QCOMPARE(t->asString(QStringLiteral("Tipo_intervento")), QStringLiteral("2"));
    }

    // Pins which signals views can rely on: one currentChanged per move, one fieldChanged per
    // assignment carrying the field name as passed, and a stateChanged for edit() and another for
    // post().
    void signalsForViews()
    {
        auto t = openRegister();
        QSignalSpy current(t.get(), &Table::currentChanged);
        QSignalSpy state(t.get(), &Table::stateChanged);
        QSignalSpy field(t.get(), &Table::fieldChanged);
        t->next();
        QCOMPARE(current.count(), 1);
        t->edit();
        t->setValue(QStringLiteral("r_ditta"), "x");
        QCOMPARE(field.count(), 1);
        QCOMPARE(field.at(0).at(0).toString(), QStringLiteral("r_ditta"));
        t->post();
        QCOMPARE(state.count(), 2);
    }

    // Writes, inserts and removals made through one cursor are seen by another cursor on the same
    // table without reopening. The other cursor keeps its current row by record, not by position.
    void secondCursorSeesWrites()
    {
        auto a = openRegister();
        auto b = openRegister();
        b->setRecNo(4);
        a->edit();
        a->setValue(QStringLiteral("r_ditta"), "nuova");
        a->post();
        insertRows(*a, {{6, 1, "1", day(1), "sesta", 1, true}});
        QCOMPARE(b->recordCount(), 6);
        QCOMPARE(b->asInteger(QStringLiteral("Id_misurazioni")), 4); // current record kept
        QVERIFY(b->locate(QStringLiteral("Id_misurazioni"), {1}));
        QCOMPARE(b->asString(QStringLiteral("r_ditta")), QStringLiteral("nuova"));
        a->setRecNo(2);
        a->remove();
        // Row 2, removed through a, is gone from b's walk without b being reopened.
        QCOMPARE(walk(*b), (QList<int>{1, 3, 4, 5, 6}));
        a->close();
        Table closedEmptier;
        closedEmptier.setDirectory(dir());
        closedEmptier.setTableName(QStringLiteral("misure"));
        b->close();
        // emptyTable works on a Table that was never opened; b was closed first and only reopened
        // afterwards to check the result.
        closedEmptier.emptyTable();
        b->open();
        QVERIFY(b->isEmpty());
    }

    // Inside the scope another program sees none of its posts: they are one transaction, which the
    // scope's end commits, also when an exception ends it.
    void bulkScopeIsOneTransaction()
    {
        // active() is a static check, false here because no scope exists yet.
        QCOMPARE(BulkScope::active(), false);
        auto t = openRegister();
        const QString path = t->filePath();
        const char *count = "SELECT count(*) FROM misure";
        try {
            BulkScope scope;
            QVERIFY(BulkScope::active());
            {
                // Nested scopes join the outer transaction: after the inner scope ends, and even
                // after flush(), a raw read still counts 5 rows.
                BulkScope inner;
                insertRows(*t, {{6, 1, "1", day(1), "a", 1, true}, {7, 1, "1", day(1), "b", 1, true}});
                t->flush();
            }
            QCOMPARE(rawIds(path, count), QList<qint64>{5});
            t->append();
            t->setValue(QStringLiteral("Id_misurazioni"), 8);
            t->setValue(QStringLiteral("r_ditta"), "half");
            try {
                // A missing required field makes post throw and keeps the row in Insert state, so
                // it can be completed or cancelled.
                t->post(); // Id_esercizio is required
                QFAIL("a required null field was posted");
            } catch (const EngineError &e) {
                QCOMPARE(e.message(), QStringLiteral("Il campo Id_esercizio deve avere un valore"));
            }
            QCOMPARE(t->state(), TableState::Insert);
            // cancel() drops the unposted row 8, leaving 5 rows plus 6 and 7.
            t->cancel();
            QCOMPARE(t->recordCount(), 7);
            // Leaving the scope by an exception still commits it when BulkScope is destroyed
            // during unwinding.
            throw std::runtime_error("walk interrupted");
        } catch (const std::runtime_error &) {
        }
        QVERIFY(!BulkScope::active());
        // After unwinding, the two posted rows are in the file and the cancelled row 8 is not.
        QCOMPARE(rawIds(path, count), QList<qint64>{7});
        QCOMPARE(rawIds(path, "SELECT rowid FROM misure WHERE rowid > 5"), (QList<qint64>{6, 7}));
    }

    // Null fields read through the typed getters give 0, false, an empty string, or a fixed
    // non-null date from asDate, rather than an error; isNull still reports the null.
    void values()
    {
        auto t = openRegister();
        QVERIFY(t->locate(QStringLiteral("Id_misurazioni"), {3}));
        QCOMPARE(t->value(QStringLiteral("importo")), QVariant());
        QCOMPARE(t->asNumber(QStringLiteral("importo")), 0.0);
        QCOMPARE(t->asInteger(QStringLiteral("importo")), 0);
        QCOMPARE(t->asDate(QStringLiteral("data_fine")), QDate(1899, 12, 30));
        QCOMPARE(t->asString(QStringLiteral("data_fine")), QString());
        QCOMPARE(t->asBoolean(QStringLiteral("pagato")), false);
        QVERIFY(t->isNull(QStringLiteral("pagato")));
        try {
            // Any assignment outside edit or insert throws with the table's name in the message.
            t->setValue(QStringLiteral("r_ditta"), "x");
            QFAIL("assignment outside editing was accepted");
        } catch (const EngineError &e) {
            QCOMPARE(e.message(), QStringLiteral("La tabella misure non è in modifica"));
        }
        QVERIFY_THROWS_EXCEPTION(EngineError, t->value(QStringLiteral("nessuno")));

        t->edit();
        // Text longer than the field's size is cut: 16 characters become the first 10.
        t->setValue(QStringLiteral("r_ditta"), "abcdefghijKLMNOP");
        QCOMPARE(t->asString(QStringLiteral("r_ditta")), QStringLiteral("abcdefghij"));
        // Strings are converted to the field's type: dates as dd/MM/yyyy and numbers with a
        // decimal comma, so "12,5" is stored as 12.5.
        t->setValue(QStringLiteral("data_fine"), "07/04/2010");
        t->setValue(QStringLiteral("importo"), "12,5");
        t->setValue(QStringLiteral("pagato"), true);
        t->post();
        t->edit();
        // Assigning a null to this text field leaves non-null empty text, as the filter and isNull
        // checks at the end show.
        t->setValue(QStringLiteral("Tipo_intervento"), QVariant());
        t->post();
        // A new cursor reads the file again, so these checks prove the posts reached storage.
        auto fresh = openRegister();
        QVERIFY(fresh->locate(QStringLiteral("Id_misurazioni"), {3}));
        QCOMPARE(fresh->value(QStringLiteral("r_ditta")).toString(), QStringLiteral("abcdefghij"));
        QCOMPARE(fresh->asString(QStringLiteral("data_fine")), QStringLiteral("07/04/2010"));
        QCOMPARE(fresh->asNumber(QStringLiteral("importo")), 12.5);
        QVERIFY(fresh->asBoolean(QStringLiteral("pagato")));
        // Empty text is stored as text: a filter for the empty string finds it.
        fresh->setFilterText(QStringLiteral("[Tipo_intervento]=''"));
        fresh->setFiltered(true);
        QCOMPARE(walk(*fresh), QList<int>{3});
        QVERIFY(!fresh->value(QStringLiteral("Tipo_intervento")).isNull());
    }

    // AutoIncrement ids are assigned on post as 1, 2, 3. A null id passed to insertRows is also
    // filled in, with the next number (4) even after id 1 has been removed.
    void autoIncrement()
    {
        TableSchema s;
        s.name = QStringLiteral("zone");
        s.fields = {{QStringLiteral("Id"), FieldType::AutoIncrement, 0, false},
                    {QStringLiteral("Descrizione"), FieldType::Text, 10, true}};
        s.primaryKey = QStringLiteral("Id");
        tablefiles::create(dir(), s);
        Table t;
        t.setDirectory(dir());
        t.setTableName(QStringLiteral("zone"));
        t.open();
        for (const char *name : {"nord", "sud", "est"}) {
            t.append();
            t.setValue(QStringLiteral("descrizione"), name);
            t.post();
        }
        // After a post, the cursor stays on the posted row, here the third one.
        QCOMPARE(t.asInteger(QStringLiteral("id")), 3);
        t.first();
        t.remove();
        insertRows(t, {{QVariant(), "ovest"}});
        QCOMPARE(t.asInteger(QStringLiteral("id")), 4); // never reused
        // The AutoIncrement type survives being written to and read back from the table file.
        QCOMPARE(tablefiles::readSchema(dir(), QStringLiteral("zone")).fields[0].type, FieldType::AutoIncrement);
    }

    // An exclusive open fails while a shared cursor is open, and a shared open fails while an
    // exclusive one is open. Each succeeds once the other cursor is closed.
    void exclusiveOpen()
    {
        auto shared = openRegister();
        Table lone;
        lone.setDirectory(dir());
        lone.setTableName(QStringLiteral("misure"));
        lone.setExclusive(true);
        QVERIFY_THROWS_EXCEPTION(EngineError, lone.open());
        shared->close();
        lone.open();
        QCOMPARE(lone.recordCount(), 5);
        Table other;
        other.setDirectory(dir());
        other.setTableName(QStringLiteral("misure"));
        QVERIFY_THROWS_EXCEPTION(EngineError, other.open());
        lone.close();
        other.open();
        QVERIFY(other.isOpen());
    }

    // A missing table throws and leaves no file behind. create throws for an existing table and
    // for a missing folder. An unknown index name throws and keeps the index already set.
    void openFailures()
    {
        Table t;
        t.setDirectory(dir());
        t.setTableName(QStringLiteral("assente"));
        try {
            t.open();
            QFAIL("a missing table was opened");
        } catch (const EngineError &e) {
            QVERIFY(e.message().startsWith(QStringLiteral("Impossibile aprire la tabella assente")));
        }
        QVERIFY(!tablefiles::exists(dir(), QStringLiteral("assente"))); // opening never creates a file
        QVERIFY_THROWS_EXCEPTION(EngineError, tablefiles::create(dir(), registerSchema()));
        QVERIFY_THROWS_EXCEPTION(EngineError, tablefiles::create(dir() + QStringLiteral("/manca"), shopSchema()));
        auto r = openRegister();
        r->setIndexName(QStringLiteral("fineindex"));
        QVERIFY_THROWS_EXCEPTION(EngineError, r->setIndexName(QStringLiteral("nessuno")));
        QCOMPARE(r->indexName(), QStringLiteral("fineindex"));
    }

    // setSql accepts only SELECT * FROM one table with an optional WHERE. The table name is taken
    // from it and the WHERE part becomes the filter, which is already active before open(). Bad
    // statements throw at setSql, not at open.
    void quarterlyQuery()
    {
        Query q;
        q.setDirectory(dir());
        q.setSql(QStringLiteral("SELECT * from misure") +
                 QStringLiteral("\n where (misure.tipo_intervento='3')and((misure.id_esercizio='10')or(misure.id_esercizio='20'))"));
        QCOMPARE(q.tableName(), QStringLiteral("misure"));
        QVERIFY(q.isFiltered());
        q.open();
        QCOMPARE(walk(q), (QList<int>{1, 3, 5}));
        q.close();
        // Keywords may be in any case and separated by several spaces; without WHERE, all five
        // rows show.
        q.setSql(QStringLiteral("select *   FROM misure"));
        q.open();
        QCOMPARE(q.recordCount(), 5);
        q.close();
        for (const QString &bad : {QStringLiteral("SELECT Id from misure"), QStringLiteral("DELETE from misure"),
                                   QStringLiteral("SELECT * from misure where"), QStringLiteral("SELECT * from misure where ([x]='1'")})
            QVERIFY_THROWS_EXCEPTION(EngineError, q.setSql(bad));
    }

    // Re-adding an index that already exists with the same fields, under another spelling of its
    // name, is accepted and creates nothing new: the file still lists three indexes, with the
    // first named "fineindex". The same name on other fields throws.
    void indexesAndSchema()
    {
        tablefiles::addIndex(dir(), QStringLiteral("misure"), {QStringLiteral("FineIndex"), QStringLiteral("DATA_FINE"), true});
        QVERIFY_THROWS_EXCEPTION(EngineError,
                                 tablefiles::addIndex(dir(), QStringLiteral("misure"), {QStringLiteral("fineindex"), QStringLiteral("r_ditta"), true}));
        Table t;
        t.setDirectory(dir());
        t.setTableName(QStringLiteral("misure"));
        // Indexes can be added to a Table before open(); after open() addIndex throws.
        t.addIndex(QStringLiteral("multi"), QStringLiteral("id_esercizio;r_ditta"), false);
        t.open();
        QVERIFY_THROWS_EXCEPTION(EngineError, t.addIndex(QStringLiteral("altro"), QStringLiteral("r_ditta")));
        t.setIndexName(QStringLiteral("MULTI"));
        // Ordered by id_esercizio, then by r_ditta case-sensitively, since the last argument was
        // false.
        QCOMPARE(walk(t), (QList<int>{3, 1, 2, 5, 4}));

        const TableSchema expected = registerSchema();
        const TableSchema read = tablefiles::readSchema(dir(), QStringLiteral("misure"));
        QCOMPARE(read.name, expected.name);
        QCOMPARE(read.primaryKey, expected.primaryKey);
        QCOMPARE(read.fields.size(), expected.fields.size());
        for (qsizetype i = 0; i < read.fields.size(); ++i) {
            QCOMPARE(read.fields[i].name, expected.fields[i].name);
            QCOMPARE(read.fields[i].type, expected.fields[i].type);
            QCOMPARE(read.fields[i].size, expected.fields[i].size);
            QCOMPARE(read.fields[i].required, expected.fields[i].required);
        }
        QCOMPARE(read.indexes.size(), 3);
        QCOMPARE(read.indexes[0].name, QStringLiteral("fineindex"));
        // The stored field list uses the schema's spelling, Id_esercizio, not the spelling the
        // index was given.
        QCOMPARE(read.indexes[2].fields, QStringLiteral("Id_esercizio;r_ditta"));
        QVERIFY(read.indexes[1].caseInsensitive);
        QVERIFY(!read.indexes[2].caseInsensitive);
    }

    // quoted wraps the value in apostrophes and doubles each apostrophe inside it, so two
    // apostrophes become six characters.
    void quotedValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("apostrophe") << "L'ARTE" << "'L''ARTE'";
        QTest::newRow("plain") << "ROSSI" << "'ROSSI'";
        QTest::newRow("two") << "''" << "''''''";
    }
    void quotedValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(quoted(value), expected);
    }
};

// Builds a main with only a core application, so the tests run without a display.
QTEST_GUILESS_MAIN(TestEngine)
#include "tst_engine.moc"
