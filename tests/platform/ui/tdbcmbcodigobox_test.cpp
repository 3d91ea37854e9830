// The data-aware coded combo box over an in-memory dataset: the entry shown for the field's code, the code
// written back on post and on leaving, and when the control may put the record into edit state.

#include "ui/controls/tdbcmbcodigobox.h"
#include "db/client_dataset.h"
#include "db/data_source.h"
#include "db/db_errors.h"
#include "ui/services/application.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

using db::DataSetState;
using db::FieldType;
using db::Variant;

// The records cover the cases of the lookup: a listed code, one that is not in the list, null, and
// the code of the last entry. The entries are CC, TI and CE at indexes 0, 1 and 2, and the tests
// start on record 1, which shows index 0.
class CodedComboTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The definitions come first, because the packet below is built from them.
    people_.fieldDefs() = {{QStringLiteral("COD_EMPL"), FieldType::Integer},
                           {QStringLiteral("TIP_DOCU"), FieldType::String, 2}};
    people_.loadPacket({people_.fieldDefs(),
                        {{Variant(1), Variant(QStringLiteral("CC"))},
                         {Variant(2), Variant(QStringLiteral("ZZ"))},
                         {Variant(3), Variant::null()},
                         {Variant(4), Variant(QStringLiteral("CE"))}}});
    source_.setDataSet(&people_);
    box_.setObjectName(QStringLiteral("DBCmbTipDocu"));
    box_.addCodigo(QStringLiteral("Cédula"), QStringLiteral("CC"));
    box_.addCodigo(QStringLiteral("Tarjeta de identidad"), QStringLiteral("TI"));
    box_.addCodigo(QStringLiteral("Cédula de extranjería"), QStringLiteral("CE"));
    box_.setDataField(QStringLiteral("TIP_DOCU"));
    box_.setDataSource(&source_);
  }
  // Reads the field of the current record, so its result moves with setRecNo.
  QString stored() const { return people_.fieldByName(QStringLiteral("TIP_DOCU")).asString(); }

  // Members are destroyed in reverse order: the box goes first, then the source, then the dataset,
  // so none of them outlives what it is linked to. Keep this order.
  db::ClientDataSet people_{QStringLiteral("QryBiEmple")};
  db::DataSource source_;
  TDBCmbCodigoBox box_;
};

// recNo counts from 1 and index from 0; an index of -1 with an empty text means that no entry is
// selected.
struct ShownCase {
  const char* name;
  int recNo;
  int index;
  QString text;
};

class ShownTest : public CodedComboTest, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(ShownTest, EntryOfTheFieldsCodeIsSelected) {
  people_.setRecNo(GetParam().recNo);
  EXPECT_EQ(box_.currentIndex(), GetParam().index);
  EXPECT_EQ(box_.currentText(), GetParam().text);
}

// The last argument turns the row's name into part of the test's name, where gtest accepts only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Codes, ShownTest,
                         ::testing::Values(ShownCase{"Listed", 1, 0, QStringLiteral("Cédula")},
                                           ShownCase{"NotListed", 2, -1, QString()},
                                           ShownCase{"Empty", 3, -1, QString()},
                                           ShownCase{"LastEntry", 4, 2, QStringLiteral("Cédula de extranjería")}),
                         [](const auto& row) { return std::string(row.param.name); });

// The code ZZ has no entry, so the box stands at -1. Posting writes what the box shows, and the
// stored ZZ becomes empty although the user chose nothing.
TEST_F(CodedComboTest, SavingAnUnlistedCodeWithoutChoosingWritesEmpty) {
  people_.setRecNo(2);
  people_.edit();
  people_.post();
  EXPECT_EQ(stored(), QString());
}

// No edit() is called here: the arrow itself puts the record into edit state and moves from CC at
// index 0 to TI at index 1. The code reaches the field on post.
TEST_F(CodedComboTest, ArrowStartsEditingAndPostWritesTheChosenCode) {
  QTest::keyClick(&box_, Qt::Key_Down);
  EXPECT_EQ(people_.state(), DataSetState::Edit);
  EXPECT_EQ(box_.currentIndex(), 1);
  people_.post();
  EXPECT_EQ(stored(), QStringLiteral("TI"));
}

// The edit part follows the dataset's state in both directions, also when the edit is cancelled.
TEST_F(CodedComboTest, EditPartTakesTypingOnlyWhileEditing) {
  EXPECT_TRUE(box_.lineEdit()->isReadOnly());
  people_.edit();
  EXPECT_FALSE(box_.lineEdit()->isReadOnly());
  people_.cancel();
  EXPECT_TRUE(box_.lineEdit()->isReadOnly());
}

TEST_F(CodedComboTest, WithoutAutoEditArrowsAndListChoicesAreRefused) {
  source_.setAutoEdit(false);
  QTest::keyClick(&box_, Qt::Key_Down);
  EXPECT_EQ(box_.currentIndex(), 0) << "the arrow is dropped";
  // setCurrentIndex does not send activated, which Qt keeps for a user's choice, so the signal is
  // sent by hand to act out a pick from the list.
  box_.setCurrentIndex(2);
  emit box_.activated(2);
  EXPECT_EQ(box_.currentIndex(), 0) << "the list's choice is put back";
  EXPECT_EQ(people_.state(), DataSetState::Browse);
  EXPECT_EQ(stored(), QStringLiteral("CC"));
}

