// A session of personnel staff on the card screen, against the real server on
// both engines and only through the screen's own controls: a user with the
// insert and edit rights (not maintenance) starts an employee request from the
// person list and loads the person's photo, starts a visitor request typing the
// person's data and choosing the unit from the unit list, narrows the list with
// query by example and prints the portrait card of what the list shows.

#include "card_form_fixture.h"

#include "cardrequest/layouts/frx_report1.h"
#include "cardrequest/tfrmnmimpca.h"
#include "framework/master_form_rights.h"
#include "framework/tcaptura.h"
#include "framework/tzpfield.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tdbcmbcodigobox.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>

#include <set>

namespace zentio::cardrequest::testing {
namespace {

using ui::NavigateBtn;

// A person of company 1 without any request yet, with one active contract.
constexpr double kEmployee = 79123757;
// A visitor nobody has asked a card for before.
constexpr double kVisitor = 1099887766;

// Fixed notation without decimals: by default QString::number keeps six significant digits, so
// 79123757 would become "7.91238e+07" and match neither the SQL text nor what a field shows.
QString plain(double identification) {
  return QString::number(identification, 'f', 0);
}

// Sends a press and a release for each character straight to the widget. The key code comes from
// the capital, because Qt's letter key codes are those of the capital letters, while the event's
// text keeps the character as written. sendEvent returns once the event has been handled, so each
// key has taken effect before the next one is sent.
void typeKeys(QWidget& target, const QString& text) {
  for (const QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
    QApplication::sendEvent(&target, &release);
  }
}

// Types one criterion into the criteria dialog's row of a field, as the user
// does: the first key opens the cell editor, the rest go to it.
void typeCriterion(QDialog& dialog, const QString& fieldName, const QString& text) {
  auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("GrdQbe"));
  ASSERT_NE(grid, nullptr);
  int row = -1;
  for (int r = 0; r < grid->rowCount(); ++r) {
    // Column 3 names the field, either bare or qualified by a table. The dot is part of the suffix
    // compared, so "T.COD_EMPL" matches COD_EMPL but a longer name that merely ends in the same
    // letters does not. If several rows match, the last one is used.
    const QString reference = grid->item(r, 3)->text();
    if (reference == fieldName || reference.endsWith(QLatin1Char('.') + fieldName)) row = r;
  }
  // A failed ASSERT leaves only this helper, not the test: the calling handler still goes on to
  // accept the dialog, so the modal loop ends and the failure is reported.
  ASSERT_GE(row, 0) << "no criteria row for " << fieldName.toStdString();
  // Column 1 takes the criterion. The cell has to be current before the first key, since that key
  // is sent to the grid and not to a cell.
  grid->setCurrentCell(row, 1);
  // For "79123757" the grid gets "7", which opens the editor, and the editor gets "9123757".
  // Sending the whole text to the grid would not follow the keys to where they go for a user.
  typeKeys(*grid, text.left(1));
  QLineEdit* editor = nullptr;
  // The grid can hold more than one editor of this name, so the visible one is taken as the one
  // just opened.
  for (QLineEdit* open : grid->findChildren<QLineEdit*>(QStringLiteral("InplaceEditor"))) {
    if (open->isVisible()) editor = open;
  }
  ASSERT_NE(editor, nullptr) << "typing did not open the cell editor";
  typeKeys(*editor, text.mid(1));
}

// Closes either kind of dialog, criteria or list, through its own accept button, so the dialog's
// checks and its handing over of the result run as they do for the user.
void accept(QDialog& dialog) {
  auto* button = dialog.findChild<QPushButton*>(QStringLiteral("BtnAceptar"));
  ASSERT_NE(button, nullptr);
  button->click();
}

// Runs the form as one fixed user and replaces its report display with a capture: a print ends in
// the fields below, where the test can compare it with the grid.
class PersonnelSessionTest : public CardFormTest {
 protected:
  void SetUp() override {
    // The print keeps its local logo copy under the per-user cache folder: one
    // of this test's own.
    ASSERT_TRUE(cache_.isValid() && files_.isValid());
    // The variable is changed before the base fixture starts, so whatever the base sets up already
    // sees this test's folder.
    savedCache_ = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache_.path().toLocal8Bit());
    CardFormTest::SetUp();
    // A skip or a fatal failure in the base SetUp returns only from that function. Without this
    // check the form would be started on a fixture that is not ready.
    if (IsSkipped() || HasFatalFailure()) return;
    startAs(QStringLiteral("CNOMINA"), QStringLiteral("C"));
    // The form calls this in place of showing the print. Each page adds exactly one entry to
    // cardNames_, the texts of its name boxes joined, and a page without such a box adds an empty
    // one, so the number of entries still equals the number of pages added.
    form().showReport = [this](const QString& layout, const report::Document& document, bool) {
      shownLayout_ = layout;
      shownCards_ = document.pageCount();
      for (const report::PageModel& page : document.pages) {
        QString name;
        for (const report::TextBox* box : page.texts(FrxReport1::kName)) name += box->plainText();
        cardNames_ << name;
      }
    };
  }
  // The base is taken down first, while the variable still points to this test's folder. The
  // folder itself goes later, when the fixture object and its QTemporaryDir members are destroyed.
  void TearDown() override {
    CardFormTest::TearDown();
    qputenv("XDG_CACHE_HOME", savedCache_);
  }

