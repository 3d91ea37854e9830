// The graphs library through the tools menu: a graph of the requests drawn as the server counts them, stored in
// GN_DGRAF, written as PNG and PDF, listed in the submenu and opened again with the same chart; edited and
// deleted through its own dialogs.

#include "addin_fixture.h"

#include "ui/services/application.h"

#include <QAbstractAxis>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPieSeries>
#include <QProcess>
#include <QPushButton>

namespace zentio::addins::testing {
namespace {

// What a chart shows: its title, and each series' name with its values by category.
struct ChartContent {
  QString title;
  QStringList categories;
  std::vector<std::pair<QString, QList<qreal>>> series;
  bool operator==(const ChartContent&) const = default;
};

// Flattens a chart into plain values so that two charts can be compared with ==. Bars take their
// categories from the horizontal axis; a pie has no such axis, so its slice labels serve instead.
// A view without a chart gives an empty content.
ChartContent contentOf(QChartView& view) {
  ChartContent content;
  QChart* chart = view.chart();
  if (!chart) return content;
  content.title = chart->title();
  for (QAbstractAxis* axis : chart->axes(Qt::Horizontal)) {
    if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) content.categories = categories->categories();
  }
  for (QAbstractSeries* s : chart->series()) {
    if (auto* bars = qobject_cast<QBarSeries*>(s)) {
      for (QBarSet* set : bars->barSets()) {
        QList<qreal> values;
        // The position in the set is the position in the categories, so value 0 belongs to
        // category 0. The tests index both lists with one counter.
        for (int i = 0; i < set->count(); ++i) values << set->at(i);
        content.series.emplace_back(set->label(), values);
      }
    }
    if (auto* pie = qobject_cast<QPieSeries*>(s)) {
      QList<qreal> values;
      // Label and value are appended in the same pass, which keeps category i and value i on the
      // same slice.
      for (QPieSlice* slice : pie->slices()) {
        content.categories << slice->label();
        values << slice->value();
      }
      // A fixed name given here, not read from the chart; the editing test uses it to tell a pie
      // from bars.
      content.series.emplace_back(QStringLiteral("torta"), values);
    }
  }
  return content;
}

// Keeps the menu's order and shows separators as "-", so comparing one list also confirms the
// positions that the tests trigger by index.
QStringList captions(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

class GraphsTest : public AddinTest {
 protected:
  // The requests of the session's company by registry type, as the server counts them.
  std::map<QString, double> countsByType() {
    // The keys are trimmed because they are looked up with the chart's category labels, where
    // trailing blanks from the column would spoil the match.
    std::map<QString, double> counts;
    // COUNT over a column skips nulls, so a type whose requests all lack COD_EMPL still gets an
    // entry, with 0.
    for (const auto& row : rows(QStringLiteral("SELECT TIP_REGI, COUNT(COD_EMPL) FROM NM_VOREL WHERE COD_EMPR = %1 "
                                               "GROUP BY TIP_REGI")
                                    .arg(ui::application().tag()))) {
      counts[row[0].toString().trimmed()] = row[1].toDouble();
    }
    return counts;
  }
  // A bar graph of the request count by type, stored under a name.
  ChartContent insertGraph(const QString& name) {
    ChartContent drawn;
    // The handler is queued first and runs while the menu action below is being triggered. It
    // fills the local by reference, so the chart is complete before the method returns it.
    dialogs_->answerModal([&](QDialog& form) {
      EXPECT_EQ(form.objectName(), QStringLiteral("FrmGrafica"));
      choose(form, "CmbValor", QStringLiteral("COD_EMPL"));
      choose(form, "CmbGrupo", QStringLiteral("TIP_REGI"));
      // An empty choice means no split by series, so the chart holds one series with one bar per
      // type.
      choose(form, "CmbSerie", QString());
      choose(form, "CmbFuncion", 1);  // Cuenta
      choose(form, "CmbTipo", 0);     // Barras
      control<QLineEdit>(form, "EdtNombre")->setText(name);
      // The box appears during the click on the next line, so its answer must already be waiting.
      dialogs_->answerButton(ui::Button::Ok);  // stored
      control<QPushButton>(form, "BtnGuardar")->click();
      // Read after the name is typed and saved, so the title is included, and before the form is
      // closed.
      drawn = contentOf(*control<QChartView>(form, "ChvGrafica"));
      control<QPushButton>(form, "BtnCerrar")->click();
    });
    form_->Graficas.menu->actions().at(0)->trigger();  // "&Insertar"
    // An answer left over means that an expected form or box never appeared, in which case the
    // handler's checks may not have run at all.
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << shownErrors().toStdString();
    return drawn;
  }
};

TEST_P(GraphsTest, AStoredGraphCountsAsTheServerAndOpensAgainWithTheSameChart) {
  const ChartContent drawn = insertGraph(QStringLiteral("Solicitudes por tipo"));
  EXPECT_EQ(drawn.title, QStringLiteral("Solicitudes por tipo"));
  const std::map<QString, double> counts = countsByType();
  ASSERT_EQ(drawn.series.size(), 1u);
  // Must stop the test on a mismatch, because the loop below indexes by category and relies on the
  // sizes agreeing.
  ASSERT_EQ(drawn.categories.size(), static_cast<qsizetype>(counts.size()));
  for (qsizetype c = 0; c < drawn.categories.size(); ++c) {
    SCOPED_TRACE(drawn.categories[c].toStdString());
    // The lookup by name makes the check independent of the order of the groups. A category the
    // server does not know makes at() throw, which also fails the test.
    EXPECT_EQ(drawn.series[0].second.at(c), counts.at(drawn.categories[c]));
  }

  const auto stored =
      rows(QStringLiteral("SELECT RMT_DGRA, NOM_DGRA, ACT_USUA, ACT_ESTA FROM GN_DGRAF "
                          "WHERE FOR_DGRA = 'ZNmVorel'"));
  ASSERT_EQ(stored.size(), 1u);
  // The first graph gets number 1, the same number that appears as "&1" in its menu caption below.
  EXPECT_EQ(stored[0][0].toInt(), 1);
  EXPECT_EQ(stored[0][1].toString().trimmed(), QStringLiteral("Solicitudes por tipo"));
  EXPECT_EQ(stored[0][2].toString().trimmed(), QStringLiteral("CNOMINA"));
  EXPECT_EQ(stored[0][3].toString(), QStringLiteral("A"));
  // Fixes the layout the other index-based triggers depend on: 0 to 2 are the commands, 3 is the
  // separator, and the stored graphs start at 4.
  EXPECT_EQ(captions(*form_->Graficas.menu),
            (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&1 Solicitudes por tipo"}));

  // Opened from the submenu over the same records, written as a picture and as a page.
  const QString png = dir_.filePath(QStringLiteral("grafica.png"));
  const QString pdf = dir_.filePath(QStringLiteral("grafica.pdf"));
  ChartContent reopened;
  dialogs_->answerModal([&](QDialog& form) {
    reopened = contentOf(*control<QChartView>(form, "ChvGrafica"));
    EXPECT_EQ(control<QLineEdit>(form, "EdtNombre")->text(), QStringLiteral("Solicitudes por tipo"));
    // Each export asks for a file, so each path is queued just before its own click; both files
    // are written before the form closes.
    dialogs_->answerPath(png);
    control<QPushButton>(form, "BtnPng")->click();
    dialogs_->answerPath(pdf);
    control<QPushButton>(form, "BtnPdf")->click();
    control<QPushButton>(form, "BtnCerrar")->click();
  });
  // Position 4 is the first stored graph, after three commands and the separator.
  form_->Graficas.menu->actions().at(4)->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << shownErrors().toStdString();
  // Compares title, categories and values together, so a changed order of the categories would
  // fail as well.
  EXPECT_EQ(reopened, drawn);

  const QImage picture(png);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), QSize(1200, 800));
  QProcess text;
  // The "-" sends the text to standard output. Finding the title and the types this way shows that
  // the page carries them as text and not just as pixels. If the tool cannot be started, the wait
  // returns false and the test fails.
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(30000));
  const QString pageText = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(pageText.contains(QStringLiteral("Solicitudes por tipo"))) << pageText.toStdString();
  for (const auto& [type, count] : counts) EXPECT_TRUE(pageText.contains(type)) << type.toStdString();
}

TEST_P(GraphsTest, EditingRenamesAndRedefinesAStoredGraphAndDeletingAsksFirst) {
  // Two graphs, numbered 1 and 2, let the test show that editing and deleting touch the chosen one
  // and leave the other alone.
  insertGraph(QStringLiteral("Primera"));
  insertGraph(QStringLiteral("Segunda"));

  // Editing opens two forms in turn, the list and then the graph itself, so their handlers are
  // queued in that order.
  dialogs_->answerModal([](QDialog& choose) {
    EXPECT_EQ(choose.objectName(), QStringLiteral("FrmEditarGrafica"));
    auto* list = control<QListWidget>(choose, "LstGraficas");
    // Inside a lambda an ASSERT leaves just the lambda, not the test; the code after the trigger
    // still runs.
    ASSERT_EQ(list->count(), 2);
    // Row 1 is the second graph, the one whose row is checked for the new name below.
    list->setCurrentRow(1);
    control<QPushButton>(choose, "BtnAceptar")->click();
  });
  dialogs_->answerModal([this](QDialog& form) {
    control<QLineEdit>(form, "EdtNombre")->setText(QStringLiteral("Segunda en torta"));
    testing::choose(form, "CmbTipo", 2);  // Torta
    // Saving over a stored graph takes two answers where a new graph took one: Yes to the
    // question, then Ok to the message. The check for pending answers proves that both were asked
    // for.
    dialogs_->answerButton(ui::Button::Yes).answerButton(ui::Button::Ok);
    control<QPushButton>(form, "BtnGuardar")->click();
    control<QPushButton>(form, "BtnCerrar")->click();
  });
  form_->Graficas.menu->actions().at(2)->trigger();  // "E&ditar"
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << shownErrors().toStdString();
  // Sorting by number puts the untouched graph at index 0 and the edited one at index 1.
  auto stored = rows(QStringLiteral("SELECT RMT_DGRA, NOM_DGRA, ACT_ESTA FROM GN_DGRAF ORDER BY RMT_DGRA"));
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1][1].toString().trimmed(), QStringLiteral("Segunda en torta"));
  // The state column tells the two apart: "M" on the row that was edited, "A" on the one that was
  // just inserted.
  EXPECT_EQ(stored[1][2].toString(), QStringLiteral("M"));
  EXPECT_EQ(stored[0][2].toString(), QStringLiteral("A"));

  // The edited graph opens as a pie with the counts by type.
  ChartContent pie;
  dialogs_->answerModal([&](QDialog& form) {
    pie = contentOf(*control<QChartView>(form, "ChvGrafica"));
    control<QPushButton>(form, "BtnCerrar")->click();
  });
  // The stored graphs start at position 4, so the second one is 4 + 1 = 5.
  form_->Graficas.menu->actions().at(5)->trigger();
  ASSERT_EQ(pie.series.size(), 1u);
  EXPECT_EQ(pie.series[0].first, QStringLiteral("torta"));
  EXPECT_EQ(pie.categories.size(), static_cast<qsizetype>(countsByType().size()));

  // Deleting: a No keeps the graph, a Yes deletes it.
  for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
    SCOPED_TRACE(static_cast<int>(answer));
    dialogs_->answerModal([this, answer](QDialog& choose) {
      EXPECT_EQ(choose.objectName(), QStringLiteral("FrmEliminarGrafica"));
      // Row 0 is the first graph in both rounds, because the No of the first round must have left
      // the list unchanged.
      control<QListWidget>(choose, "LstGraficas")->item(0)->setSelected(true);
      dialogs_->answerButton(answer);
      control<QPushButton>(choose, "BtnAceptar")->click();
    });
    form_->Graficas.menu->actions().at(1)->trigger();  // "&Eliminar"
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << shownErrors().toStdString();
  }
  stored = rows(QStringLiteral("SELECT RMT_DGRA FROM GN_DGRAF"));
  ASSERT_EQ(stored.size(), 1u);
  // The surviving graph keeps number 2: nothing is renumbered, and its caption below still reads
  // "&2" although it has moved up to position 4.
  EXPECT_EQ(stored[0][0].toInt(), 2);
  EXPECT_EQ(captions(*form_->Graficas.menu),
            (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&2 Segunda en torta"}));
}

TEST_P(GraphsTest, SumsAndAveragesBySeriesAreThoseTheServerComputes) {
  // Pairs the index in the function list with the SQL aggregate it must match. Index 1, the count,
  // is covered by the stored graph's test.
  const struct {
    int function;
    const char* aggregate;
  } cases[] = {{0, "SUM"}, {2, "AVG"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aggregate);
    std::map<std::pair<QString, QString>, double> expected;
    // Rows without COD_EMPL are filtered out, so a pair made up solely of such rows is missing
    // from the map and its bar is expected to be 0.
    for (const auto& row : rows(QStringLiteral("SELECT TIP_REGI, TIP_DOCU, %1(COD_EMPL) FROM NM_VOREL WHERE COD_EMPR = "
                                               "%2 AND COD_EMPL IS NOT NULL GROUP BY TIP_REGI, TIP_DOCU")
                                    .arg(QLatin1String(c.aggregate))
                                    .arg(ui::application().tag()))) {
      expected[{row[0].toString().trimmed(), row[1].toString().trimmed()}] = row[2].toDouble();
    }
    // With an empty map the comparisons below would prove nothing about the aggregates.
    ASSERT_FALSE(expected.empty());
    ChartContent drawn;
    dialogs_->answerModal([&](QDialog& form) {
      choose(form, "CmbValor", QStringLiteral("COD_EMPL"));
      choose(form, "CmbGrupo", QStringLiteral("TIP_REGI"));
      choose(form, "CmbSerie", QStringLiteral("TIP_DOCU"));
      choose(form, "CmbFuncion", c.function);
      drawn = contentOf(*control<QChartView>(form, "ChvGrafica"));
      // Closed without saving on purpose; the check after the loop relies on no graph having been
      // stored.
      control<QPushButton>(form, "BtnCerrar")->click();
    });
    form_->Graficas.menu->actions().at(0)->trigger();
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << shownErrors().toStdString();
    std::size_t nonZero = 0;
    for (const auto& [series, values] : drawn.series) {
      for (qsizetype i = 0; i < drawn.categories.size(); ++i) {
        const auto at = expected.find({drawn.categories[i], series});
        // The chart is a full grid of types by documents, while the query returns just the pairs
        // that exist. With 3 types, 2 documents and 4 existing pairs, 4 bars are compared with the
        // server and the other 2 must be 0.
        if (at == expected.end()) {
          EXPECT_EQ(values.at(i), 0.0) << "no request of that type and document";
          continue;
        }
        ++nonZero;
        // Averages can be fractions that the server and the chart round differently, hence a
        // tolerance instead of the exact comparison used for counts.
        EXPECT_NEAR(values.at(i), at->second, 1e-6) << drawn.categories[i].toStdString() << " " << series.toStdString();
      }
    }
    // Counts matched pairs, whatever their value. Without this check a chart that dropped a whole
    // series would pass, since the loop visits just what was drawn.
    EXPECT_EQ(nonZero, expected.size());
  }
  EXPECT_TRUE(rows(QStringLiteral("SELECT * FROM GN_DGRAF")).empty()) << "a graph closed unsaved is not stored";

  // Without records there is nothing to draw: the library says so and opens no form.
  main_.close();
  // No handler is queued, because a message is expected here in place of the form.
  form_->Graficas.menu->actions().at(0)->trigger();
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("No ha seleccionado registros para Graficar.")))
      << shownErrors().toStdString();
}

ZENTIO_ADDIN_ENGINES(GraphsTest);

}  // namespace
}  // namespace zentio::addins::testing
