#pragma once
// The headings a grid shows over the fields that the windows give no title of their own: readable
// Italian words in place of the stored names (Matricola_ms, cogn_nome, FLAG_VARIAZIONE, PROVINCIAI).
// A field this table does not know reads as its name with blanks for the underscores.

#include <QString>

namespace ui {

QString fieldHeading(const QString &field);

} // namespace ui