  // Clicking a disabled Qt button does nothing, so a missing right would surface only later as a
  // wrong data set state. The check makes it fail here, with the button's name.
  void press(NavigateBtn which) {
    QToolButton* button = form().ZNvgdrFrm->button(which);
    ASSERT_TRUE(button->isEnabled()) << ui::TZNavegador::buttonName(which).toStdString() << " is disabled";
    button->click();
  }
  // A read-only edit is reported at once by name, rather than later as a wrong stored value.
  void type(ui::TDBEdit& edit, const QString& text) {
    ASSERT_FALSE(edit.isReadOnly()) << edit.objectName().toStdString();
    edit.setFocus();
    typeKeys(edit, text);
  }
  // Finds the entry by its code, not by its position or text. In a Qt combo box setCurrentIndex
  // does not emit activated, which is kept for a choice made by the user, so the signal is emitted
  // here to run what depends on such a choice.
  void choose(ui::TDBCmbCodigoBox& box, const QString& code) {
    const int index = box.indexOfCodigo(code);
    ASSERT_GE(index, 0) << code.toStdString();
    box.setCurrentIndex(index);
    emit box.activated(index);
  }
  // Reads the request from the server and not from the form's data set, so it sees only what was
  // really written. The query has no order, so it relies on the person having a single request in
  // company 1. A null RMT_SOLI is what the test takes as "no request yet".
  db::Variant stored(const QString& column, double identification) {
    return scalar(QStringLiteral("SELECT %1 FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = %2")
                      .arg(column, plain(identification)));
  }
  // Trimmed so that blanks padding a column do not count in the comparisons.
  QString storedText(const QString& column, double identification) {
    return stored(column, identification).toString().trimmed();
  }
  // The expected personal data comes from the person's own tables, which keeps the test
  // independent of the names and blood groups in the demo data.
  QString master(const QString& table, const QString& column, double identification) {
    return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE COD_EMPR = 1 AND COD_EMPL = %3")
                      .arg(column, table, plain(identification)))
        .toString()
        .trimmed();
  }
  void expectNoErrors() { EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString(); }

  QTemporaryDir cache_;
  QTemporaryDir files_;
  QByteArray savedCache_;
  QString shownLayout_;
  // Stays at -1 if the print never reached showReport, which tells that case from a document
  // without pages.
  int shownCards_ = -1;
  QStringList cardNames_;  // the name printed on each card, page by page
};