// Here the source would still allow editing; the control's own flag alone must stop both keys and
// typing.
TEST_F(CodedComboTest, ReadOnlyControlNeverEdits) {
  box_.setReadOnly(true);
  QTest::keyClick(&box_, Qt::Key_Down);
  QTest::keyClicks(&box_, QStringLiteral("x"));
  EXPECT_EQ(people_.state(), DataSetState::Browse);
  EXPECT_EQ(box_.currentIndex(), 0);
}

TEST_F(CodedComboTest, ListChoiceStartsEditing) {
  box_.setCurrentIndex(2);
  emit box_.activated(2);
  EXPECT_EQ(people_.state(), DataSetState::Edit);
  people_.post();
  EXPECT_EQ(stored(), QStringLiteral("CE"));
}

// Escape goes back to the entry of the field's value and selects its text. The later post must not
// write the entry that was passed through, so CC stays.
TEST_F(CodedComboTest, EscapeRestoresTheFieldsEntry) {
  QTest::keyClick(&box_, Qt::Key_Down);
  ASSERT_EQ(box_.currentIndex(), 1);
  QTest::keyClick(&box_, Qt::Key_Escape);
  EXPECT_EQ(box_.currentIndex(), 0);
  EXPECT_EQ(box_.lineEdit()->selectedText(), QStringLiteral("Cédula"));
  people_.post();
  EXPECT_EQ(stored(), QStringLiteral("CC"));
}

TEST_F(CodedComboTest, TypingAListedNameChoosesItsCode) {
  // Record 3 holds null, so the box starts empty and the typed name is the whole text.
  people_.setRecNo(3);
  QTest::keyClicks(&box_, QStringLiteral("Tarjeta de identidad"));
  EXPECT_EQ(people_.state(), DataSetState::Edit) << "a character starts editing";
  people_.post();
  EXPECT_EQ(stored(), QStringLiteral("TI"));
}

// The field decides which characters are accepted: COD_EMPL is an integer, so "a" is dropped
// before any edit starts, while "7" is taken. Record 1 has the code 1, which is why "Uno" is
// shown.
TEST_F(CodedComboTest, CharactersTheFieldRejectsAreDropped) {
  TDBCmbCodigoBox numbers;
  numbers.addCodigo(QStringLiteral("Uno"), QStringLiteral("1"));
  numbers.setDataField(QStringLiteral("COD_EMPL"));
  numbers.setDataSource(&source_);
  QTest::keyClicks(&numbers, QStringLiteral("a"));
  EXPECT_EQ(people_.state(), DataSetState::Browse) << "a refused character does not start editing";
  EXPECT_EQ(numbers.currentText(), QStringLiteral("Uno"));
  QTest::keyClicks(&numbers, QStringLiteral("7"));
  EXPECT_EQ(people_.state(), DataSetState::Edit);
}

TEST_F(CodedComboTest, LeavingWritesTheFieldAndAFailureKeepsTheFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  // Both controls are given to the window by its layout, and the window is destroyed before the
  // fixture's source and dataset.
  auto* box = new TDBCmbCodigoBox;
  auto* other = new QLineEdit;
  layout->addWidget(box);
  layout->addWidget(other);
  // Codes and texts are set apart here and belong together by position: the third text,
  // "Extranjería", goes with CE.
  box->setCodigos(box_.codigos());
  box->addItems({QStringLiteral("Cédula"), QStringLiteral("Tarjeta de identidad"), QStringLiteral("Extranjería")});
  box->setDataField(QStringLiteral("TIP_DOCU"));
  box->setDataSource(&source_);
  window.show();
  window.activateWindow();
  // Focus changes reach the controls only in an active window, and this test depends on them.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  box->setFocus();

  QTest::keyClick(box, Qt::Key_Down);
  other->setFocus();
  EXPECT_EQ(stored(), QStringLiteral("TI")) << "written when leaving, before any post";

  QString reported;
  // The handler belongs to the shared application object, so it is kept in order to be put back.
  auto savedHandler = application().OnException;
  application().OnException = [&](const std::exception& e) { reported = exceptionMessage(e); };
  // Makes the write fail when the control is left, as a business rule on the field would.
  people_.fieldByName(QStringLiteral("TIP_DOCU")).OnValidate = [](db::Field&) {
    throw db::EDatabaseError(QStringLiteral("Tipo no permitido"));
  };
  box->setFocus();
  // Moves on from TI to CE, the value that the handler above refuses.
  QTest::keyClick(box, Qt::Key_Down);
  other->setFocus();
  // Lets calls and events queued while the focus changed run before the result is checked.
  QCoreApplication::processEvents();
  // Put back before the checks, because the handler refers to a local variable of this test.
  application().OnException = savedHandler;
  EXPECT_EQ(reported, QStringLiteral("Tipo no permitido"));
  // The error goes to the application's handler, the focus returns to the box with the refused
  // text selected for correction, and the field keeps the last value that was accepted.
  EXPECT_TRUE(box->hasFocus());
  EXPECT_EQ(box->lineEdit()->selectedText(), QStringLiteral("Extranjería"));
  EXPECT_EQ(stored(), QStringLiteral("TI"));
}

}  // namespace
}  // namespace zentio::ui
