#pragma once
// A quarterly-format file read for the import: line by line with a bound, each line checked, the file
// as a whole checked before anything of it is staged.
//
// Invariants:
// - No line is read past a record's size and no file past the size or the lines of any quarter's
//   file, so neither a line without end nor an endless file (a device) fills the memory.
// - A line is a record of 1798 characters once its CR LF or LF is taken off; its first character is
//   its kind: "0" header, "1" technician, "2" intervention, "9" trailer. A header and a trailer start
//   with the layout's marker and carry a year and a quarter; every header of a file has the same year.
//   A technician or intervention record comes after a header. An intervention's end date is a date of
//   the file's year. A file has at least one header and one trailer.
// - Whatever breaks these rules stops the import before anything is staged. A start date that is not a
//   date does not: the program's own files may leave it blank, and the record is staged without it.
// - Empty lines at the end of the file (an editor's) are no records and no fault.
// - The first thousand problems are listed, one line each; the rest are counted in a last one.
// - Behind a UTF-8 byte-order mark the file is read as UTF-8, otherwise as Windows-1252.

#include <QList>
#include <QString>

#include <functional>

namespace importer {

enum class Layout {
    Initial, // "formato iniziale": headers marked "0MFISC26"
    Y2010,   // "formato del 2010", the layout the quarterly file is written in
};

constexpr int RecordLength = 1798;
// More lines than any laboratory's quarter holds; a larger file is not read.
constexpr qint64 MaximumLines = 200000;

// What is wrong with the file: its line (1-based; 0 for the file as a whole) and the reason. A
// problem that does not stop the import says what happens instead.
struct FileProblem {
    qint64 line = 0;
    QString problem;
    bool stops = true;
    QString text() const; // "riga 12: ..." or the reason alone
    bool operator==(const FileProblem &) const = default;
};

enum class RecordKind { Header, Technician, Intervention, Trailer };

struct FileCheck {
    bool readable = false;    // false: the file could not be opened or read
    qint64 records = 0;       // lines that are records
    QList<FileProblem> problems;
    bool stops() const;       // a problem stops the import
};

// A record of the file as it is to be staged: an intervention's start date that is not a date is
// blanked.
using RecordSink = std::function<void(RecordKind kind, const QString &text)>;

// Reads and checks the whole file in the layout; each record, in order, goes to `sink` when one is
// given. The sink gets the records of a file that stops the import too: a caller that must stage
// nothing of such a file checks it first without a sink.
FileCheck readQuarterlyFile(const QString &path, Layout layout, const RecordSink &sink = {});

} // namespace importer
