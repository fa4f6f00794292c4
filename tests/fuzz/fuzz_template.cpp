// The report template parser under libFuzzer: any bytes either give a template or are refused with a
// reason; a template read is written back and read again the same, and every box's text splits into
// its pieces; preparing it with no data ends.

#include "report/expression.h"
#include "report/report.h"
#include "report/templatefile.h"

#include <QGuiApplication>

#include <cstdint>
#include <cstdlib>
#include <optional>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const std::optional<report::Template> layout = report::templateFromText(text, &error);
    if (!layout) {
        if (error.isEmpty())
            std::abort(); // refused without a reason
        return 0;
    }
    const QByteArray written = report::templateText(*layout);
    const std::optional<report::Template> again = report::templateFromText(written, &error);
    if (!again || report::templateText(*again) != written)
        std::abort(); // what was read does not read back
    for (const report::Band &band : layout->bands) {
        for (const report::Element &element : band.elements)
            report::parseText(element.text);
    }
    report::Report report;
    report.setLayout(*layout);
    report.prepare();
    return 0;
}
