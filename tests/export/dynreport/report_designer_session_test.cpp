// The report designer driven by events as a user drives it: a memo added to the generated layout, moved with the
// mouse and the arrow keys, its font changed, undone and redone, saved, and the stored template opened again;
// cancelling puts the template back; odd templates open without harm.

#include "export/dynreport/dynamic_report.h"
#include "report/template_json.h"
#include "report/ui/designer_canvas.h"
#include "report/ui/report_designer.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace zentio::dynreport {
namespace {

using report::MemoObject;
using report::ReportDesigner;

QAction* action(ReportDesigner& designer, const char* name) {
  auto* found = designer.findChild<QAction*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

QPoint centreOf(ReportDesigner& designer, const report::Band& band, const report::ReportObject& object) {
  return designer.canvas().objectRect(band, object).center().toPoint();
}

TEST(ReportDesignerSessionTest, AMemoIsAddedMovedRestyledUndoneSavedAndReopened) {
  ui::ScopedScriptedDialogs dialogs;
  report::Report working = generateReport(startingTemplate(), {{"Código", "COD_EMPL"}, {"Nombres", "NOM_EMPL"}});
  ReportDesigner designer(working);
  designer.show();
  ASSERT_TRUE(designer.select(QStringLiteral("MasterData1")));
  action(designer, "ActTexto")->trigger();
  ASSERT_EQ(designer.selection().size(), 1u);
  auto* memo = dynamic_cast<MemoObject*>(designer.selection().front());
  ASSERT_NE(memo, nullptr);
  const QString name = memo->name;
  report::Band* band = working.findBand(QStringLiteral("MasterData1"));
  ASSERT_EQ(designer.currentBand(), band);
  EXPECT_EQ(band->objects.back().get(), memo);

  // Dragged 80 screen pixels right: at zoom 1 the designer's pixels are the screen's, snapped to the grid of 8.
  report::DesignerCanvas& canvas = designer.canvas();
  const double left = memo->left;
  const QPoint from = centreOf(designer, *band, *memo);
  QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
  QTest::mouseMove(&canvas, from + QPoint(40, 0));
  QTest::mouseMove(&canvas, from + QPoint(80, 0));
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, from + QPoint(80, 0));
  EXPECT_NEAR(memo->left, designer.snap(left + 80 / canvas.scale()), 1e-6);
  const double dragged = memo->left;
  // The arrow keys move by one grid step, Shift+arrow widens it.
  canvas.setFocus();
  QTest::keyClick(&canvas, Qt::Key_Right);
  EXPECT_NEAR(memo->left, dragged + designer.gridStep(), 1e-9);
  const double width = memo->width;
  QTest::keyClick(&canvas, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_NEAR(memo->width, width + designer.gridStep(), 1e-9);

  // The font through the property panel.
  auto* bold = designer.findChild<QCheckBox*>(QStringLiteral("ChkNegrita"));
  auto* size = designer.findChild<QDoubleSpinBox*>(QStringLiteral("EdtTamano"));
  ASSERT_TRUE(bold && size);
  EXPECT_FALSE(memo->font.bold);
  bold->click();
  EXPECT_TRUE(memo->font.bold);
  size->setValue(14);
  EXPECT_DOUBLE_EQ(memo->font.pointSize, 14);
  auto* text = designer.findChild<QLineEdit*>(QStringLiteral("EdtText"));
  text->setFocus();
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("Total: [COUNT(MasterData1)]"));
  EXPECT_EQ(memo->text, QStringLiteral("Total: [COUNT(MasterData1)]"));

  // Undo steps back through the edits, redo forward again; the objects are found again by name.
  const auto current = [&]() { return working.find<MemoObject>(name); };
  while (current() && current()->text != QStringLiteral("Texto")) action(designer, "ActDeshacer")->trigger();
  ASSERT_NE(current(), nullptr);
  EXPECT_DOUBLE_EQ(current()->font.pointSize, 14);
  action(designer, "ActDeshacer")->trigger();
  EXPECT_NE(current()->font.pointSize, 14);
  action(designer, "ActDeshacer")->trigger();
  EXPECT_FALSE(current()->font.bold);
  action(designer, "ActRehacer")->trigger();
  action(designer, "ActRehacer")->trigger();
  EXPECT_TRUE(current()->font.bold);
  EXPECT_DOUBLE_EQ(current()->font.pointSize, 14);
  EXPECT_EQ(current()->text, QStringLiteral("Texto"));
  EXPECT_NEAR(current()->left, dragged + designer.gridStep(), 1e-9);

  designer.findChild<QPushButton*>(QStringLiteral("BtnGuardar"))->click();
  EXPECT_EQ(designer.result(), QDialog::Accepted);
  EXPECT_TRUE(dialogs->requests().empty()) << "saving asks nothing";

  // Stored and opened again: the memo is where and as it was left.
  report::Report reopened = templateFromStored(storedTemplate(working));
  ReportDesigner again(reopened);
  ASSERT_TRUE(again.select(name));
  EXPECT_EQ(again.findChild<QLineEdit*>(QStringLiteral("EdtText"))->text(), QStringLiteral("Texto"));
  EXPECT_TRUE(again.findChild<QCheckBox*>(QStringLiteral("ChkNegrita"))->isChecked());
  EXPECT_NEAR(again.findChild<QDoubleSpinBox*>(QStringLiteral("EdtLeft"))->value(), dragged + designer.gridStep(),
              1e-9);
}

TEST(ReportDesignerSessionTest, CancellingWithoutKeepingPutsTheTemplateBackAndSelectionsWorkOnSeveralObjects) {
  ui::ScopedScriptedDialogs dialogs;
  report::Report working = generateReport(startingTemplate(), {{"A", "A"}, {"B", "B"}, {"C", "C"}});
  const QByteArray before = report::saveReport(working);
  ReportDesigner designer(working);
  designer.show();
  report::Band* data = working.findBand(QStringLiteral("MasterData1"));
  report::DesignerCanvas& canvas = designer.canvas();
  // Shift-click adds to the selection; aligning to the first gives every one its top and its width.
  QTest::mouseClick(&canvas, Qt::LeftButton, {}, centreOf(designer, *data, *data->objects[0]));
  QTest::mouseClick(&canvas, Qt::LeftButton, Qt::ShiftModifier, centreOf(designer, *data, *data->objects[2]));
  ASSERT_EQ(designer.selection().size(), 2u);
  data->objects[0]->top = 4;
  designer.commit();
  action(designer, "ActAlinArriba")->trigger();
  EXPECT_DOUBLE_EQ(data->objects[2]->top, 4);
  // A rubber band over the band's left half takes the first two columns.
  const QRectF area = canvas.bandRect(*data);
  QTest::mousePress(&canvas, Qt::LeftButton, {},
                    QPoint(static_cast<int>(area.left()) + 2, static_cast<int>(area.top()) + 1));
  QTest::mouseMove(&canvas, QPoint(static_cast<int>(area.center().x()), static_cast<int>(area.bottom()) - 1));
  QTest::mouseRelease(&canvas, Qt::LeftButton, {},
                      QPoint(static_cast<int>(area.center().x()), static_cast<int>(area.bottom()) - 1));
  EXPECT_EQ(designer.selection().size(), 2u);
  QTest::keyClick(&canvas, Qt::Key_Delete);
  EXPECT_EQ(data->objects.size(), 1u);
  // Dragged up over the column titles, the last column goes into their band; pushed far down with the arrows it
  // stays inside it.
  report::Band* titles = working.findBand(QStringLiteral("Header1"));
  const size_t titleCount = titles->objects.size();
  report::ReportObject* last = data->objects.front().get();
  const QPoint from = centreOf(designer, *data, *last);
  const QPoint to(from.x(), static_cast<int>(canvas.bandRect(*titles).center().y()));
  QTest::mousePress(&canvas, Qt::LeftButton, {}, from);
  QTest::mouseMove(&canvas, (from + to) / 2);
  QTest::mouseMove(&canvas, to);
  QTest::mouseRelease(&canvas, Qt::LeftButton, {}, to);
  EXPECT_TRUE(data->objects.empty());
  ASSERT_EQ(titles->objects.size(), titleCount + 1);
  EXPECT_EQ(titles->objects.back().get(), last);
  EXPECT_EQ(designer.currentBand(), titles);
  for (int i = 0; i < 10; ++i) QTest::keyClick(&canvas, Qt::Key_Down);
  EXPECT_DOUBLE_EQ(last->top, std::max(0.0, titles->height - last->height));

  dialogs->answerButton(ui::Button::No);
  designer.findChild<QPushButton*>(QStringLiteral("BtnCancelar"))->click();
  ASSERT_EQ(dialogs->requests().size(), 1u);
  EXPECT_EQ(dialogs->requests()[0].text, QStringLiteral("¿Desea guardar los cambios del diseño del reporte?"));
  EXPECT_EQ(report::saveReport(working), before);
}

TEST(ReportDesignerSessionTest, OddTemplatesOpenAndTakeEveryCommand) {
  ui::ScopedScriptedDialogs dialogs;
  report::Report empty;
  report::Report odd = startingTemplate();
  report::Band& zero = odd.pages.front().addBand(report::BandKind::Summary, QStringLiteral("Resumen"), 0);
  auto& stray = zero.add<report::ShapeObject>(QStringLiteral("Fuera"), -50, 9000, -10, 0);
  stray.frame.setAll(true);
  odd.pages.front().paperWidth = 0;
  report::Report mm;  // a template in millimetres, as the card layouts are
  mm.addPage().addBand(report::BandKind::MasterData, QStringLiteral("MasterData1"), 20);
  for (report::Report* r : {&empty, &odd, &mm}) {
    ReportDesigner designer(*r);
    designer.show();
    designer.canvas().setZoom(2);
    designer.canvas().repaint();
    for (const char* name :
         {"ActTexto", "ActImagen", "ActRectangulo", "ActLinea", "ActAlinIzquierda", "ActCentrar", "ActMismoAncho",
          "ActAcercar", "ActAlejar", "ActCuadricula", "ActEliminar", "ActDeshacer", "ActRehacer", "ActVistaPrevia"})
      action(designer, name)->trigger();
    QTest::keyClick(&designer.canvas(), Qt::Key_Tab);
    QTest::keyClick(&designer.canvas(), Qt::Key_Down);
    QTest::mouseClick(&designer.canvas(), Qt::LeftButton, {}, QPoint(30, 30));
    designer.canvas().repaint();
    EXPECT_FALSE(r->pages.empty());
  }
}

}  // namespace
}  // namespace zentio::dynreport
