// The dynamic reports' rules without a display: the fields offered, the default name and the stored number, the
// starting template, the automatic layout by field count, the band width, and the stored template.

#include "export/dynreport/dynamic_report.h"

#include "db/client_dataset.h"
#include "report/report_engine.h"
#include "report/template_json.h"
#include "report/units.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

namespace zentio::dynreport {
namespace {

using report::BandKind;
using report::MemoObject;

// Runs the call and returns the message of the Exception it raises. A call that raises nothing is
// marked as a failure and gives an empty text; an error of another type is not caught here.
template <typename Call>
QString errorOf(Call&& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e.message();
  }
  ADD_FAILURE() << "no error was raised";
  return {};
}

// Gives fields labelled "Campo 0", "Campo 1" and so on. The names are in lower case so that the
// layout test can see them turned into "CAM_0", "CAM_1".
std::vector<ReportField> fields(int count) {
  std::vector<ReportField> selected;
  selected.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    selected.push_back({QStringLiteral("Campo %1").arg(i), QStringLiteral("cam_%1").arg(i)});
  return selected;
}

// Keeps the order of the band's objects and passes over other kinds, so the tests can address
// memos by position.
std::vector<const MemoObject*> memos(const report::Band& band) {
  std::vector<const MemoObject*> found;
  for (const auto& object : band.objects)
    if (const auto* memo = dynamic_cast<const MemoObject*>(object.get())) found.push_back(memo);
  return found;
}

TEST(DynamicReportTest, TheDefaultNameSkipsTakenNumbersAndTheStoredNumberFollowsTheMaximum) {
  struct Case {
    std::vector<int> stored;
    const char* name;
    int maximum;  // 0: no report
    int number;
  };
  // The name starts at the count of stored reports plus one and moves past numbers already taken:
  // with 1 and 3 stored, 3 is taken and 4 is used; with only 4 stored, 2 is free. The number
  // ignores gaps and is the maximum plus one.
  const Case cases[] = {{{}, "Reporte Dinámico 1", 0, 1},
                        {{1, 3}, "Reporte Dinámico 4", 3, 4},
                        {{2, 5}, "Reporte Dinámico 3", 5, 6},
                        {{1, 2, 3}, "Reporte Dinámico 4", 3, 4},
                        {{4}, "Reporte Dinámico 2", 4, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(defaultReportName(c.stored), QString::fromUtf8(c.name));
    // An SQL maximum over an empty table is null, so a maximum of 0 in the table of cases is
    // passed as null and must give number 1.
    EXPECT_EQ(nextReportNumber(c.maximum == 0 ? db::Variant::null() : db::Variant(c.maximum)), c.number);
  }
  EXPECT_EQ(nextReportNumber(db::Variant()), 1);
}

TEST(DynamicReportTest, CompanyAndAuditFieldsAreOfferedToAnAuditorOnlyAndHiddenOnesToNobody) {
  db::ClientDataSet dataSet(QStringLiteral("QryNmVorel"));
  // The last name is in lower case with a trailing space: it must still be recognised as the
  // company field and be kept from a non-auditor.
  for (const char* name :
       {"ACT_USUA", "ACT_HORA", "ACT_ESTA", "COD_EMPR", "COD_EMPL", "CAS_CONT", "NOM_EMPL", "OCULTO", "cod_empr "})
    dataSet.fieldDefs().push_back({QString::fromLatin1(name), db::FieldType::String, 20});
  dataSet.createDataSet();
  dataSet.fieldByName(QStringLiteral("OCULTO")).setVisible(false);
  dataSet.fieldByName(QStringLiteral("NOM_EMPL")).setDisplayLabel(QStringLiteral("Nombres"));
  const auto names = [](const std::vector<ReportField>& offered) {
    QStringList list;
    for (const ReportField& f : offered) list << f.name;
    return list;
  };
  EXPECT_EQ(names(availableFields(dataSet, false)), QStringList({"COD_EMPL", "NOM_EMPL"}));
  // An auditor also gets the company and audit fields, in the dataset's order. OCULTO is missing
  // because it is not visible, and CAS_CONT is missing although it is.
  EXPECT_EQ(names(availableFields(dataSet, true)),
            QStringList({"ACT_USUA", "ACT_HORA", "ACT_ESTA", "COD_EMPR", "COD_EMPL", "NOM_EMPL", "cod_empr "}));
  // The label shown to the user comes from the field's display label, while the name stays that of
  // the column.
  EXPECT_EQ(availableFields(dataSet, false)[1].label, QStringLiteral("Nombres"));
  EXPECT_TRUE(isNameDisplayField(QStringLiteral("DtfNmbEmpleado")));
  EXPECT_TRUE(isNameDisplayField(QStringLiteral("DtfApeEmpleado")));
  EXPECT_FALSE(isNameDisplayField(QStringLiteral("NOM_EMPL")));
}

TEST(DynamicReportTest, TheStartingTemplateHoldsTheHeaderFooterAndBothBands) {
  const report::Report start = startingTemplate();
  ASSERT_EQ(start.pages.size(), 1u);
  const report::ReportPage& page = start.pages.front();
  EXPECT_EQ(start.unit, report::Unit::ReportPixel);
  // 215.9 mm is the width of a Letter sheet. The left margin of 37.7953 is 10 mm at 3.77953 pixels
  // per millimetre.
  EXPECT_NEAR(page.width(), 215.9 * report::kReportPixelsPerMm, 1e-9);
  EXPECT_NEAR(page.marginLeft, 37.7953, 1e-9);
  EXPECT_EQ(page.orientation, report::Orientation::Portrait);
  const report::Band* header = page.findBand(QStringLiteral("PageHeader1"));
  ASSERT_NE(header, nullptr);
  EXPECT_DOUBLE_EQ(header->height, 94.48825);
  const auto headerMemos = memos(*header);
  ASSERT_EQ(headerMemos.size(), 7u);
  EXPECT_EQ(headerMemos[0]->text, QStringLiteral("[QryGnEmpre.\"NOM_EMPR\"]"));
  EXPECT_DOUBLE_EQ(headerMemos[0]->left, 151.1812);
  EXPECT_DOUBLE_EQ(headerMemos[1]->left, 415.7483);
  EXPECT_DOUBLE_EQ(headerMemos[4]->left, 642.5201);
  EXPECT_EQ(headerMemos[4]->text, QStringLiteral("Página: [PAGE#]"));
  // The size is given in pixels and kept in points: 13 pixels at 96 per inch are 13 * 0.75 = 9.75
  // points.
  EXPECT_NEAR(headerMemos[0]->font.pointSize, 13 * 0.75, 1e-9);
  EXPECT_TRUE(headerMemos[0]->font.bold);
  EXPECT_EQ(memos(*page.findBand(QStringLiteral("PageFooter1")))[3]->text, QStringLiteral("Nortaveil"));
  EXPECT_EQ(page.findBand(QStringLiteral("Header1"))->kind, BandKind::Header);
  EXPECT_EQ(page.findBand(QStringLiteral("MasterData1"))->kind, BandKind::MasterData);
  ASSERT_EQ(start.variables.size(), 6u);
  EXPECT_EQ(start.variables[4].name, QStringLiteral("gStTitulo"));
  // The leading space is part of the group's name, so a comparison without it would not match.
  EXPECT_EQ(start.variables[4].group, QStringLiteral(" Reporte"));
  ASSERT_EQ(start.functions.size(), 1u);
  EXPECT_EQ(start.functions[0].declaration, QStringLiteral("Function ValorEscrito(pExValor:Extended):string;"));
  EXPECT_EQ(start.functions[0].category, QStringLiteral("Funciones Zentio"));
  EXPECT_EQ(start.functions[0].description, QStringLiteral("Convierte un valor numérico a Letras"));
}

TEST(DynamicReportTest, TheLayoutTurnsLandscapeAboveNineFieldsAndRefusesMoreThanThirteen) {
  const report::Report start = startingTemplate();
  // The counts sit on both sides of each limit: 9 is the last portrait layout, 10 the first
  // landscape one, and 13 the last that is accepted; 14 and none at all are refused below.
  const std::pair<int, report::Orientation> accepted[] = {{1, report::Orientation::Portrait},
                                                          {9, report::Orientation::Portrait},
                                                          {10, report::Orientation::Landscape},
                                                          {13, report::Orientation::Landscape}};
  for (const auto& [count, orientation] : accepted) {
    SCOPED_TRACE(count);
    const report::Report working = generateReport(start, fields(count));
    const report::ReportPage& page = working.pages.front();
    EXPECT_EQ(page.orientation, orientation);
    // The header band holds one memo more than there are fields. It comes first, so the column
    // titles begin at index 1.
    EXPECT_EQ(memos(*page.findBand(QStringLiteral("Header1"))).size(), static_cast<size_t>(count) + 1);
    EXPECT_EQ(memos(*page.findBand(QStringLiteral("MasterData1"))).size(), static_cast<size_t>(count));
  }
  EXPECT_EQ(errorOf([&] { generateReport(start, fields(14)); }), QString::fromUtf8(kTooManyFields));
  EXPECT_EQ(errorOf([&] { generateReport(start, {}); }), QStringLiteral("No Ha Seleccionado ningún Campo."));
  // The starting template itself is not touched by a generation.
  EXPECT_EQ(report::saveReport(start), report::saveReport(startingTemplate()));
}

TEST(DynamicReportTest, TenFieldsShareTheLandscapeBandWidthInTenths) {
  const report::Report working = generateReport(startingTemplate(), fields(10));
  const report::ReportPage& page = working.pages.front();
  // A landscape Letter page is 279.4 mm wide; less 20 mm of margins it leaves 259.4 mm, about
  // 980.41 pixels. Ten fields then take about 98.04 each, and the column at index 3 starts at
  // about 294.12.
  const double width = (279.4 - 20) * 3.77953;
  EXPECT_NEAR(bandWidth(page), width, 1e-9);
  const report::Band& data = *page.findBand(QStringLiteral("MasterData1"));
  EXPECT_TRUE(data.stretch);
  EXPECT_EQ(data.dataSetName, QStringLiteral("QryDatos"));
  EXPECT_TRUE(page.findBand(QStringLiteral("Header1"))->stretch);
  const auto columns = memos(data);
  const auto titles = memos(*page.findBand(QStringLiteral("Header1")));
  for (size_t i = 0; i < columns.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(columns[i]->width, width / 10, 1e-9);
    EXPECT_NEAR(columns[i]->left, width / 10 * static_cast<double>(i), 1e-9);
    EXPECT_DOUBLE_EQ(columns[i]->height, 15.12);
    // The field was passed as "cam_0" and is bound as "CAM_0": the layout puts names in upper
    // case.
    EXPECT_EQ(columns[i]->dataField, QStringLiteral("CAM_%1").arg(i));
    EXPECT_EQ(columns[i]->dataSetName, QStringLiteral("QryDatos"));
    EXPECT_EQ(columns[i]->hAlign, report::HAlign::Justify);
    EXPECT_EQ(columns[i]->stretch, report::StretchMode::MaxHeight);
    EXPECT_EQ(titles[i + 1]->text, QStringLiteral("Campo %1").arg(i));
    EXPECT_EQ(titles[i + 1]->hAlign, report::HAlign::Center);
    EXPECT_TRUE(titles[i + 1]->font.bold);
  }
  // Every object has a name of its own.
  QStringList names;
  // Names are gathered over all bands of the page, as a lookup by name such as findObject could
  // not tell two equal ones apart.
  for (const auto& band : page.bands)
    for (const auto& object : band.objects) {
      EXPECT_FALSE(names.contains(object->name)) << object->name.toStdString();
      names << object->name;
    }
}

TEST(DynamicReportTest, AStoredTemplateReadsBackAndADamagedOrLaterOneIsToldApart) {
  const report::Report working = generateReport(startingTemplate(), fields(3));
  const QByteArray stored = storedTemplate(working);
  // The stored form is packed, so it must come out smaller than the plain text of the same
  // template.
  EXPECT_LT(stored.size(), report::saveReport(working).size());
  EXPECT_EQ(report::saveReport(templateFromStored(stored)), report::saveReport(working));

  QByteArray damaged = stored;
  // An exclusive or with a mask other than zero always changes the byte, so the copy is sure to
  // differ from the original whatever it held.
  damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x5A);
  const QString damagedText =
      QStringLiteral("El diseño guardado del Reporte Dinámico está dañado y no se puede abrir.");
  // Five ways to be unreadable share one message: a changed byte, a cut-off half, bytes that were
  // never packed, nothing at all, and packed JSON of a different format.
  for (const QByteArray& bytes : {damaged, stored.left(stored.size() / 2), QByteArray("xyz"), QByteArray(),
                                  qCompress(QByteArray("{\"format\":\"otra cosa\"}"))}) {
    EXPECT_EQ(errorOf([&] { templateFromStored(bytes); }), damagedText);
  }
  QByteArray later = report::saveReport(working);
  // Only the format number changes, and the message must quote the 7 found in the template.
  // Without this case apart, a newer template would be reported as damaged.
  later.replace("zentio-report/1", "zentio-report/7");
  EXPECT_EQ(errorOf([&] { templateFromStored(qCompress(later)); }),
            QStringLiteral("La plantilla es de una versión más reciente del generador de reportes (7) y no se puede "
                           "abrir con esta versión."));
}

TEST(DynamicReportTest, TheReportFunctionWritesTheAmountFromAnExpression) {
  report::Report working = generateReport(startingTemplate(), fields(1));
  // With no dataset the band prints once by itself, and with no data field the memo shows its own
  // text, so the expression is all that is evaluated.
  working.findBand(QStringLiteral("MasterData1"))->dataSetName.clear();
  auto* memo = dynamic_cast<MemoObject*>(working.findBand(QStringLiteral("MasterData1"))->objects.front().get());
  memo->dataField.clear();
  // Written in lower case although the function is declared as ValorEscrito, so the call must be
  // found whatever its case.
  memo->text = QStringLiteral("[valorescrito(1234.5)]");
  memo->width = 700;
  report::ReportEngine engine(working);
  db::ClientDataSet company(QStringLiteral("QryGnEmpre"));
  // The header's expressions refer to the company dataset, so it has to exist with its fields; no
  // row is needed for this test.
  company.fieldDefs() = {{QStringLiteral("NOM_EMPR"), db::FieldType::String, 80},
                         {QStringLiteral("NIT_EMPR"), db::FieldType::Float, 0},
                         {QStringLiteral("BMP_REPO"), db::FieldType::Blob, 0}};
  company.createDataSet();
  engine.addDataSet(QStringLiteral("QryGnEmpre"), company);
  // The functions must be registered before prepare(), which is where the expression is evaluated.
  registerReportFunctions(engine);
  // Answers every value the engine asks for with an empty text, so the template's variables need
  // no session behind them.
  engine.OnGetValue = [](const QString&) { return std::optional<db::Variant>(db::Variant(QString())); };
  const report::Document document = engine.prepare();
  ASSERT_EQ(document.pageCount(), 1);
  const auto* text = document.pages[0].text(memo->name);
  ASSERT_NE(text, nullptr);
  // The half of 1234.5 is written as fifty. Only the beginning is compared, so the words after it
  // may vary without failing the test.
  EXPECT_TRUE(text->plainText().startsWith(QStringLiteral("UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA")))
      << text->plainText().toStdString();
}

}  // namespace
}  // namespace zentio::dynreport
