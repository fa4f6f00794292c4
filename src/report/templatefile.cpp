/*
 * Converts a print template to and from a JSON document and reads and writes it as a file.
 * templateText writes every band and element, spelling enums through shared name tables.
 * templateFromText checks the format tag, the version, the page size and the orientation, then
 * lets a Reader fill a default Template. Missing keys keep their defaults, and a wrong value
 * records only the first problem, which refuses the whole template. loadTemplate bounds the file's
 * size and prefixes each reason with the path; saveTemplate writes the whole text through
 * saveWholeFile.
 */
#include "report/templatefile.h"

#include "ground/savefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace report {

namespace {

// Written into each document and required on reading; any other tag refuses the file.
const QString FormatName = QStringLiteral("sigillo-frf");

// Pairs an enum value with its spelling in the file; the same tables serve writing and reading, so
// the two always agree.
template<class E>
struct Names {
    E value;
    const char *name;
};

constexpr Names<BandKind> BandKinds[] = {{BandKind::ReportTitle, "reportTitle"},
                                         {BandKind::PageHeader, "pageHeader"},
                                         {BandKind::ColumnHeader, "columnHeader"},
                                         {BandKind::MasterData, "masterData"},
                                         {BandKind::PageFooter, "pageFooter"}};
constexpr Names<Element::Kind> ElementKinds[] = {{Element::Kind::Text, "text"}, {Element::Kind::Rule, "rule"}};
constexpr Names<HAlign> HAligns[] = {{HAlign::Left, "left"}, {HAlign::Center, "center"}, {HAlign::Right, "right"}};
constexpr Names<VAlign> VAligns[] = {{VAlign::Top, "top"}, {VAlign::Center, "center"}, {VAlign::Bottom, "bottom"}};

// Linear search; a value missing from the table is written as an empty string.
template<class E, size_t N>
QString nameOf(const Names<E> (&names)[N], E value)
{
    for (const auto &entry : names) {
        if (entry.value == value)
            return QString::fromLatin1(entry.name);
    }
    return {};
}

QJsonArray numbers(std::initializer_list<double> values)
{
    QJsonArray array;
    for (double v : values)
        array.append(v);
    return array;
}

// A rule writes only its type, rect and lineWidth; a text element writes everything but lineWidth.
QJsonObject elementObject(const Element &e)
{
    QJsonObject o{{"type", nameOf(ElementKinds, e.kind)},
                  {"rect", numbers({e.rect.x(), e.rect.y(), e.rect.width(), e.rect.height()})}};
    if (e.kind == Element::Kind::Rule) {
        o["lineWidth"] = e.lineWidth;
        return o;
    }
    QJsonArray sides;
    // Only the sides that are on are listed, in the order left, top, right, bottom.
    for (const auto &[on, name] : {std::pair{e.frame.left, "left"}, {e.frame.top, "top"}, {e.frame.right, "right"}, {e.frame.bottom, "bottom"}}) {
        if (on)
            sides.append(QString::fromLatin1(name));
    }
    o["text"] = e.text;
    o["font"] = QJsonObject{{"family", e.font.family}, {"size", e.font.pointSize}, {"bold", e.font.bold},
                            {"italic", e.font.italic}, {"underline", e.font.underline}};
    o["align"] = nameOf(HAligns, e.align);
    o["valign"] = nameOf(VAligns, e.valign);
    o["wordWrap"] = e.wordWrap;
    o["frame"] = sides;
    o["frameWidth"] = e.frame.width;
    return o;
}

// Reads the document's values into the model, keeping the first problem met.
class Reader {
public:
    // Empty until the first failure; later failures leave it unchanged, so the message reported is
    // the earliest problem found.
    QString problem;

    // An absent key leaves out unchanged. A non-string reads as an empty string and matches no
    // entry, so both a wrong type and an unknown spelling fail.
    template<class E, size_t N>
    void name(const QJsonObject &o, const char *key, const Names<E> (&names)[N], E &out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        for (const auto &entry : names) {
            if (v.toString() == QLatin1String(entry.name)) {
                out = entry.value;
                return;
            }
        }
        fail(QStringLiteral("il valore \"%1\" di \"%2\" non è ammesso").arg(v.toVariant().toString(), QLatin1String(key)));
    }

