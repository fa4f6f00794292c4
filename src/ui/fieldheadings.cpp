/*
 * Gives grids a readable heading for a stored field name. A fixed table, keyed by the name in
 * lower case, is built once on first use and shared by every call. fieldHeading lowers the name it
 * is given and looks it up. When the name is not in the table, it builds a heading from the name
 * itself.
 */
#include "ui/fieldheadings.h"

#include <QHash>

namespace ui {

namespace {

// By the field's name in lower case: the same field has one heading in every grid.
const QHash<QString, QString> &headings()
{
    // Built once, on the first call, and never changed. Every key must be written in lower case,
    // because the lookup lowers the field first; a key with a capital letter could never be found.
    // Different stored names may share one heading: piva and partita_iva both read "Partita IVA",
    // and data_ini and data_inizio both read "Data inizio".
    static const QHash<QString, QString> table{
        // The register, the extra prints and the quarterly file's lists.
        {QStringLiteral("matricola_ms"), QStringLiteral("Matricola")},
        {QStringLiteral("tipo_intervento"), QStringLiteral("Tipo intervento")},
        {QStringLiteral("ragione_sociale"), QStringLiteral("Ragione sociale")},
        {QStringLiteral("partita_iva"), QStringLiteral("Partita IVA")},
        {QStringLiteral("cogn_nome"), QStringLiteral("Tecnico")},
        {QStringLiteral("data_ini"), QStringLiteral("Data inizio")},
        {QStringLiteral("data_fine"), QStringLiteral("Data fine")},
        {QStringLiteral("data_nuova_verifica"), QStringLiteral("Prossima verifica")},
        {QStringLiteral("esito"), QStringLiteral("Esito")},
        {QStringLiteral("marchio_ms"), QStringLiteral("Marchio")},
        {QStringLiteral("denominazione_ms"), QStringLiteral("Modello")},
        {QStringLiteral("logotipo_ms"), QStringLiteral("Logotipo")},
        {QStringLiteral("cap"), QStringLiteral("CAP")},
        {QStringLiteral("comune"), QStringLiteral("Comune")},
        {QStringLiteral("indirizzo"), QStringLiteral("Indirizzo")},
        {QStringLiteral("provincia"), QStringLiteral("Provincia")},
        {QStringLiteral("trimestre"), QStringLiteral("Trimestre")},
        // Technicians and their variations.
        {QStringLiteral("cf"), QStringLiteral("Codice fiscale")},
        {QStringLiteral("cognome"), QStringLiteral("Cognome")},
        {QStringLiteral("nome"), QStringLiteral("Nome")},
        {QStringLiteral("sesso"), QStringLiteral("Sesso")},
        {QStringLiteral("data_nascita"), QStringLiteral("Data di nascita")},
        {QStringLiteral("comune_nascita"), QStringLiteral("Comune di nascita")},
        {QStringLiteral("prov_nascita"), QStringLiteral("Prov. di nascita")},
        {QStringLiteral("id_nu_sigillo"), QStringLiteral("Id numerico del sigillo")},
        {QStringLiteral("responsabile"), QStringLiteral("Responsabile")},
        {QStringLiteral("titolo_studio"), QStringLiteral("Titolo di studio")},
        {QStringLiteral("data_inizio"), QStringLiteral("Data inizio")},
        {QStringLiteral("anno_variazione"), QStringLiteral("Anno")},
        {QStringLiteral("tri_variazione"), QStringLiteral("Trimestre")},
        {QStringLiteral("flag_variazione"), QStringLiteral("Variazione")},
        {QStringLiteral("id_sogg"), QStringLiteral("Abilitazione (id)")},
        {QStringLiteral("id_mod"), QStringLiteral("Id variazione")},
        {QStringLiteral("id_tecnico"), QStringLiteral("Id tecnico")},
        // Municipalities, authorisations, intervention types, users.
        {QStringLiteral("provinciai"), QStringLiteral("Provincia")},
        {QStringLiteral("cap_zona"), QStringLiteral("CAP della zona")},
        {QStringLiteral("descrizione"), QStringLiteral("Descrizione")},
        {QStringLiteral("tipo_abilitazione"), QStringLiteral("Tipo abilitazione")},
        {QStringLiteral("id_al_sigillo"), QStringLiteral("Id alfanumerico del sigillo")},
        {QStringLiteral("tipo"), QStringLiteral("Codice")},
        {QStringLiteral("locked"), QStringLiteral("Bloccato")},
        {QStringLiteral("password"), QStringLiteral("Password")},
        {QStringLiteral("livello"), QStringLiteral("Livello")},
        // What an import reads from a quarterly file.
        {QStringLiteral("piva"), QStringLiteral("Partita IVA")},
        {QStringLiteral("denominazione"), QStringLiteral("Denominazione")},
        {QStringLiteral("comune_df"), QStringLiteral("Comune dom. fiscale")},
        {QStringLiteral("prov_df"), QStringLiteral("Prov. dom. fiscale")},
        {QStringLiteral("data_nasc"), QStringLiteral("Data di nascita")},
        {QStringLiteral("comune_nasc"), QStringLiteral("Comune di nascita")},
        {QStringLiteral("prov_nasc"), QStringLiteral("Prov. di nascita")},
        {QStringLiteral("anno_rif"), QStringLiteral("Anno")},
        {QStringLiteral("tri_rif"), QStringLiteral("Trimestre")},
        {QStringLiteral("id_num_sigillo"), QStringLiteral("Id numerico del sigillo")},
        {QStringLiteral("logotipo"), QStringLiteral("Logotipo")},
        {QStringLiteral("matricola"), QStringLiteral("Matricola")},
    };
    // A reference to the function-local static, so it stays valid for the rest of the program and
    // the table is never copied.
    return table;
}

} // namespace

// A table heading when the name is known in any case; otherwise the name made readable.
QString fieldHeading(const QString &field)
{
    // Lowering here makes the lookup case-blind: FLAG_VARIAZIONE and Flag_Variazione both find the
    // key flag_variazione.
    const auto found = headings().constFind(field.toLower());
    if (found != headings().constEnd())
        return *found;
    // Underscores become blanks, then only the first character is raised and every other one
    // lowered: "num_REG_x" reads "Num reg x". Capitals inside an unknown name are lost.
    QString readable = field;
    readable.replace(QLatin1Char('_'), QLatin1Char(' '));
    return readable.left(1).toUpper() + readable.mid(1).toLower();
}

} // namespace ui
