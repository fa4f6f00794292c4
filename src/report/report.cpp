/*
 * Turns a report's template and inputs into a PreparedReport: each box's text is first compiled
 * into bindings, then bands are laid out top to bottom onto pages. prepare resolves each bracketed
 * name once against the variables, the data sets given, the catalogue and the callback. It then
 * places the title, page headers and column headers at each page start, the master data rows with
 * page breaks, and the footers pinned above the bottom margin. Texts are stored only for boxes
 * that name something, indexed through a slot per element. unknownFields checks a text against a
 * catalogue without preparing anything.
 */
#include "report/report.h"

#include "report/dataset.h"
#include "report/expression.h"
#include "report/painting.h"

#include <algorithm>

namespace report {

namespace {

// A piece of a box's text as the prepare meets it: names are looked up once, before the first band.
struct Binding {
    // Fixed also carries a variable's value, frozen at compile time; UnknownField keeps the name
    // as written for the callback and the error text.
    enum class Kind { Fixed, PageNumber, Field, Callback, UnknownField };
    Kind kind;
    QString text; // fixed text, or the name for the callback
    const DataSet *dataSet = nullptr;
    int field = -1;
};

using Bindings = std::vector<Binding>;

// Allows for the rounding of band heights added up page by page.
constexpr double Tolerance = 1e-6;

// True when any catalogue entry has the set's name and lists the field, both compared without
// regard to case.
bool inCatalogue(const FieldCatalogue &catalogue, const QString &dataSet, const QString &field)
{
    return std::any_of(catalogue.cbegin(), catalogue.cend(), [&](const DataSetFields &set) {
        return set.name.compare(dataSet, Qt::CaseInsensitive) == 0 && set.fields.contains(field, Qt::CaseInsensitive);
    });
}

} // namespace

// Only pieces that name a data set are checked, so a bare name (a variable or a callback value) is
// never reported as unknown.
QStringList unknownFields(const QString &text, const FieldCatalogue &catalogue)
{
    QStringList unknown;
    if (catalogue.isEmpty())
        return unknown;
    for (const Piece &piece : parseText(text)) {
        if (piece.kind == Piece::Kind::Name && !piece.dataSet.isEmpty() && !inCatalogue(catalogue, piece.dataSet, piece.field))
            unknown << piece.text;
    }
    return unknown;
}

QString unknownFieldText(const QString &name)
{
    return QStringLiteral("«campo inesistente: %1»").arg(name);
}

// Only the pointer is kept; a null pointer removes the name, so later prepares treat its fields as
// unknown or as callback names.
void Report::setDataSet(const QString &name, const DataSet *dataSet)
{
    if (dataSet)
        m_dataSets.insert(name, dataSet);
    else
        m_dataSets.remove(name);
}

void Report::setVariable(const QString &name, const QString &value)
{
    m_variables.insert(name, value);
}

PreparedReport Report::prepare() const
{
    PreparedReport out;
    out.m_layout = m_layout;
    const QList<Band> &bands = m_layout.bands;

    // Each box's text compiled once; a box whose text is all fixed takes no room per band printed.
    std::vector<std::vector<Bindings>> compiled(size_t(bands.size()));
    // out.m_slots and out.m_fonts get one entry per band and, inside it, one per element in
    // template order; compiled follows the same shape.
    for (qsizetype b = 0; b < bands.size(); ++b) {
        std::vector<int> &slots = out.m_slots.emplace_back();
        std::vector<QFont> &fonts = out.m_fonts.emplace_back();
        int dynamic = 0;
        for (const Element &element : bands[b].elements) {
            fonts.push_back(fontOf(element.font));
            Bindings bindings;
            // A rule parses an empty text, so it has no pieces and counts as fixed (slot -1).
            const QList<Piece> pieces = parseText(element.kind == Element::Kind::Text ? element.text : QString());
            for (const Piece &piece : pieces) {
                if (piece.kind == Piece::Kind::Fixed) {
                    bindings.push_back({Binding::Kind::Fixed, piece.text});
                } else if (piece.kind == Piece::Kind::PageNumber) {
                    bindings.push_back({Binding::Kind::PageNumber, {}});
                } else if (auto v = m_variables.constFind(piece.text); v != m_variables.constEnd()) {
                    bindings.push_back({Binding::Kind::Fixed, *v});
                } else if (const DataSet *set = m_dataSets.value(piece.dataSet); set && set->fieldIndex(piece.field) >= 0) {
                    bindings.push_back({Binding::Kind::Field, {}, set, set->fieldIndex(piece.field)});
                } else if (!piece.dataSet.isEmpty()
                           && (set || (!m_catalogue.isEmpty() && !inCatalogue(m_catalogue, piece.dataSet, piece.field)))) {
                    bindings.push_back({Binding::Kind::UnknownField, piece.text});
                } else {
                    bindings.push_back({Binding::Kind::Callback, piece.text});
                }
            }
            // Slots number only the dynamic boxes. For example, elements [fixed text, "[p]", rule,
            // "[x.y]"] get slots -1, 0, -1, 1.
            const bool fixed = std::all_of(pieces.begin(), pieces.end(), [](const Piece &p) { return p.kind == Piece::Kind::Fixed; });
            slots.push_back(fixed ? -1 : dynamic++);
            compiled[size_t(b)].push_back(std::move(bindings));
        }
    }

    // walked is the data set the current master band is walking, and row is its row; a field of
    // any other set reads that set's current row.
    const auto evaluate = [&](const Bindings &bindings, int page, const DataSet *walked, int row) {
        QString text;
        for (const Binding &piece : bindings) {
            switch (piece.kind) {
            case Binding::Kind::Fixed:
                text += piece.text;
                break;
            case Binding::Kind::PageNumber:
                text += QString::number(page);
                break;
            case Binding::Kind::Field: {
                // A row out of range, as happens with an empty set, prints nothing for that field.
                const int at = piece.dataSet == walked ? row : piece.dataSet->currentRow();
                if (at >= 0 && at < piece.dataSet->rowCount())
                    text += piece.dataSet->text(at, piece.field);
                break;
            }
            case Binding::Kind::Callback:
                if (m_callback)
                    text += m_callback(piece.text).value_or(QString());
                break;
            case Binding::Kind::UnknownField: {
                // The callback gets the first chance at a field that does not exist; only if it
                // returns nothing does the error text print.
                const std::optional<QString> known = m_callback ? m_callback(piece.text) : std::nullopt;
                text += known ? *known : unknownFieldText(piece.text);
                break;
            }
            }
        }
        return text;
    };

    const QSizeF paper = m_layout.page.paperSize();
    const QMarginsF &margins = m_layout.page.margins;
    double footerHeight = 0;
    for (const Band &band : bands) {
        if (band.kind == BandKind::PageFooter)
            footerHeight += band.height;
    }
    // Body bands must end above the footers. For example, a paper height of 297, a bottom margin
    // of 10 and footers totalling 15 give a bottom of 272.
    const double bottom = paper.height() - margins.bottom() - footerHeight;
    double y = margins.top();
    double pageBodyTop = y;

    // Each placed band records its band index, its top and the index of its first text; its
    // dynamic texts follow in slot order, numbered with out.pageCount() as it stands after
    // startPage.
    const auto place = [&](int b, double top, const DataSet *walked, int row) {
        out.m_placed.push_back({b, top, qsizetype(out.m_texts.size())});
        const std::vector<int> &slots = out.m_slots[size_t(b)];
        for (size_t e = 0; e < slots.size(); ++e) {
            if (slots[e] >= 0)
                out.m_texts.push_back(evaluate(compiled[size_t(b)][e], out.pageCount(), walked, row));
        }
    };
    // Stacks every band of this kind in template order from y, moving y down past each one.
    const auto placeEvery = [&](BandKind kind) {
        for (int b = 0; b < int(bands.size()); ++b) {
            if (bands[b].kind == kind) {
                place(b, y, nullptr, -1);
                y += bands[b].height;
            }
        }
    };
    // The report title opens the first page, above the page header.
    const auto startPage = [&](bool first) {
        // Records the index of the page's first placed band before anything is placed on it.
        out.m_pageStart.push_back(qsizetype(out.m_placed.size()));
        y = margins.top();
        if (first)
            placeEvery(BandKind::ReportTitle);
        placeEvery(BandKind::PageHeader);
        placeEvery(BandKind::ColumnHeader);
        pageBodyTop = y;
    };
    const auto endPage = [&] {
        // Footers start at the same height on every page, however far the body reached.
        y = bottom;
        placeEvery(BandKind::PageFooter);
    };

    startPage(true);
    // Only master data bands repeat, each walking its own set; every other kind is placed through
    // startPage and endPage.
    for (int b = 0; b < int(bands.size()); ++b) {
        if (bands[b].kind != BandKind::MasterData)
            continue;
        const DataSet *set = m_dataSets.value(bands[b].dataSet);
        // Without a given set the band prints once, with no set walked and row 0.
        const int rows = set ? set->rowCount() : 1;
        for (int row = 0; row < rows; ++row) {
            // A band that does not fit goes to a new page, unless the page holds nothing else yet: a
            // band taller than the page is printed cut rather than never.
            if (y + bands[b].height > bottom + Tolerance && y > pageBodyTop + Tolerance) {
                endPage();
                startPage(false);
            }
            place(b, y, set, row);
            y += bands[b].height;
        }
    }
    // Closes the last page, which gets its footers even when no master band printed.
    endPage();
    return out;
}

} // namespace report
