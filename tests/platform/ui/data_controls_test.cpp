// The data-aware controls on a local dataset: auto-edit through the data source, the typed text reaching the
// field on leaving and before post, refused edits, validation errors kept in the control, and the shapes of the
// radio group, check box, image, label and combo box.

#include "platform/ui/widget_fixture.h"
#include "ui/controls/tdbcheckbox.h"
#include "ui/controls/tdbcombobox.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbimage.h"
#include "ui/controls/tdbmemo.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/controls/tlabel.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"
#include "ui/services/suite_colors.h"
#include "util/exceptions.h"

#include <QApplication>
#include <QBuffer>
#include <QGridLayout>
#include <QImage>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

using testing::RequestTable;

// Puts controls in one window over the fixture's table. Errors that reach the application's
// exception path are collected in shown instead of opening a box.
class DataControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    application().OnException = [this](const std::exception& e) { shown << exceptionMessage(e); };
    window.setObjectName(QStringLiteral("FrmPrueba"));
    new QVBoxLayout(&window);
  }
  // The handler captures this fixture, so it must be gone before the fixture is destroyed.
  void TearDown() override { application().OnException = nullptr; }

  template <typename T>
  T* add(const QString& name) {
    // The window is the parent and deletes the control, so the returned pointer must not be
    // deleted by the test.
    auto* w = new T(&window);
    w->setObjectName(name);
    window.layout()->addWidget(w);
    return w;
  }
  template <typename T>
  T* byName(const QString& name) {
    return window.findChild<T*>(name);
  }
  // Keyboard focus needs an active window, so tests that type or move the focus call this first. A
  // failed ASSERT leaves only this helper, not the test that called it.
  void showWindow() {
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // Moving the focus is also how the tests leave a control, which makes the one left behind write
  // its text. The events still waiting are handled before the caller checks the result.
  void focus(QWidget* w) {
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
  }

  // Members are destroyed in reverse order, so the window and its bound controls go before the
  // table whose source they point to.
  RequestTable table;
  QWidget window;
  QStringList shown;
  ScopedScriptedDialogs dialogs;
};

// The first row has nothing in the way and edits. Each of the other four changes one setting, and
// that setting alone must be enough to refuse the key.
TEST_F(DataControlsTest, TypingEditsThroughTheSourceOnlyWhenTheFieldCanChange) {
  struct Case {
    const char* name;
    bool autoEdit;
    bool controlReadOnly;
    bool fieldReadOnly;
    bool dataSetReadOnly;
    bool edits;
  };
  const Case cases[] = {
      {"auto-edit", true, false, false, false, true},         {"auto-edit off", false, false, false, false, false},
      {"read-only control", true, true, false, false, false}, {"read-only field", true, false, true, false, false},
      {"read-only dataset", true, false, false, true, false},
  };
  add<TDBEdit>(QStringLiteral("DBEdtNomEmpl"));
  showWindow();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.ds.setReadOnly(c.dataSetReadOnly);
    table.source.setAutoEdit(c.autoEdit);
    table.ds.fieldByName("NOM_EMPL").setReadOnly(c.fieldReadOnly);
    auto* edit = byName<TDBEdit>(QStringLiteral("DBEdtNomEmpl"));
    edit->setReadOnly(c.controlReadOnly);
    edit->setDataSource(&table.source);
    edit->setDataField(QStringLiteral("NOM_EMPL"));
    focus(edit);
    // Arriving by Tab selects the whole text, and a key would replace it. Moving to the end
    // without a selection makes the X an addition: "Persona 1X".
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("X"));
    EXPECT_EQ(table.ds.state() == db::DataSetState::Edit, c.edits);
    EXPECT_EQ(edit->text(), c.edits ? QStringLiteral("Persona 1X") : QStringLiteral("Persona 1"));
    // The field gets the text when the dataset posts, not before.
    EXPECT_EQ(table.ds.fieldByName("NOM_EMPL").asString(), QStringLiteral("Persona 1"));
    if (c.edits) table.ds.post();
    // Reads the stored row rather than the control, so it shows what the post really kept.
    EXPECT_EQ(table.ds.valueAt(0, table.ds.fieldByName("NOM_EMPL")).toString(),
              c.edits ? QStringLiteral("Persona 1X") : QStringLiteral("Persona 1"));
    // Puts the first name back, as every case starts from "Persona 1".
    if (c.edits) {
      table.ds.edit();
      table.ds.fieldByName("NOM_EMPL").setAsString(QStringLiteral("Persona 1"));
      table.ds.post();
    }
    // Unbound before the next case changes the read-only and auto-edit settings, so that each case
    // binds afresh.
    edit->setDataSource(nullptr);
  }
}

