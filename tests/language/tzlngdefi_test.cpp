// The language definitions applied to the components of a form: which text of each kind of component is the key,
// how keys are matched (trimmed, upper-cased), list items keeping their selection, the order of the three
// dictionaries, and the document rules (blank, invalid, built once).

#include "language/tzlngdefi.h"
#include "db/dataset.h"
#include "language/component_texts.h"
#include "report/report_template.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/controls/tlabel.h"
#include "util/exceptions.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

namespace zentio::language::testing {
namespace {

using Pairs = std::vector<std::pair<QString, QString>>;

// Builds one section of the document: a "traducciones" list in the order of the pairs, with
// repeated originals kept, which the test of duplicate keys relies on.
QJsonObject translations(const Pairs& pairs) {
  QJsonArray list;
  for (const auto& [original, traducido] : pairs)
    list.append(QJsonObject{{QStringLiteral("original"), original}, {QStringLiteral("traducido"), traducido}});
  return QJsonObject{{QStringLiteral("traducciones"), list}};
}

// An empty list leaves its section out altogether, so document({}, pairs) has no "texto" member
// rather than an empty one. That keeps the other dictionaries from touching the component under
// test.
QString document(const Pairs& texto, const Pairs& etiqueta = {}, const Pairs& campo = {}) {
  QJsonObject root{{QStringLiteral("programa"), QStringLiteral("ZNmVorel")}};
  if (!texto.empty()) root.insert(QStringLiteral("texto"), translations(texto));
  if (!etiqueta.empty()) root.insert(QStringLiteral("etiqueta"), translations(etiqueta));
  if (!campo.empty()) root.insert(QStringLiteral("campo"), translations(campo));
  return QString::fromUtf8(QJsonDocument(root).toJson());
}

// The parent owns the widget, so the tests delete nothing. The object name matters beyond lookup:
// it is the key of a registered control that has no label of its own.
template <typename T>
T* named(QWidget* parent, const char* name) {
  auto* widget = new T(parent);
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// ---- kind T: every component's own texts ----

struct TextCase {
  // A case has two stages: make builds the component before the translation, and the function it
  // returns reads the text afterwards. That function holds a bare pointer to a child of the form,
  // so it must be called while the form lives.
  const char* name;
  // Creates the component on the form with the source text "  Nombre "; answers what shows it afterwards.
  std::function<std::function<QString()>(QWidget& form)> make;
};

// The source text is padded in every case, so a component whose text was written back without
// trimming, or not matched because of its blanks, fails the shared check.
const std::vector<TextCase> kTextCases = {
    {"LabelCaption",
     [](QWidget& form) {
       auto* l = named<QLabel>(&form, "LblNombre");
       l->setText(QStringLiteral("  Nombre "));
       return std::function<QString()>([l] { return l->text(); });
     }},
    {"ButtonCaption",
     [](QWidget& form) {
       auto* b = named<QPushButton>(&form, "BtnNombre");
       b->setText(QStringLiteral("  Nombre "));
       return std::function<QString()>([b] { return b->text(); });
     }},
    {"CheckBoxCaption",
     [](QWidget& form) {
       auto* b = named<QCheckBox>(&form, "ChkNombre");
       b->setText(QStringLiteral("  Nombre "));
       return std::function<QString()>([b] { return b->text(); });
     }},
    {"GroupBoxCaption",
     [](QWidget& form) {
       auto* g = named<QGroupBox>(&form, "GrbNombre");
       g->setTitle(QStringLiteral("  Nombre "));
       return std::function<QString()>([g] { return g->title(); });
     }},
    {"ActionCaption",
     [](QWidget& form) {
       // An action is a QObject and not a widget, so a search of the form's child widgets alone
       // would miss it.
       auto* a = new QAction(QStringLiteral("  Nombre "), &form);
       a->setObjectName(QStringLiteral("ActNombre"));
       return std::function<QString()>([a] { return a->text(); });
     }},
    {"MenuCaption",
     [](QWidget& form) {
       auto* m = named<QMenu>(&form, "MnuNombre");
       m->setTitle(QStringLiteral("  Nombre "));
       return std::function<QString()>([m] { return m->title(); });
     }},
    {"TabPageCaption",
     [](QWidget& form) {
       // The caption belongs to the tab bar and not to the page, so it is read back by index. The
       // page has no parent until addTab takes it.
       auto* tabs = named<QTabWidget>(&form, "PgcDatos");
       auto* page = new QWidget;
       page->setObjectName(QStringLiteral("TbsNombre"));
       tabs->addTab(page, QStringLiteral("  Nombre "));
       return std::function<QString()>([tabs] { return tabs->tabText(0); });
     }},
    {"PlatformLabelCaption",
     [](QWidget& form) {
       auto* l = new ui::TLabel(QStringLiteral("  Nombre "), &form);
       l->setObjectName(QStringLiteral("LblTNombre"));
       return std::function<QString()>([l] { return l->caption(); });
     }},
    {"OwnedDialogTitle",
     [](QWidget& form) {
       // The title of a dialog owned by the form is translated with the form; the components
       // inside that dialog are not, as a later test shows.
       auto* d = named<QDialog>(&form, "DlgNombre");
       d->setWindowTitle(QStringLiteral("  Nombre "));
       return std::function<QString()>([d] { return d->windowTitle(); });
     }},
    {"CaptionProperty",
     [](QWidget& form) {
       // A plain QObject with a dynamic property shows that the text is found by the property's
       // name and not by the class.
       auto* c = new QObject(&form);
       c->setProperty("Caption", QStringLiteral("  Nombre "));
       return std::function<QString()>([c] { return c->property("Caption").toString(); });
     }},
    {"EditHint",
     [](QWidget& form) {
       auto* e = named<QLineEdit>(&form, "EdtNombre");
       e->setToolTip(QStringLiteral("  Nombre "));
       return std::function<QString()>([e] { return e->toolTip(); });
     }},
    {"HintProperty",
     [](QWidget& form) {
       // The same for hints: no widget and no tool tip, just a property called "Hint".
       auto* c = new QObject(&form);
       c->setProperty("Hint", QStringLiteral("  Nombre "));
       return std::function<QString()>([c] { return c->property("Hint").toString(); });
     }},
};

class TextKindTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextKindTest, TheTrimmedUpperCasedTextIsTheKeyAndTheTranslationIsWrittenTrimmed) {
  QWidget form;
  const auto shown = GetParam().make(form);
  TZLngDefi definitions;
  // The key " nombre  " and the component's "  Nombre " both reduce to "NOMBRE", and the value "
  // Name " is written as "Name".
  definitions.setJsonText(document({{QStringLiteral(" nombre  "), QStringLiteral("  Name ")}}));
  definitions.Translate(&form);
  EXPECT_EQ(shown(), QStringLiteral("Name"));
}

INSTANTIATE_TEST_SUITE_P(Components, TextKindTest, ::testing::ValuesIn(kTextCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(TextKind, TextsWithoutAnEntryTheOwnerAndTheInsidesOfOwnedWindowsKeepTheirTexts) {
  QWidget form;
  // The form is what Translate is called on, so its own title and hint stay although the
  // dictionary has an entry for them.
  form.setWindowTitle(QStringLiteral("Nombre"));
  form.setToolTip(QStringLiteral("Nombre"));
  auto* other = named<QLabel>(&form, "LblOtro");
  other->setText(QStringLiteral("Apellido"));
  // The dialog has no title here; the label within it is what must stay out of reach of a
  // translation of the form.
  auto* dialog = named<QDialog>(&form, "DlgDatos");
  auto* inside = named<QLabel>(dialog, "LblDentro");
  inside->setText(QStringLiteral("Nombre"));
  TZLngDefi definitions;
  definitions.setJsonText(document({{QStringLiteral("Nombre"), QStringLiteral("Name")}}));
  definitions.Translate(&form);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Nombre"));
  EXPECT_EQ(form.toolTip(), QStringLiteral("Nombre"));
  EXPECT_EQ(other->text(), QStringLiteral("Apellido"));
  EXPECT_EQ(inside->text(), QStringLiteral("Nombre"));
}

TEST(TextKind, ReportMemosAreTranslatedAndBlankOnesSkipped) {
  // Declared ahead of the form that receives its address, so it is destroyed after the form.
  report::Report report;
  report::Band& band = report.addPage().addBand(report::BandKind::MasterData, QStringLiteral("Datos"), 10);
  auto& title = band.add<report::MemoObject>(QStringLiteral("MemTitulo"), 0, 0, 50, 5);
  title.text = QStringLiteral(" Solicitud de carné ");
  auto& blank = band.add<report::MemoObject>(QStringLiteral("MemVacio"), 0, 5, 50, 5);
  blank.text = QStringLiteral("   ");
  auto& field = band.add<report::MemoObject>(QStringLiteral("MemCampo"), 0, 10, 50, 5);
  // A data expression is looked up like other texts; with no entry for it, it stays as it is.
  field.text = QStringLiteral("[QryNmVorel.\"NOM_EMPL\"]");
  QWidget form;
  addReportComponent(&form, QStringLiteral("RptCarne"), &report);
  TZLngDefi definitions;
  // The memo has a lower-case "é" and the key an upper-case one, so the upper-casing must cover
  // accented letters and not just ASCII.
  definitions.setJsonText(document({{QStringLiteral("SOLICITUD DE CARNÉ"), QStringLiteral("Card request")},
                                    {QStringLiteral(""), QStringLiteral("nunca")}}));
  definitions.Translate(&form);
  EXPECT_EQ(title.text, QStringLiteral("Card request"));
  // The three spaces are still there: a blank memo is not even trimmed.
  EXPECT_EQ(blank.text, QStringLiteral("   "));
  EXPECT_EQ(field.text, QStringLiteral("[QryNmVorel.\"NOM_EMPL\"]"));
}

// ---- list items ----

struct ItemsCase {
  // As with the texts, make builds the list and returns a function that reads it later, here with
  // both the items and the selection.
  const char* name;
  // Creates a list with the items "Empleado", " visitante ", "Otro" and the third selected; answers its items
  // and its selected index.
  std::function<std::function<std::pair<QStringList, int>()>(QWidget& form)> make;
};

// The middle item is padded and in lower case to exercise the matching. "Otro" has no entry in the
// tests that use this list, so it shows that untranslated items keep their place.
const QStringList kItems = {QStringLiteral("Empleado"), QStringLiteral(" visitante "), QStringLiteral("Otro")};

const std::vector<ItemsCase> kItemsCases = {
    {"ComboBox",
     [](QWidget& form) {
       auto* c = named<QComboBox>(&form, "CmbTipo");
       c->addItems(kItems);
       c->setCurrentIndex(2);
       return std::function<std::pair<QStringList, int>()>([c] {
         QStringList items;
         for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
         return std::pair{items, c->currentIndex()};
       });
     }},
    {"ListBox",
     [](QWidget& form) {
       auto* l = named<QListWidget>(&form, "LstTipo");
       l->addItems(kItems);
       l->setCurrentRow(2);
       return std::function<std::pair<QStringList, int>()>([l] {
         QStringList items;
         for (int i = 0; i < l->count(); ++i) items << l->item(i)->text();
         return std::pair{items, l->currentRow()};
       });
     }},
    // A list kept as a whole: writing it back resets the selection, which must come back.
    {"ItemsProperty",
     [](QWidget& form) {
       auto* c = new QObject(&form);
       c->setProperty("Items", kItems);
       c->setProperty("ItemIndex", 2);
       return std::function<std::pair<QStringList, int>()>([c] {
         return std::pair{c->property("Items").toStringList(), c->property("ItemIndex").toInt()};
       });
     }},
    {"TitulosProperty",
     [](QWidget& form) {
       // This component has no index to read, so the function reports the constant 2 to satisfy
       // the check it shares with the other cases.
       auto* c = new QObject(&form);
       c->setProperty("Titulos", kItems);
       return std::function<std::pair<QStringList, int>()>([c] {
         return std::pair{c->property("Titulos").toStringList(), 2};
       });
     }},
};

class ItemsTest : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(ItemsTest, ItemsAreTranslatedByPositionAndTheSelectedIndexIsKept) {
  QWidget form;
  const auto shown = GetParam().make(form);
  TZLngDefi definitions;
  // "Empleado" becomes EMPLEADO and finds "Employee ", written without its blank; " visitante "
  // becomes VISITANTE and finds "Visitor".
  definitions.setJsonText(document({{QStringLiteral("EMPLEADO"), QStringLiteral("Employee ")},
                                    {QStringLiteral("Visitante"), QStringLiteral("Visitor")}}));
  definitions.Translate(&form);
  const auto [items, index] = shown();
  EXPECT_EQ(items, (QStringList{QStringLiteral("Employee"), QStringLiteral("Visitor"), QStringLiteral("Otro")}));
  // Index 2 is the item without a translation: rewriting the items before it must not move the
  // selection.
  EXPECT_EQ(index, 2);
}

INSTANTIATE_TEST_SUITE_P(Lists, ItemsTest, ::testing::ValuesIn(kItemsCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Items, ItemsChangingAListSelectionBackIsRestored) {
  // A list whose selection follows its texts: renaming the selected item loses it, and translation puts it back.
  QWidget form;
  auto* combo = named<QComboBox>(&form, "CmbTipo");
  combo->setEditable(false);
  combo->addItems(kItems);
  // Selected before the handler is connected, so this change of text doesn't use up its single
  // shot.
  combo->setCurrentIndex(1);
  // Renaming the current item signals a text change, and the handler then jumps to index 0. It has
  // to fire once: restoring index 1 changes the text again, and a lasting handler would send the
  // selection back to 0.
  QObject::connect(
      combo, &QComboBox::currentTextChanged, combo, [combo] { combo->setCurrentIndex(0); }, Qt::SingleShotConnection);
  TZLngDefi definitions;
  definitions.setJsonText(document({{QStringLiteral("VISITANTE"), QStringLiteral("Visitor")}}));
  definitions.Translate(&form);
  EXPECT_EQ(combo->itemText(1), QStringLiteral("Visitor"));
  EXPECT_EQ(combo->currentIndex(), 1);
}

TEST(Items, APlatformRadioGroupTakesItsTranslatedItems) {
  QWidget form;
  auto* group = named<ui::TDBRadioGroup>(&form, "RdgTipRegi");
  group->setItems({QStringLiteral("Empleado"), QStringLiteral("Externo")});
  TZLngDefi definitions;
  definitions.setJsonText(document({{QStringLiteral("Externo"), QStringLiteral("External")}}));
  definitions.Translate(&form);
  // Read through the group's own accessor, so the translated list must have reached the control
  // itself. The item without an entry is kept in its position.
  EXPECT_EQ(group->items(), (QStringList{QStringLiteral("Empleado"), QStringLiteral("External")}));
}

// ---- kind E: registered controls ----

struct LabelCase {
  // A registered control's settings, followed by the caption, hint and items it must show after
  // the translation.
  const char* name;
  QString etiqueta;  // blank: the control's name
  bool activo;
  QStringList strings;
  QString caption, hint;
  QStringList items;
};

// The second key is the control's name in upper case. Its value differs from that of LBL_TIPO, so
// the caption tells which of the two keys was used.
const Pairs kEtiquetas = {{QStringLiteral("LBL_TIPO"), QStringLiteral("Kind")},
                          {QStringLiteral("CMBTIPO"), QStringLiteral("Kind (by name)")},
                          {QStringLiteral("K_EMP"), QStringLiteral("Employee")},
                          {QStringLiteral("K_VIS"), QStringLiteral("Visitor")}};

// The settings act separately. A key without an entry leaves the caption alone while the strings
// still translate the items, and blank strings leave the items alone while the caption changes.
// The strings pair with the items by position, so "k_vis" in second place names the second item.
const std::vector<LabelCase> kLabelCases = {
    // The caption uses the key up; the hint keeps its text.
    {"CaptionTakesTheKey",
     QStringLiteral(" lbl_tipo "),
     true,
     {},
     QStringLiteral("Kind"),
     QStringLiteral("Tipo"),
     {QStringLiteral("Empleado"), QStringLiteral("Visitante")}},
    {"BlankEtiquetaIsTheControlsName",
     QString(),
     true,
     {},
     QStringLiteral("Kind (by name)"),
     QStringLiteral("Tipo"),
     {QStringLiteral("Empleado"), QStringLiteral("Visitante")}},
    {"StringsAreTheItemKeys",
     QStringLiteral("SIN_TRADUCCION"),
     true,
     {QStringLiteral("k_emp"), QStringLiteral("k_vis")},
     QStringLiteral("Tipo"),
     QStringLiteral("Tipo"),
     {QStringLiteral("Employee"), QStringLiteral("Visitor")}},
    {"BlankStringsTranslateNoItems",
     QStringLiteral("LBL_TIPO"),
     true,
     {QStringLiteral("  "), QString()},
     QStringLiteral("Kind"),
     QStringLiteral("Tipo"),
     {QStringLiteral("Empleado"), QStringLiteral("Visitante")}},
    {"InactiveItemsAreIgnored",
     QStringLiteral("LBL_TIPO"),
     false,
     {QStringLiteral("K_EMP")},
     QStringLiteral("Tipo"),
     QStringLiteral("Tipo"),
     {QStringLiteral("Empleado"), QStringLiteral("Visitante")}},
};

// A control with a caption, a hint and items: a group whose "Caption", "Hint" and "Items" are properties.
class LabelKindTest : public ::testing::TestWithParam<LabelCase> {};

TEST_P(LabelKindTest, RegisteredControlsAreTranslatedUnderTheirKeys) {
  const LabelCase& c = GetParam();
  QWidget form;
  // The object name upper-cased is CMBTIPO, the key used when the etiqueta is blank.
  auto* control = named<QWidget>(&form, "CmbTipo");
  control->setProperty("Caption", QStringLiteral("Tipo"));
  control->setProperty("Hint", QStringLiteral("Tipo"));
  control->setProperty("Items", QStringList{QStringLiteral("Empleado"), QStringLiteral("Visitante")});
  TZLngDefi definitions;
  // The list owns the item and hands out a reference, which is filled in before anything else is
  // added to the list.
  TZLngGdControlItem& item = definitions.Controles().Add();
  item.setEtiqueta(c.etiqueta);
  item.setControl(control);
  item.setActivo(c.activo);
  item.setStrings(c.strings);
  // The document has no "texto" section, so a caption, hint or item that changes can have changed
  // only through the registered key.
  definitions.setJsonText(document({}, kEtiquetas));
  definitions.Translate(&form);
  EXPECT_EQ(control->property("Caption").toString(), c.caption);
  EXPECT_EQ(control->property("Hint").toString(), c.hint);
  EXPECT_EQ(control->property("Items").toStringList(), c.items);
}

INSTANTIATE_TEST_SUITE_P(Controles, LabelKindTest, ::testing::ValuesIn(kLabelCases),
                         [](const auto& row) { return std::string(row.param.name); });

// With a caption present the key goes to the caption and the hint is left alone. A line edit has
// no caption, so its hint takes the translation.
TEST(LabelKind, AControlWithoutCaptionGivesTheKeyToItsHint) {
  QWidget form;
  auto* edit = named<QLineEdit>(&form, "EdtTipo");
  edit->setToolTip(QStringLiteral("Tipo"));
  TZLngDefi definitions;
  definitions.Controles().Add().setControl(edit);
  // The etiqueta is set after the control, the reverse of the order in the test above; the key is
  // resolved when Translate runs, so both orders work.
  definitions.Controles()[0].setEtiqueta(QStringLiteral("LBL_TIPO"));
  definitions.setJsonText(document({}, kEtiquetas));
  definitions.Translate(&form);
  EXPECT_EQ(edit->toolTip(), QStringLiteral("Kind"));
}

TEST(ControlItems, DisplayNamesAndActiveCount) {
  QWidget form;
  auto* combo = named<QComboBox>(&form, "CmbTipo");
  TZLngDefi definitions;
  TZLngGdControlList& list = definitions.Controles();
  list.Add();
  list.Add().setControl(combo);
  // Inserting at 0 moves the others down: index 0 is the new item with the combo, 1 the item
  // without a control, and 2 the item added second.
  list.Insert(0).setControl(combo);
  list[0].setEtiqueta(QStringLiteral("LBL_TIPO"));
  list[2].setActivo(false);
  // An item without a control is named after its current zero-based position. It was added at 0
  // and is called "Control 1" because the insertion moved it.
  EXPECT_EQ(list[1].DisplayName(), QStringLiteral("Control 1"));
  EXPECT_EQ(list[0].DisplayName(), QStringLiteral("CmbTipo (LBL_TIPO)"));
  // No etiqueta was set on this item, so the getter falls back to the name of its control.
  EXPECT_EQ(list[2].Etiqueta(), QStringLiteral("CmbTipo"));
  EXPECT_EQ(list.Count(), 3);
  // Items start active: of the three, one was switched off, which leaves 2.
  EXPECT_EQ(list.CountActivos(), 2);
  TZLngGdControlItem& copy = list.Add();
  // Compared through the control, which the new item didn't have before the assignment.
  copy.Assign(list[0]);
  EXPECT_EQ(copy.Control(), combo);
  EXPECT_TRUE(copy.Strings().isEmpty());
}

// ---- fields: kinds T and C ----

class FieldsTest : public ::testing::Test {
 protected:
  // The three fields differ in their labels: one with a leading blank, one plain and one with
  // none, so the tests can tell the key of a label from the key of a field name.
  FieldsTest() {
    qry_.addField(QStringLiteral("COD_EMPL"), db::FieldType::Integer)
        .setDisplayLabel(QStringLiteral(" Identificación"));
    qry_.addField(QStringLiteral("NOM_EMPL"), db::FieldType::String, 60).setDisplayLabel(QStringLiteral("Nombre"));
    qry_.addField(QStringLiteral("TIP_CARN"), db::FieldType::String, 1);
    source_.setDataSet(&qry_);
  }
  // Answers what a user would see: for TIP_CARN, which has no label, that is the field's name.
  QString label(const char* field) const { return qry_.fieldByName(QString::fromLatin1(field)).displayLabel(); }

  // Members are destroyed in reverse order, so the form and its controls go first, then the data
  // source, and the dataset they refer to last.
  db::DataSet qry_{QStringLiteral("QryNmVorel")};
  db::DataSource source_;
  QWidget form_;
};

// The two dictionaries of a case, then the label expected for each of the three fields.
struct FieldCase {
  const char* name;
  Pairs texto, campo;
  QString codEmpl, nomEmpl, tipCarn;
};

// A label is rewritten only when an entry is found, so " Identificación" keeps its leading blank
// in the cases that don't translate it, and becomes "Id" in the one that does.
const std::vector<FieldCase> kFieldCases = {
    {"TextsByDisplayLabel",
     {{QStringLiteral("IDENTIFICACIÓN"), QStringLiteral("Id")}},
     {},
     QStringLiteral("Id"),
     QStringLiteral("Nombre"),
     QStringLiteral("TIP_CARN")},
    // A field without a label shows its name, and that is its key.
    {"TextsByNameWithoutLabel",
     {{QStringLiteral("tip_carn"), QStringLiteral("Card")}},
     {},
     QStringLiteral(" Identificación"),
     QStringLiteral("Nombre"),
     QStringLiteral("Card")},
    {"FieldsByName",
     {},
     {{QStringLiteral(" nom_empl "), QStringLiteral("Full name")}},
     QStringLiteral(" Identificación"),
     QStringLiteral("Full name"),
     QStringLiteral("TIP_CARN")},
    // Texts first, fields after: the field's own entry wins.
    {"FieldsAfterTexts",
     {{QStringLiteral("NOMBRE"), QStringLiteral("Name")}},
     {{QStringLiteral("NOM_EMPL"), QStringLiteral("Full name")}},
     QStringLiteral(" Identificación"),
     QStringLiteral("Full name"),
     QStringLiteral("TIP_CARN")},
};

// FieldsTest is a gtest fixture already, so the parameter comes in through the interface alone;
// TestWithParam would bring a second Test base.
class FieldKindTest : public FieldsTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldKindTest, DisplayLabelsOfTheComponentsDatasets) {
  const FieldCase& c = GetParam();
  // Registers the dataset with the form; no control shows it here, so this component is the way
  // the translation reaches the fields.
  addDataSetComponent(&form_, QStringLiteral("QryNmVorel"), &qry_);
  TZLngDefi definitions;
  definitions.setJsonText(document(c.texto, {}, c.campo));
  definitions.Translate(&form_);
  EXPECT_EQ(label("COD_EMPL"), c.codEmpl);
  EXPECT_EQ(label("NOM_EMPL"), c.nomEmpl);
  EXPECT_EQ(label("TIP_CARN"), c.tipCarn);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldKindTest, ::testing::ValuesIn(kFieldCases),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(FieldsTest, AFieldEntryRenamesTheLabelsOfTheControlsShowingThatField) {
  auto* edit = new ui::TDBEdit(&form_);
  edit->setObjectName(QStringLiteral("DBEdtNomEmpl"));
  // No dataset component is added in this test: the dataset is reached through the data source of
  // this control.
  edit->setDataSource(&source_);
  edit->setDataField(QStringLiteral("nom_empl"));
  auto* nameLabel = named<QLabel>(&form_, "LblNomEmpl");
  nameLabel->setText(QStringLiteral("Nombre"));
  // The buddy ties the label to the control, and the control's field name leads to the entry. The
  // names of the label and the edit play no part in it.
  nameLabel->setBuddy(edit);
  auto* plain = named<QLineEdit>(&form_, "EdtTipCarn");
  // A plain line edit carries its field name without a data source. The leading blank here and the
  // lower case of "nom_empl" above show that field names are matched trimmed and in any case.
  setDataField(plain, QStringLiteral(" TIP_CARN"));
  auto* other = named<QLabel>(&form_, "LblTipCarn");
  other->setText(QStringLiteral("Tipo"));
  other->setBuddy(plain);
  auto* unattached = named<QLabel>(&form_, "LblSuelto");
  unattached->setText(QStringLiteral("Nombre"));
  TZLngDefi definitions;
  definitions.setJsonText(document({}, {},
                                   {{QStringLiteral("NOM_EMPL"), QStringLiteral("Full name")},
                                    {QStringLiteral("TIP_CARN"), QStringLiteral("Card")}}));
  definitions.Translate(&form_);
  EXPECT_EQ(label("NOM_EMPL"), QStringLiteral("Full name"));
  EXPECT_EQ(nameLabel->text(), QStringLiteral("Full name"));
  // It has the same text as the renamed label but no buddy, and the document has no "texto" entry
  // that could match it.
  EXPECT_EQ(unattached->text(), QStringLiteral("Nombre"));
  // Labels follow the field name of their control, whatever dataset that control shows.
  EXPECT_EQ(other->text(), QStringLiteral("Card"));
  // No control with a data source shows TIP_CARN. Its label changes because the whole dataset was
  // reached through the other edit.
  EXPECT_EQ(label("TIP_CARN"), QStringLiteral("Card"));
}

TEST_F(FieldsTest, DataProvidersAreSkipped) {
  QObject* provider = addDataSetComponent(&form_, QStringLiteral("DtsPNmVorel"), &qry_);
  // The dataset is attached just as in the tests that do translate it; this property alone makes
  // the difference.
  provider->setProperty("DataProvider", true);
  TZLngDefi definitions;
  definitions.setJsonText(document({}, {}, {{QStringLiteral("NOM_EMPL"), QStringLiteral("Full name")}}));
  definitions.Translate(&form_);
  EXPECT_EQ(label("NOM_EMPL"), QStringLiteral("Nombre"));
}

// ---- the document ----

TEST(Document, ABlankDocumentDoesNothingAndRaisesNothing) {
  // Line breaks and tabs count as blank, as do spaces. The call returns normally, in contrast to
  // an invalid document, which raises.
  for (const QString& blank : {QString(), QStringLiteral("   \r\n\t")}) {
    QWidget form;
    auto* l = named<QLabel>(&form, "LblNombre");
    l->setText(QStringLiteral("Nombre"));
    TZLngDefi definitions;
    definitions.setJsonText(blank);
    EXPECT_NO_THROW(definitions.Translate(&form));
    EXPECT_EQ(l->text(), QStringLiteral("Nombre"));
    // A blank document must not leave the dictionaries marked as built, since a built set is not
    // replaced by a later document.
    EXPECT_FALSE(definitions.dictionariesBuilt());
  }
}

class InvalidDocumentTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InvalidDocumentTest, FailsWithoutTranslatingAndTheNextApplicationTriesAgain) {
  QWidget form;
  auto* l = named<QLabel>(&form, "LblNombre");
  l->setText(QStringLiteral("Nombre"));
  TZLngDefi definitions;
  definitions.setJsonText(QString::fromUtf8(GetParam()));
  // The document is parsed before any component is touched, so a failure leaves the form in its
  // source language and not half translated.
  EXPECT_THROW(definitions.Translate(&form), Exception);
  EXPECT_EQ(l->text(), QStringLiteral("Nombre"));
  EXPECT_FALSE(definitions.dictionariesBuilt());
  // The same object takes a new document after the failure, because the failed attempt left
  // nothing marked as built.
  definitions.setJsonText(document({{QStringLiteral("Nombre"), QStringLiteral("Name")}}));
  definitions.Translate(&form);
  EXPECT_EQ(l->text(), QStringLiteral("Name"));
}

// The first three texts are not JSON at all: one is cut short, one lacks a value and one is a bare
// word. The last two are well formed, but their root is a list or a string instead of an object.
INSTANTIATE_TEST_SUITE_P(Documents, InvalidDocumentTest,
                         ::testing::Values("{\"texto\": {\"traducciones\": [", "{\"texto\": }", "texto", "[1, 2]",
                                           "\"Nombre\""));

TEST(Document, TheDictionariesAreBuiltOnceFromTheFirstDocument) {
  TZLngDefi definitions;
  definitions.setJsonText(document({{QStringLiteral("Nombre"), QStringLiteral("Name")}}));
  QWidget first;
  // The form is empty, yet the call matters: it builds the dictionaries from the document set at
  // that moment.
  definitions.Translate(&first);
  definitions.setJsonText(document({{QStringLiteral("Nombre"), QStringLiteral("Nom")}}));
  QWidget second;
  auto* l = named<QLabel>(&second, "LblNombre");
  l->setText(QStringLiteral("Nombre"));
  definitions.Translate(&second);
  // "Nom" from the second document is not used. A caller that needs other definitions needs
  // another TZLngDefi.
  EXPECT_EQ(l->text(), QStringLiteral("Name"));
}

TEST(Document, ALaterEntryOfTheSameKeyReplacesAnEarlierOneAndMissingKindsAreEmpty) {
  TZLngDefi definitions;
  definitions.setJsonText(document({{QStringLiteral("Nombre"), QStringLiteral("Name")},
                                    {QStringLiteral(" NOMBRE"), QStringLiteral(" First name ")}}));
  QWidget form;
  definitions.Translate(&form);
  ASSERT_TRUE(definitions.dictionariesBuilt());
  // The map is asked directly, so the key must be given in its stored form, trimmed and
  // upper-cased. Both originals reduce to NOMBRE, and the later value is kept without its blanks.
  EXPECT_EQ(definitions.textos().value(QStringLiteral("NOMBRE")).Text, QStringLiteral("First name"));
  // A section absent from the document gives an empty dictionary, not an error.
  EXPECT_TRUE(definitions.etiquetas().isEmpty());
  EXPECT_TRUE(definitions.campos().isEmpty());
}

}  // namespace
}  // namespace zentio::language::testing
