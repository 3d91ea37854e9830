// The plain coded lists: codes parallel to the visible entries, copied on assignment, read for the selection.

#include "ui/controls/tzscmbcodigo.h"
#include "ui/controls/tzslistcodigo.h"

#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

// Checks that an entry and its code are matched by position, in a combo box with one current entry
// and in a list with several selected. The codes go in as a whole list through setCodigos or one
// by one with their text through addCodigo, and are read back for whatever is selected.
TEST(CodedLists, AssigningCodigosCopiesTheList) {
  QStringList codes{QStringLiteral("1"), QStringLiteral("2")};
  TZsCmbCodigo companies;
  companies.addItems({QStringLiteral("Zentio Colombia"), QStringLiteral("Zentio Perú")});
  companies.setCodigos(codes);
  // Changes the caller's list after the hand-over; a control that kept a reference would answer
  // "9".
  codes[1] = QStringLiteral("9");
  companies.setCurrentIndex(1);
  EXPECT_EQ(companies.selectedCodigo(), QStringLiteral("2"));
}

TEST(CodedLists, NoSelectionOrNoCodeGivesAnEmptyCode) {
  TZsCmbCodigo companies;
  companies.addItems({QStringLiteral("A"), QStringLiteral("B")});
  companies.setCodigos({QStringLiteral("1")});
  companies.setCurrentIndex(-1);
  EXPECT_EQ(companies.selectedCodigo(), QString());
  // Entry 1 exists but the code list ends at index 0.
  companies.setCurrentIndex(1);
  EXPECT_EQ(companies.selectedCodigo(), QString()) << "an entry beyond the codes has none";
  EXPECT_EQ(companies.indexOfCodigo(QStringLiteral("1")), 0);
  EXPECT_EQ(companies.indexOfCodigo(QStringLiteral("7")), -1);
}

TEST(CodedLists, ListGivesTheSelectedCodesInListOrder) {
  TZsListCodigo fields;
  // Under the default single selection, selecting row 0 would clear row 2.
  fields.setSelectionMode(QAbstractItemView::MultiSelection);
  fields.addCodigo(QStringLiteral("Empleado"), QStringLiteral("COD_EMPL"));
  fields.addCodigo(QStringLiteral("Nombre"), QStringLiteral("NOM_EMPL"));
  fields.addCodigo(QStringLiteral("Apellido"), QStringLiteral("APE_EMPL"));
  fields.item(2)->setSelected(true);
  fields.item(0)->setSelected(true);
  EXPECT_EQ(fields.selectedCodigos(), (QStringList{QStringLiteral("COD_EMPL"), QStringLiteral("APE_EMPL")}));
  // Text and code leave together and the rows move up: "Apellido" goes from row 2 to row 1 and
  // stays selected.
  fields.removeCodigo(0);
  EXPECT_EQ(fields.codigos(), (QStringList{QStringLiteral("NOM_EMPL"), QStringLiteral("APE_EMPL")}));
  EXPECT_EQ(fields.item(0)->text(), QStringLiteral("Nombre"));
  EXPECT_EQ(fields.selectedCodigos(), QStringList{QStringLiteral("APE_EMPL")});
}

}  // namespace
}  // namespace zentio::ui