// Follows one text through both ways out of a control: leaving it, and posting the dataset. A
// field that refuses the text leaves it in the control to be corrected.
TEST_F(DataControlsTest, LeavingTheControlWritesTheTextAndAFieldErrorKeepsIt) {
  auto* name = add<TDBEdit>(QStringLiteral("DBEdtNomEmpl"));
  auto* memo = add<TDBMemo>(QStringLiteral("DBMemMotSoli"));
  name->setDataSource(&table.source);
  name->setDataField(QStringLiteral("NOM_EMPL"));
  memo->setDataSource(&table.source);
  memo->setDataField(QStringLiteral("MOT_SOLI"));
  showWindow();
  EXPECT_EQ(memo->text(), QStringLiteral("motivo"));

  focus(memo);
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, QStringLiteral(" urgente"));
  // In the memo Return is part of the text and reaches the field as a line feed.
  QTest::keyClick(memo, Qt::Key_Return);
  QTest::keyClicks(memo, QStringLiteral("hoy"));
  focus(name);
  // Leaving writes to the field only. The dataset stays in Edit until something posts it.
  EXPECT_EQ(table.ds.state(), db::DataSetState::Edit);
  EXPECT_EQ(table.ds.fieldByName("MOT_SOLI").asString(), QStringLiteral("motivo urgente\nhoy"));

  // Stands for a rule of the form: any 9 in the name is refused by throwing from the field's
  // validation.
  table.ds.fieldByName("NOM_EMPL").OnValidate = [](db::Field& f) {
    if (f.value().toString().contains(QLatin1Char('9'))) throw Exception(QStringLiteral("Nombre no válido"));
  };
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("Ana9"));
  // Leaving tries to write "Ana9". The validation throws, the message goes through the
  // application's handler, and the focus returns to the name with the typed text still in it,
  // while the field keeps its old value.
  focus(memo);
  EXPECT_EQ(shown, QStringList{QStringLiteral("Nombre no válido")});
  EXPECT_EQ(name->text(), QStringLiteral("Ana9"));
  EXPECT_TRUE(name->hasFocus());
  EXPECT_EQ(table.ds.fieldByName("NOM_EMPL").asString(), QStringLiteral("Persona 1"));

  // Posting writes the held text first; the refusal stops the post.
  EXPECT_THROW(table.ds.post(), Exception);
  EXPECT_EQ(table.ds.state(), db::DataSetState::Edit);
  // Removes the 9, so the same post that was refused now passes and stores "Ana".
  QTest::keyClick(name, Qt::Key_Backspace);
  table.ds.post();
  EXPECT_EQ(table.ds.valueAt(0, table.ds.fieldByName("NOM_EMPL")).toString(), QStringLiteral("Ana"));
  EXPECT_EQ(name->text(), QStringLiteral("Ana"));
}

TEST_F(DataControlsTest, EscapeShowsTheFieldAgain) {
  auto* edit = add<TDBEdit>(QStringLiteral("DBEdtNomEmpl"));
  edit->setDataSource(&table.source);
  edit->setDataField(QStringLiteral("NOM_EMPL"));
  showWindow();
  focus(edit);
  QTest::keyClicks(edit, QStringLiteral("zz"));
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_EQ(edit->text(), QStringLiteral("Persona 1"));
  // Typing had put the dataset in Edit, and the post goes through without bringing back the text
  // Escape dropped.
  table.ds.post();
  EXPECT_EQ(table.ds.fieldByName("NOM_EMPL").asString(), QStringLiteral("Persona 1"));
}

// The control shows the current row after a move, goes back to the stored text when the edit is
// cancelled, and is empty once the dataset is closed.
TEST_F(DataControlsTest, EditFollowsTheCursorAndCancel) {
  auto* edit = add<TDBEdit>(QStringLiteral("DBEdtNomEmpl"));
  edit->setDataSource(&table.source);
  edit->setDataField(QStringLiteral("NOM_EMPL"));
  showWindow();
  table.ds.next();
  EXPECT_EQ(edit->text(), QStringLiteral("Persona 2"));
  focus(edit);
  QTest::keyClicks(edit, QStringLiteral("Q"));
  table.ds.cancel();
  EXPECT_EQ(edit->text(), QStringLiteral("Persona 2"));
  table.ds.close();
  EXPECT_EQ(edit->text(), QString());
}