    // The minimum defaults to 0, so a negative measure fails; the font size uses 1.
    void number(const QJsonObject &o, const char *key, double &out, double minimum = 0)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isDouble() || v.toDouble() < minimum)
            return fail(QStringLiteral("\"%1\" non è una misura valida").arg(QLatin1String(key)));
        out = v.toDouble();
    }

    void flag(const QJsonObject &o, const char *key, bool &out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isBool())
            return fail(QStringLiteral("\"%1\" deve essere true o false").arg(QLatin1String(key)));
        out = v.toBool();
    }

    void text(const QJsonObject &o, const char *key, QString &out)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return;
        if (!v.isString())
            return fail(QStringLiteral("\"%1\" deve essere un testo").arg(QLatin1String(key)));
        out = v.toString();
    }

    // A missing key yields an empty object, so every read from it keeps its defaults; a wrong type
    // fails and also yields an empty object.
    QJsonObject object(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isObject())
            fail(QStringLiteral("\"%1\" deve essere un oggetto").arg(QLatin1String(key)));
        return v.toObject();
    }

    // As with object: a missing or wrong value gives an empty list, so a loop over it does
    // nothing.
    QJsonArray array(const QJsonObject &o, const char *key)
    {
        const QJsonValue v = o.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isArray())
            fail(QStringLiteral("\"%1\" deve essere un elenco").arg(QLatin1String(key)));
        return v.toArray();
    }

    // Four lengths: a rectangle (x, y, width, height) or margins (left, top, right, bottom); positions
    // may be negative, sizes not.
    bool lengths(const QJsonObject &o, const char *key, double (&out)[4], bool sizesFromThird)
    {
        // Returns false whenever out was not written, so the caller keeps its default.
        const QJsonValue v = o.value(QLatin1String(key));
        if (v.isUndefined())
            return false;
        const QJsonArray a = v.toArray();
        // A value that is not a list reads as empty and fails the size check. With sizesFromThird,
        // [-5, -2, 10, 3] passes and [0, 0, -1, 3] fails; for margins any negative value fails.
        bool valid = a.size() == 4;
        for (int i = 0; valid && i < 4; ++i)
            valid = a[i].isDouble() && (a[i].toDouble() >= 0 || (sizesFromThird && i < 2));
        if (!valid) {
            fail(QStringLiteral("\"%1\" deve essere un elenco di quattro misure").arg(QLatin1String(key)));
            return false;
        }
        // out is written only after all four values are checked, so a bad list changes nothing.
        for (int i = 0; i < 4; ++i)
            out[i] = a[i].toDouble();
        return true;
    }

    // A non-object still yields a default element, so reading carries on and later problems are
    // only ignored, not skipped.
    Element element(const QJsonValue &value)
    {
        Element e;
        if (!value.isObject()) {
            fail(QStringLiteral("un elemento di una banda non è un oggetto"));
            return e;
        }
        const QJsonObject o = value.toObject();
        name(o, "type", ElementKinds, e.kind);
        double r[4];
        if (lengths(o, "rect", r, true))
            e.rect = QRectF(r[0], r[1], r[2], r[3]);
        number(o, "lineWidth", e.lineWidth);
        text(o, "text", e.text);
        const QJsonObject font = object(o, "font");
        text(font, "family", e.font.family);
        number(font, "size", e.font.pointSize, 1);
        flag(font, "bold", e.font.bold);
        flag(font, "italic", e.font.italic);
        flag(font, "underline", e.font.underline);
        name(o, "align", HAligns, e.align);
        name(o, "valign", VAligns, e.valign);
        flag(o, "wordWrap", e.wordWrap);
        // Sides not listed stay as the element's defaults; each listed side is turned on.
        for (const QJsonValue side : array(o, "frame")) {
            const QString s = side.toString();
            // A side that is not a string reads as empty, matches no side and fails.
            bool *line = s == QLatin1String("left") ? &e.frame.left : s == QLatin1String("top") ? &e.frame.top
                       : s == QLatin1String("right") ? &e.frame.right : s == QLatin1String("bottom") ? &e.frame.bottom : nullptr;
            if (!line)
                fail(QStringLiteral("il lato \"%1\" della cornice non esiste").arg(side.toVariant().toString()));
            else
                *line = true;
        }
        number(o, "frameWidth", e.frame.width);
        return e;
    }

    // Like element: a bad band is replaced by a default one while reading continues, and the
    // recorded problem refuses the template.
    Band band(const QJsonValue &value)
    {
        Band b;
        if (!value.isObject()) {
            fail(QStringLiteral("una banda non è un oggetto"));
            return b;
        }
        const QJsonObject o = value.toObject();
        name(o, "kind", BandKinds, b.kind);
        number(o, "height", b.height);
        text(o, "dataSet", b.dataSet);
        for (const QJsonValue element : array(o, "elements"))
            b.elements << this->element(element);
        return b;
    }

private:
    // Keeps only the first message; the read goes on so that all values are still visited.
    void fail(const QString &text)
    {
        if (problem.isEmpty())
            problem = text;
    }
};

} // namespace