// One continuous session in which each step needs the ones before it. All numbers are counted from
// the highest one at the start: with 2 as the highest, the employee gets 3, the visitor 4 and the
// demo visitor, numbered only while printing, 5.
TEST_P(PersonnelSessionTest, TwoNewRequestsFilteredAndPrintedAsPortraitCards) {
  const framework::MasterFormRights& rights = framework::masterFormRights();
  EXPECT_EQ(rights.insert, QStringLiteral("S"));
  EXPECT_EQ(rights.edit, QStringLiteral("S"));
  EXPECT_FALSE(rights.auditor);
  // Has to be read before the first insert, as every later number is expected relative to it.
  const int highest = scalar(QStringLiteral("SELECT MAX(NRO_CARN) FROM NM_VOREL WHERE COD_EMPR = 1")).toInt();
  ASSERT_GT(highest, 0);
  // The employee must have no request at the start, otherwise the single-row reads through
  // stored() could return an older one.
  ASSERT_TRUE(stored(QStringLiteral("RMT_SOLI"), kEmployee).isNull());

  // The employee: the person list opens with the criteria dialog, the user
  // narrows it to one identification and takes the row.
  press(NavigateBtn::nbInsert);
  ASSERT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Insert);
  int listed = -1;
  // Both answers are prepared before the button is clicked, because the click returns only when
  // the modal dialogs have closed. The count is taken inside the handler, while the list still
  // exists.
  dialogs().answerModal([&](QDialog& shown) {
    // The cast to a reference throws if a dialog of another class appears, so a wrong dialog
    // cannot pass for the list.
    auto& list = dynamic_cast<framework::TCaptura&>(shown);
    listed = list.CdsTmp().recordCount();
    ASSERT_TRUE(list.CdsTmp().locate(QStringLiteral("COD_EMPL"), db::Variant(kEmployee)));
    accept(shown);
  });
  // The identification typed here is what brings the list down to the single row counted in the
  // list's handler.
  dialogs().answerModal([](QDialog& criteria) {
    typeCriterion(criteria, QStringLiteral("COD_EMPL"), plain(kEmployee));
    accept(criteria);
  });
  form().ZPFCodEmpl->click();
  expectNoErrors();
  EXPECT_EQ(listed, 1) << "the criteria narrowed the list";
  EXPECT_EQ(form().DBEdtCodEmpl->text(), plain(kEmployee));
  EXPECT_EQ(form().DBEdtNomEmpl->text(), master(QStringLiteral("BI_EMPLE"), QStringLiteral("NOM_EMPL"), kEmployee));
  EXPECT_EQ(form().DBEdtNroCont->text(), scalar(QStringLiteral("SELECT NRO_CONT FROM NM_CONTR WHERE "
                                                               "COD_EMPR = 1 AND IND_ACTI = 'A' AND "
                                                               "COD_EMPL = ") +
                                                plain(kEmployee))
                                             .toString()
                                             .trimmed());
  EXPECT_FALSE(form().DBEdtDtfNmbNive->text().isEmpty()) << "the contract's unit is named";
  // The number is already offered before the post: the highest one plus one.
  EXPECT_EQ(form().DBEdit1->text(), QString::number(highest + 1));
  // The choice behind button 5 is the one read back after the post as TIP_CARN "E".
  form().DBRgrTipCarn->button(5)->click();

  // Its photo, from a bitmap of the smallest size accepted.
  QImage portrait(354, 472, QImage::Format_RGB888);
  portrait.fill(QColor(200, 120, 40));
  const QString photoPath = files_.filePath(QStringLiteral("foto_empleado.bmp"));
  ASSERT_TRUE(portrait.save(photoPath, "BMP"));
  QFile photoFile(photoPath);
  ASSERT_TRUE(photoFile.open(QIODevice::ReadOnly));
  // The bytes are kept exactly as the file has them, since the stored photo is compared byte by
  // byte and a second encoding of the image need not be identical.
  const QByteArray photo = photoFile.readAll();
  // The path is prepared before the click, which opens the file dialog and waits for it.
  dialogs().answerFiles({photoPath});
  form().SpdBtnFoto->click();
  expectNoErrors();
  EXPECT_EQ(form().Foto().image().size(), QSize(354, 472));

  press(NavigateBtn::nbPost);
  expectNoErrors();
  // Browse means the post went through: a refused record would still be in an editing state.
  ASSERT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
  // The test never chose TIP_REGI for this request, so "E" is the value a new request starts with.
  EXPECT_EQ(storedText(QStringLiteral("TIP_REGI"), kEmployee), QStringLiteral("E"));
  EXPECT_EQ(storedText(QStringLiteral("TIP_CARN"), kEmployee), QStringLiteral("E"));
  EXPECT_EQ(storedText(QStringLiteral("ACT_USUA"), kEmployee), QStringLiteral("CNOMINA"));
  EXPECT_EQ(storedText(QStringLiteral("APE_EMPL"), kEmployee),
            master(QStringLiteral("BI_EMPLE"), QStringLiteral("APE_EMPL"), kEmployee));
  EXPECT_EQ(storedText(QStringLiteral("GRU_SANG"), kEmployee),
            master(QStringLiteral("BI_DATAD"), QStringLiteral("GRU_SANG"), kEmployee));
  // The photo is kept by person in BI_FOEMP, not in the request, and must arrive there unchanged.
  EXPECT_EQ(scalar(QStringLiteral("SELECT FOT_EMPL FROM BI_FOEMP WHERE "
                                  "COD_EMPR = 1 AND COD_EMPL = ") +
                   plain(kEmployee))
                .toBytes(),
            photo);
  // Company 1 keeps photo files: the post wrote the person's file into the
  // shared folder.
  const QString photoCopy = storedText(QStringLiteral("RUT_FOFI"), kEmployee);
  // Both paths are normalised first, so doubled separators in the configured folder make no
  // difference. The name is the identification alone: 79123757.bmp.
  EXPECT_EQ(QDir::cleanPath(photoCopy), QDir::cleanPath(QDir(photoFolder()).filePath(plain(kEmployee) + ".bmp")));
  // An image that cannot be read has size 0 x 0, so this also shows that the file exists and is a
  // picture.
  EXPECT_EQ(QImage(photoCopy).size(), QSize(354, 472));

  // The visitor: typed in, the unit taken from the unit list.
  press(NavigateBtn::nbInsert);
  // Has to come before any typing: the external type sets the document and card types by itself
  // and turns the person list off, as the next checks show. The stored row then has TIP_DOCU "C"
  // for index 1 and TIP_CARN "X" for index 4.
  form().DBRgrTipRegi->button(1)->click();
  EXPECT_EQ(form().DBRgrTipDocu->itemIndex(), 1);
  EXPECT_EQ(form().DBRgrTipCarn->itemIndex(), 4);
  EXPECT_FALSE(form().ZPFCodEmpl->isEnabled());
  type(*form().DBEdtCodEmpl, plain(kVisitor));
  type(*form().DBEdtNomEmpl, QStringLiteral("LUCIA"));
  type(*form().DBEdtApeEmpl, QStringLiteral("PROVEEDORA RIOS"));
  type(*form().DBEdtNomEmpr, QStringLiteral("SUMINISTROS ANDINOS"));
  choose(*form().DBCmbGruSang, QStringLiteral("AB"));
  choose(*form().DBCmbFacSang, QStringLiteral("RH-"));
  QString unit;
  QString unitName;
  // Only one answer is prepared, as this list opens without a criteria dialog.
  dialogs().answerModal([&](QDialog& shown) {
    auto& list = dynamic_cast<framework::TCaptura&>(shown);
    ASSERT_GT(list.CdsTmp().recordCount(), 1) << "the unit list opens filled";
    // With more than one row, the last is not the first, so a choice that ignored the row picked
    // would give another unit. The values are read before accepting, while the list is still open.
    list.CdsTmp().last();
    unit = list.CdsTmp().fieldByName(QStringLiteral("RMT_ANIV")).asString();
    unitName = list.CdsTmp().fieldByName(QStringLiteral("NOM_NIVE")).asString().trimmed();
    accept(shown);
  });
  ASSERT_TRUE(form().ZPFRmtNive->isEnabled());
  form().ZPFRmtNive->click();
  expectNoErrors();
  EXPECT_EQ(form().DBEdtRmtNive->text(), unit);
  EXPECT_EQ(form().DBEdtDtfNmbNive->text().trimmed(), unitName);
  // Two above the start, because the employee's request was posted with the number before it.
  EXPECT_EQ(form().DBEdit1->text(), QString::number(highest + 2));
  press(NavigateBtn::nbPost);
  expectNoErrors();
  ASSERT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
  // The texts expected in the row. NRO_CONT was never typed: a visitor without a contract is
  // stored with "0".
  const std::vector<std::pair<const char*, QString>> visitor = {{"TIP_REGI", QStringLiteral("X")},
                                                                {"TIP_DOCU", QStringLiteral("C")},
                                                                {"TIP_CARN", QStringLiteral("X")},
                                                                {"NRO_CONT", QStringLiteral("0")},
                                                                {"NOM_EMPL", QStringLiteral("LUCIA")},
                                                                {"APE_EMPL", QStringLiteral("PROVEEDORA RIOS")},
                                                                {"NOM_EMPR", QStringLiteral("SUMINISTROS ANDINOS")},
                                                                {"GRU_SANG", QStringLiteral("AB")},
                                                                {"FAC_SANG", QStringLiteral("RH-")},
                                                                {"RMT_NIVE", unit},
                                                                {"ACT_USUA", QStringLiteral("CNOMINA")}};
  for (const auto& [column, value] : visitor) {
    EXPECT_EQ(storedText(QString::fromLatin1(column), kVisitor), value) << column;
  }

  // Only the visitors: the criteria dialog of the screen's query-by-example
  // button.
  dialogs().answerModal([](QDialog& criteria) {
    typeCriterion(criteria, QStringLiteral("TIP_REGI"), QStringLiteral("X"));
    accept(criteria);
  });
  form().DBQbe1->click();
  expectNoErrors();
  // Counted on the server, independently of the grid, so a filter that drops or adds rows shows as
  // a difference.
  const int visitors = scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 "
                                             "AND TIP_REGI = 'X'"))
                           .toInt();
  ASSERT_EQ(visitors, 2) << "the demo visitor and the new one";
  // The model holds what the list shows. Its columns are read by position: 0 the request's
  // sequence, 2 the identification, 3 the name, so reordering the grid's columns breaks the loop
  // below.
  const QAbstractItemModel& grid = *form().DBGFrm->model();
  ASSERT_EQ(grid.rowCount(), visitors);
  std::set<QString> shownPeople;
  std::vector<int> sequences;
  QStringList shownNames;
  for (int row = 0; row < grid.rowCount(); ++row) {
    shownNames << grid.index(row, 3).data().toString().trimmed();
    shownPeople.insert(grid.index(row, 2).data().toString().remove(QLatin1Char('.')).remove(QLatin1Char(',')));
    sequences.push_back(grid.index(row, 0).data().toInt());
  }
  EXPECT_TRUE(shownPeople.count(plain(kVisitor))) << "the new visitor is listed";
  EXPECT_FALSE(shownPeople.count(plain(kEmployee))) << "the employee is filtered out";

  // The portrait card of what the list shows: the demo visitor without a number
  // gets the next one.
  dialogs().answerModal([](QDialog& shown) {
    auto& faces = dynamic_cast<TFrmNmImpCa&>(shown);
    // The button's name is built from the face's constant. The face must be chosen before
    // accepting, as the dialog closes with the choice it has.
    faces.findChild<QRadioButton*>(QStringLiteral("RdgCara_%1").arg(TFrmNmImpCa::kMedida))->click();
    faces.BtnAceptar->click();
  });
  form().BitBtnImprimir->click();
  expectNoErrors();
  EXPECT_EQ(shownLayout_, FrxReport1::kReportName);
  EXPECT_EQ(shownCards_, visitors) << "one card per request on screen";
  ASSERT_EQ(cardNames_.size(), shownNames.size());
  for (const QString& name : shownNames) {
    // An empty text is contained in every card name, so the filter below would prove nothing for
    // it.
    ASSERT_FALSE(name.isEmpty());
    // filter() looks for the name anywhere in the text, so a card may print more than the name,
    // but exactly one card may contain it.
    EXPECT_EQ(cardNames_.filter(name).size(), 1) << name.toStdString() << " in " << cardNames_.join(u'|').toStdString();
  }
  // Printing must leave numbers already given as they are, including that of the employee, who was
  // not printed.
  EXPECT_EQ(stored(QStringLiteral("NRO_CARN"), kEmployee).toInt(), highest + 1);
  EXPECT_EQ(stored(QStringLiteral("NRO_CARN"), kVisitor).toInt(), highest + 2);
  std::set<int> numbers;
  // Goes by the sequences the grid showed, so exactly the printed requests are checked, whichever
  // persons they belong to.
  for (int sequence : sequences) {
    const db::Variant number =
        scalar(QStringLiteral("SELECT NRO_CARN FROM NM_VOREL WHERE COD_EMPR = 1 AND RMT_SOLI = %1").arg(sequence));
    ASSERT_FALSE(number.isNull()) << "request " << sequence << " was printed without a number";
    numbers.insert(number.toInt());
  }
  // Two requests yielding two distinct numbers also rules out a shared one. With 2 as the starting
  // highest the set is 4 and 5.
  EXPECT_EQ(numbers, (std::set<int>{highest + 2, highest + 3}));
  // The run gave out a single number: the maximum rose by one from the visitor's.
  EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(NRO_CARN) FROM NM_VOREL WHERE COD_EMPR = 1")).toInt(), highest + 3);
}

}  // namespace

CARD_FORM_BOTH_ENGINES(PersonnelSessionTest);

}  // namespace zentio::cardrequest::testing