TEST_F(DataControlsTest, RadioGroupMapsItemsToValuesInColumns) {
  auto* group = add<TDBRadioGroup>(QStringLiteral("DBRgrTipCarn"));
  group->setTitle(QStringLiteral("  Tipo Plantilla  "));
  group->setColumns(2);
  group->setItems({QStringLiteral("UVK &Con Funciones"), QStringLiteral("UVK &Sin Funciones"),
                   QStringLiteral("&Administración"), QStringLiteral("&Quelmaras"), QStringLiteral("E&xterno"),
                   QStringLiteral("&Estándar")});
  // Paired with the items by position: the item at index 2, "&Administración", stands for "A".
  group->setValues({"C", "S", "A", "F", "X", "E"});
  group->setDataSource(&table.source);
  group->setDataField(QStringLiteral("TIP_REGI"));
  int changes = 0;
  group->OnChange = [&](TDBRadioGroup&) { ++changes; };
  showWindow();

  // Six items in two columns: three per column, filled top to bottom.
  auto* layout = static_cast<QGridLayout*>(group->layout());
  struct Place {
    int item, row, column;
  };
  // With three rows, column = item / 3 and row = item % 3. Item 5 gives column 1 and row 2, and
  // item 3 starts the second column at row 0.
  for (const Place p : {Place{0, 0, 0}, Place{2, 2, 0}, Place{3, 0, 1}, Place{5, 2, 1}}) {
    int row = -1, column = -1, rs = 0, cs = 0;
    layout->getItemPosition(layout->indexOf(group->button(p.item)), &row, &column, &rs, &cs);
    EXPECT_EQ(std::pair(row, column), std::pair(p.row, p.column)) << "item " << p.item;
  }

  struct Case {
    const char* stored;
    int index;
  };
  // A stored value that is not in the list, such as "Z", gives index -1 and leaves every button
  // unchecked.
  for (const Case c : {Case{"E", 5}, Case{"X", 4}, Case{"Z", -1}}) {
    SCOPED_TRACE(c.stored);
    table.ds.edit();
    table.ds.fieldByName("TIP_REGI").setAsString(QString::fromLatin1(c.stored));
    table.ds.post();
    EXPECT_EQ(group->itemIndex(), c.index);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(group->button(i)->isChecked(), i == c.index);
  }

  // Started again from zero, so that only the click below is counted and not the changes that came
  // from the dataset.
  changes = 0;
  // Buttons are named after the group plus their index from 0, so "_2" is the third one. A click
  // writes "A" to the field at once, without waiting for the focus to leave.
  group->findChild<QRadioButton*>(QStringLiteral("DBRgrTipCarn_2"))->click();
  EXPECT_EQ(table.ds.state(), db::DataSetState::Edit);
  EXPECT_EQ(table.ds.fieldByName("TIP_REGI").asString(), QStringLiteral("A"));
  EXPECT_EQ(changes, 1);

  group->setReadOnly(true);
  // The click on a read-only group is undone: item 2 stays chosen and the field keeps "A".
  group->button(0)->click();
  EXPECT_EQ(group->itemIndex(), 2);
  EXPECT_EQ(table.ds.fieldByName("TIP_REGI").asString(), QStringLiteral("A"));
}

TEST_F(DataControlsTest, CheckBoxWritesItsCheckedAndUncheckedValues) {
  auto* box = add<TDBCheckBox>(QStringLiteral("DBChkFueImpr"));
  box->setText(QStringLiteral("Fue Impreso"));
  box->setValueChecked(QStringLiteral("S"));
  box->setValueUnchecked(QStringLiteral("N"));
  box->setDataSource(&table.source);
  box->setDataField(QStringLiteral("FUE_IMPR"));
  showWindow();
  EXPECT_FALSE(box->isChecked());
  // Each click puts the dataset in Edit if needed and writes the matching value to the field
  // straight away.
  box->click();
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(table.ds.fieldByName("FUE_IMPR").asString(), QStringLiteral("S"));
  box->click();
  EXPECT_EQ(table.ds.fieldByName("FUE_IMPR").asString(), QStringLiteral("N"));
  // Back to Browse, so that the state check below can show that a click on the read-only box does
  // not start an edit.
  table.ds.post();

  box->setReadOnly(true);
  box->click();
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(table.ds.state(), db::DataSetState::Browse);
  EXPECT_EQ(table.ds.fieldByName("FUE_IMPR").asString(), QStringLiteral("N"));
}

