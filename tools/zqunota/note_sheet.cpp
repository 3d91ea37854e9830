/*
 * Turns the notes picked by a selection into a paginated document. The caller's statement is run
 * through the provider, and each note found is condensed into four texts (subject, header, body,
 * attached files) that become one record of a local dataset. A report built in code then prints
 * that dataset, with a master band for the subject and a chain of child bands for the other three
 * texts. The order matters: parameters are bound before the query opens, the local dataset is
 * filled before the engine is given it, and the title callback is set before the pages are
 * prepared.
 */
#include "note_sheet.h"

#include "db/client_dataset.h"
#include "report/report_engine.h"
#include "report/report_template.h"

#include <QStringList>

namespace zentio::zqunota {

namespace {

using db::FieldType;

// This one name ties three things together: the name the dataset is registered under in the
// engine, the subject band's dataSetName, and the prefix in the memo expressions.
const QString kSheet = QStringLiteral("Notas");

// The notes form's statements name their parameters after the columns they filter, with or without a prefix
// ("PST_FOR_NOTA", "P_FOR_NOTA", "FOR_NOTA"); the prefixed ones compare with upper-cased columns.
void bindSelection(db::Params& params, const NoteSelection& selection) {
  // The value is chosen by the end of the parameter's name, whatever its case. With the form
  // "Clientes", PST_FOR_NOTA receives "CLIENTES" and FOR_NOTA receives "Clientes". A parameter
  // matching none of the endings keeps what it had.
  for (db::Param& param : params) {
    const QString name = param.name().toUpper();
    const bool upper = name.startsWith(QLatin1String("P"));
    const auto matched = [&](const QString& text) { param.setAsString(upper ? text.toUpper() : text); };
    if (name.endsWith(QLatin1String("FOR_NOTA"))) {
      matched(selection.form);
    } else if (name.endsWith(QLatin1String("USU_NOTA"))) {
      matched(selection.user);
    } else if (name.endsWith(QLatin1String("CAM_NOTA"))) {
      matched(selection.field);
    } else if (name.endsWith(QLatin1String("CON_CAMP"))) {
      matched(selection.value);
    } else if (name.endsWith(QLatin1String("TIP_ALER"))) {
      // Generic notes of other users are listed with the user's own.
      param.setAsString(QStringLiteral("G"));
    }
  }
}

// A column the statement does not select reads as empty text, so the notes can still be printed
// from a shorter column list. Trimming also removes the padding of fixed-width columns, which the
// comparisons with "S" and the priority codes rely on.
QString text(db::DataSet& dataSet, const char* column) {
  db::Field* field = dataSet.findField(QString::fromLatin1(column));
  return field != nullptr ? field->asString().trimmed() : QString();
}

// A code outside 0 to 2 is printed as it is, so an unexpected value stays visible.
QString priorityLabel(const QString& code) {
  if (code == u"0") return QStringLiteral("Alta");
  if (code == u"1") return QStringLiteral("Media");
  if (code == u"2") return QStringLiteral("Baja");
  return code;
}

QString headerOf(db::DataSet& note) {
  QStringList lines;
  // Passing the values in one arg call replaces all the markers in a single pass, so a "%2" inside
  // a value is printed and not filled in. Chained calls would not give that.
  lines << QStringLiteral("Nota %1    Usuario: %2    Fecha Nota: %3")
               .arg(text(note, "RMT_NOTA"), text(note, "USU_NOTA"), text(note, "FEC_NOTA"));
  if (!text(note, "CAM_NOTA").isEmpty()) {
    lines << QStringLiteral("Campo: %1    Valor: %2").arg(text(note, "CAM_NOTA"), text(note, "CON_CAMP"));
  }
  // The alert line, with its date, priority and fulfilment, appears when the flag is exactly "S";
  // any other value leaves the whole line out.
  if (text(note, "ALE_NOTA") == u"S") {
    lines << QStringLiteral("Alerta: S    Fecha Alerta: %1    Prioridad Alerta: %2    Cumplio Alerta: %3")
                 .arg(text(note, "FEC_ALER"), priorityLabel(text(note, "PRI_ALER")), text(note, "CUM_ALER"));
  }
  if (!text(note, "USU_ALTE").isEmpty()) lines << QStringLiteral("Usuario Alterno: %1").arg(text(note, "USU_ALTE"));
  return lines.join(QLatin1Char('\n'));
}

// Empty description lines are skipped, so the rest close up, and the free text is set off by a
// blank line. With "a" in DES_NOT1, "b" in DES_NOT3 and "c" as free text, the result is "a", "b",
// a blank line and "c".
QString bodyOf(db::DataSet& note) {
  QStringList lines;
  for (const char* column : {"DES_NOT1", "DES_NOT2", "DES_NOT3", "DES_NOT4", "DES_NOT5"}) {
    const QString line = text(note, column);
    if (!line.isEmpty()) lines << line;
  }
  const QString free = text(note, "LIT_NOTA");
  if (!free.isEmpty()) lines << QString() << free;
  return lines.join(QLatin1Char('\n'));
}

// Runs its own query for the note's current record, so a listing of 20 notes makes 20 of these
// besides the main one.
QString filesOf(db::Provider& provider, db::DataSet& note) {
  db::ClientDataSet files(QStringLiteral("QryGnNfile"));
  files.setRemoteServer(&provider);
  files.setProviderName(QStringLiteral("DtsPGnNfile"));
  files.setCommandText(QStringLiteral(
      " SELECT ACT_USUA, ACT_HORA, ACT_ESTA, \r\n FOR_NOTA, RMT_NOTA, RUT_FILE, \r\n DES_FILE \r\n FROM GN_NFILE \r\n"
      " WHERE UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA \r\n   AND RMT_NOTA = :PIN_RMT_NOTA "));
  // The statement compares with UPPER(RTRIM(FOR_NOTA)), so the value must be trimmed and
  // upper-cased too; text does the trimming.
  files.paramByName(QStringLiteral("PST_FOR_NOTA")).setAsString(text(note, "FOR_NOTA").toUpper());
  files.paramByName(QStringLiteral("PIN_RMT_NOTA"))
      .setAsInteger(note.fieldByName(QStringLiteral("RMT_NOTA")).asInteger());
  files.open();
  QStringList lines;
  for (files.first(); !files.eof(); files.next()) {
    const QString description = text(files, "DES_FILE");
    // A file without a description prints its path alone, without the trailing gap.
    lines << (description.isEmpty() ? text(files, "RUT_FILE")
                                    : QStringLiteral("%1    %2").arg(text(files, "RUT_FILE"), description));
  }
  // Without files the text is empty, so the "Archivos:" heading is not printed on its own.
  return lines.isEmpty() ? QString() : QStringLiteral("Archivos:\n") + lines.join(QLatin1Char('\n'));
}

// One band per part of a note, each growing with its text; the parts follow each other as child bands.
report::Band& addPart(report::ReportPage& page, report::BandKind kind, const QString& name, const QString& column,
                      double pointSize, bool bold) {
  report::Band& band = page.addBand(kind, name, 6);
  band.stretch = true;
  auto& memo = band.add<report::MemoObject>(name + QStringLiteral("Texto"), 0, 0, page.width() - 20, 6);
  // Builds the expression the engine evaluates for the current record, for example
  // [Notas."CUERPO"]. The column must be one of the fields layoutNotes defines.
  memo.text = QStringLiteral("[%1.\"%2\"]").arg(kSheet, column);
  memo.stretch = report::StretchMode::ActualHeight;
  memo.font.pointSize = pointSize;
  memo.font.bold = bold;
  // The band is returned by reference so that the caller can link the next part through childName.
  return band;
}

}  // namespace

// The form "Clientes" with field "COD" and value "15" gives "Notas de Clientes - COD: 15". A blank
// field drops the value as well. The same text heads the page and is used by the printing code as
// window title and document name.
QString sheetTitle(const NoteSelection& selection) {
  QString title = QStringLiteral("Notas de %1").arg(selection.form.trimmed());
  if (!selection.field.trimmed().isEmpty()) {
    title += QStringLiteral(" - %1: %2").arg(selection.field.trimmed(), selection.value.trimmed());
  }
  return title;
}

report::Document layoutNotes(db::Provider& provider, const NoteSelection& selection) {
  db::ClientDataSet notes(QStringLiteral("QryGnNotas"));
  notes.setRemoteServer(&provider);
  notes.setProviderName(QStringLiteral("DtsPGnNotas"));
  notes.setCommandText(selection.statement);
  // Must stand between setting the statement, which brings the parameters, and opening the query,
  // which uses them.
  bindSelection(notes.params(), selection);
  notes.open();

  // The texts go through a local dataset so that brackets in a note are printed, never evaluated.
  db::ClientDataSet sheet(kSheet);
  // Memo fields take multi-line text without a declared size. The names must match the columns
  // given to addPart below, and the definitions must be complete before createDataSet.
  for (const char* column : {"TEMA", "ENCABEZADO", "CUERPO", "ARCHIVOS"}) {
    sheet.fieldDefs().push_back(db::FieldDef{QString::fromLatin1(column), FieldType::Memo});
  }
  sheet.createDataSet();
  for (notes.first(); !notes.eof(); notes.next()) {
    sheet.append();
    sheet.fieldByName(QStringLiteral("TEMA")).setAsString(text(notes, "TEM_NOTA"));
    sheet.fieldByName(QStringLiteral("ENCABEZADO")).setAsString(headerOf(notes));
    sheet.fieldByName(QStringLiteral("CUERPO")).setAsString(bodyOf(notes));
    sheet.fieldByName(QStringLiteral("ARCHIVOS")).setAsString(filesOf(provider, notes));
    sheet.post();
  }

  report::Report layout;
  layout.name = QStringLiteral("ZQuNota");
  report::ReportPage& page = layout.addPage();
  report::Band& title = page.addBand(report::BandKind::ReportTitle, QStringLiteral("Titulo"), 12);
  auto& caption = title.add<report::MemoObject>(QStringLiteral("TituloTexto"), 0, 0, page.width() - 20, 10);
  caption.text = QStringLiteral("[TITULO]");
  caption.font.pointSize = 14;
  caption.font.bold = true;
  // The subject band repeats for each record of the sheet and starts the chain Tema, Encabezado,
  // Cuerpo, Archivos. The links are by band name, so renaming a band means changing the childName
  // that points to it.
  report::Band& subject =
      addPart(page, report::BandKind::MasterData, QStringLiteral("Tema"), QStringLiteral("TEMA"), 12, true);
  subject.dataSetName = kSheet;
  subject.spaceBefore = 4;
  subject.childName = QStringLiteral("Encabezado");
  addPart(page, report::BandKind::Child, QStringLiteral("Encabezado"), QStringLiteral("ENCABEZADO"), 9, false)
      .childName = QStringLiteral("Cuerpo");
  addPart(page, report::BandKind::Child, QStringLiteral("Cuerpo"), QStringLiteral("CUERPO"), 10, false).childName =
      QStringLiteral("Archivos");
  addPart(page, report::BandKind::Child, QStringLiteral("Archivos"), QStringLiteral("ARCHIVOS"), 9, false);

  report::ReportEngine engine(layout);
  engine.addDataSet(kSheet, sheet);
  const QString heading = sheetTitle(selection);
  // Supplies the [TITULO] expression of the title band. Returning nullopt declines any other name.
  // The heading is captured by value, so the callback does not depend on the local variable.
  engine.OnGetValue = [heading](const QString& name) -> std::optional<db::Variant> {
    if (name.compare(QLatin1String("TITULO"), Qt::CaseInsensitive) == 0) return db::Variant(heading);
    return std::nullopt;
  };
  return engine.prepare();
}

}  // namespace zentio::zqunota