// The page size is always written as A4, the only size templateFromText accepts.
QByteArray templateText(const Template &layout)
{
    const QMarginsF &m = layout.page.margins;
    QJsonArray bands;
    for (const Band &band : layout.bands) {
        QJsonArray elements;
        for (const Element &e : band.elements)
            elements.append(elementObject(e));
        bands.append(QJsonObject{{"kind", nameOf(BandKinds, band.kind)},
                                 {"height", band.height},
                                 {"dataSet", band.dataSet},
                                 {"elements", elements}});
    }
    const QJsonObject document{
        {"format", FormatName},
        {"version", TemplateFormatVersion},
        {"name", layout.name},
        {"page", QJsonObject{{"size", "A4"},
                             {"orientation", layout.page.landscape ? "landscape" : "portrait"},
                             {"margins", numbers({m.left(), m.top(), m.right(), m.bottom()})}}},
        {"bands", bands}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

// Returns nothing and sets *error, when given, to a reason phrase; the caller supplies the
// subject.
std::optional<Template> templateFromText(const QByteArray &text, QString *error)
{
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parse);
    // On a document that is not an object this is empty, so the format check below refuses it as
    // well.
    const QJsonObject o = document.object();
    const auto refuse = [&](const QString &reason) {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    if (parse.error != QJsonParseError::NoError || !document.isObject() || o.value("format").toString() != FormatName)
        return refuse(QStringLiteral("non è un modello di stampa del programma o è danneggiato"));
    // A missing or non-numeric version reads as 0 and is refused as unstated; a newer version is
    // refused before any value is read.
    const int version = o.value("version").toInt();
    if (version > TemplateFormatVersion)
        return refuse(QStringLiteral("è stato salvato da una versione più recente del programma"));
    if (version < 1)
        return refuse(QStringLiteral("non dice la versione del suo formato"));

    Reader reader;
    Template layout;
    reader.text(o, "name", layout.name);
    const QJsonObject page = reader.object(o, "page");
    // A missing size counts as A4 and a missing orientation as portrait; anything else refuses at
    // once, without going through the Reader.
    if (page.value("size").toString(QStringLiteral("A4")) != QLatin1String("A4"))
        return refuse(QStringLiteral("usa un formato di pagina diverso da A4"));
    const QString orientation = page.value("orientation").toString(QStringLiteral("portrait"));
    if (orientation != QLatin1String("portrait") && orientation != QLatin1String("landscape"))
        return refuse(QStringLiteral("l'orientamento della pagina \"%1\" non esiste").arg(orientation));
    layout.page.landscape = orientation == QLatin1String("landscape");
    double m[4];
    if (reader.lengths(page, "margins", m, false))
        layout.page.margins = QMarginsF(m[0], m[1], m[2], m[3]);
    // Bands keep their file order; after the loop, any problem the Reader met refuses the whole
    // template.
    for (const QJsonValue band : reader.array(o, "bands"))
        layout.bands << reader.band(band);
    if (!reader.problem.isEmpty())
        return refuse(reader.problem);
    return layout;
}

// Every failure message names the path in native separators followed by the reason, as one
// sentence.
std::optional<Template> loadTemplate(const QString &path, QString *error)
{
    const auto refuse = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Il modello di stampa %1 %2.").arg(QDir::toNativeSeparators(path), reason);
        return std::nullopt;
    };
    // Far more than any layout holds: a larger file is no template, and is not read into memory.
    constexpr qint64 LargestTemplate = 16 * 1024 * 1024;
    QFile file(path);
    const QFileInfo info(path);
    // The size is checked from the file's information before it is opened, so an oversized file is
    // never read.
    if (!info.isFile())
        return refuse(QStringLiteral("non esiste"));
    if (info.size() > LargestTemplate)
        return refuse(QStringLiteral("è troppo grande per un modello di stampa (%1 byte)").arg(info.size()));
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("non si può leggere: %1").arg(file.errorString()));
    QString reason;
    // The read is also capped at the limit, so a file that grew after the check is cut short and
    // then fails parsing.
    std::optional<Template> layout = templateFromText(file.read(LargestTemplate), &reason);
    if (!layout)
        return refuse(reason);
    return layout;
}

// The text is built in full before saveWholeFile writes it; *error is set only on failure.
bool saveTemplate(const Template &layout, const QString &path, QString *error)
{
    QString reason;
    if (saveWholeFile(path, templateText(layout), &reason))
        return true;
    if (error)
        *error = QStringLiteral("Il modello di stampa %1 non è stato salvato: %2").arg(QDir::toNativeSeparators(path), reason);
    return false;
}

} // namespace report