// The blob carries no note of its format, so the control has to recognise it from the bytes alone.
TEST_F(DataControlsTest, ImageShowsAnyPictureFormatFromTheBlob) {
  auto* image = add<TDBImage>(QStringLiteral("DBImgFoto"));
  image->setDataSource(&table.source);
  image->setDataField(QStringLiteral("FOTO"));
  QImage picture(12, 8, QImage::Format_RGB32);
  picture.fill(Qt::red);
  auto encode = [&](const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
  };
  struct Case {
    const char* name;
    QByteArray bytes;
    bool shows;
  };
  // Bytes that are no picture must leave the control without one, and not raise an error. The size
  // is enough to check the others, since JPEG does not keep exact colours.
  const Case cases[] = {{"png", encode("PNG"), true},
                        {"jpeg", encode("JPEG"), true},
                        {"bmp", encode("BMP"), true},
                        {"not a picture", QByteArray("no es una foto"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    table.ds.edit();
    table.ds.fieldByName("FOTO").setAsBytes(c.bytes);
    table.ds.post();
    EXPECT_EQ(!image->picture().isNull(), c.shows);
    if (c.shows) {
      EXPECT_EQ(image->picture().size(), QSize(12, 8));
    }
  }
}

TEST_F(DataControlsTest, LabelMnemonicFocusesItsControl) {
  auto* label = add<TLabel>(QStringLiteral("Label1"));
  label->setCaption(QStringLiteral("&Identificación"));
  auto* other = add<TDBEdit>(QStringLiteral("DBEdtNomEmpl"));
  auto* edit = add<TDBEdit>(QStringLiteral("DBEdtCodEmpl"));
  label->setFocusControl(edit);
  showWindow();
  // The focus starts on another control, so it can only be on the edit through the label's Alt+I.
  focus(other);
  QTest::keyClick(&window, Qt::Key_I, Qt::AltModifier);
  EXPECT_TRUE(edit->hasFocus());
}

TEST_F(DataControlsTest, ComboBoxShowsAndWritesTheFieldText) {
  auto* combo = add<TDBComboBox>(QStringLiteral("DBCmbTipRegi"));
  combo->setStyle(TDBComboBox::Style::DropDownList);
  combo->setItems({QStringLiteral("E"), QStringLiteral("X")});
  combo->setDataSource(&table.source);
  combo->setDataField(QStringLiteral("TIP_REGI"));
  showWindow();
  EXPECT_EQ(combo->text(), QStringLiteral("E"));
  table.ds.next();
  EXPECT_EQ(combo->text(), QStringLiteral("X"));
  focus(combo);
  // From "X", the second item, Up chooses "E". As with the other choice controls, the field is
  // written at once.
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(table.ds.state(), db::DataSetState::Edit);
  EXPECT_EQ(table.ds.fieldByName("TIP_REGI").asString(), QStringLiteral("E"));

  // The cancel brings the row back to "X" and Browse, which the read-only check below relies on.
  table.ds.cancel();
  combo->setReadOnly(true);
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(table.ds.state(), db::DataSetState::Browse);
  EXPECT_EQ(combo->text(), QStringLiteral("X"));
}

TEST(SuiteColorsTest, IntegersHoldRedInTheLowByte) {
  struct Case {
    ColorCode code;
    QColor color;
    const char* text;
  };
  // The bytes are blue, green, red from high to low. 16744448 is 0xFF8000: red 0x00, green 0x80,
  // blue 0xFF, so QColor(0, 128, 255). A colour with a known name is written by that name, the
  // others as "$00" and six hexadecimal digits.
  const Case cases[] = {
      {colors::kReadOnlyGrey, QColor(233, 233, 233), "$00E9E9E9"},
      {colors::clWhite, QColor(255, 255, 255), "clWhite"},
      {16744448, QColor(0, 128, 255), "$00FF8000"},
      {16514043, QColor(251, 251, 251), "$00FBFBFB"},
      {0x0000FF, QColor(255, 0, 0), "clRed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(toQColor(c.code), c.color);
    EXPECT_EQ(fromQColor(c.color), c.code);
    EXPECT_EQ(colorToText(c.code), QString::fromLatin1(c.text));
    EXPECT_EQ(colorFromText(QString::fromLatin1(c.text)), c.code);
  }
  EXPECT_EQ(colorToText(colors::clInfoBk), QStringLiteral("clInfoBk"));
  // clInfoBk has no fixed red, green and blue: it is looked up in the application's palette, so
  // the expected value is read from there too.
  EXPECT_EQ(toQColor(colors::clInfoBk), QApplication::palette().color(QPalette::ToolTipBase));
  // 15329769 is 0xE9E9E9, the read-only grey as it comes from an integer field.
  EXPECT_EQ(colorFromVariant(db::Variant(std::int32_t{15329769})), colors::kReadOnlyGrey);
  // An unknown name gives no colour at all, rather than a default such as black.
  EXPECT_FALSE(colorFromText(QStringLiteral("verde")).has_value());
}

TEST_F(DataControlsTest, GreyReadOnlyEditShowsTheGrey) {
  auto* edit = add<TDBEdit>(QStringLiteral("DBEdtNroCont"));
  edit->setReadOnly(true);
  edit->setColor(colors::kReadOnlyGrey);
  showWindow();
  const QImage shot = edit->grab().toImage();
  // The edit is empty, so a point near the right edge at half height shows the background and no
  // letter or frame.
  EXPECT_EQ(QColor(shot.pixel(shot.width() - 4, shot.height() / 2)), QColor(233, 233, 233));
  EXPECT_EQ(edit->color(), colors::kReadOnlyGrey);
}

}  // namespace
}  // namespace zentio::ui
