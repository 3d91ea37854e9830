/*
 * Turns a JSON document of translations into three dictionaries and applies them to the components
 * of a form or data module. Translate builds the dictionaries on its first useful call, then hands
 * each one that is not empty to pass, which walks the owner's components and looks up their texts,
 * registered label keys or field names. The passes write to the same captions and display labels,
 * so their order decides which translation is left at the end.
 */
#include "language/tzlngdefi.h"

#include "db/data_source.h"
#include "db/dataset.h"
#include "language/component_texts.h"
#include "report/report_template.h"
#include "util/exceptions.h"
#include "util/strings.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <exception>
#include <optional>

namespace zentio::language {

namespace {

// Both dictionaryOf and Lookup go through this, so matching ignores case and outer blanks: "
// Guardar" and "GUARDAR" share one entry. A change made for one side only would make lookups miss.
QString keyOf(const QString& text) {
  return util::trim(text).toUpper();
}

// A member that is absent or of another type reads as an empty array, so it gives an empty
// dictionary rather than an error. When two originals have the same key, the later entry replaces
// the earlier one.
TZLngDictionary dictionaryOf(const QJsonObject& document, const char* member) {
  TZLngDictionary dictionary;
  const QJsonArray entries =
      document.value(QLatin1String(member)).toObject().value(QLatin1String("traducciones")).toArray();
  for (const auto& entry : entries) {
    const QJsonObject pair = entry.toObject();
    dictionary.insert(keyOf(pair.value(QLatin1String("original")).toString()),
                      TZLanguage{util::trim(pair.value(QLatin1String("traducido")).toString())});
  }
  return dictionary;
}

// Holds the dictionary by reference and returns pointers into it, so both are good only while that
// dictionary lives unchanged.
class Lookup {
 public:
  explicit Lookup(const TZLngDictionary& dictionary) : dictionary_(dictionary) {}
  // The translation of a source text; a blank text has none.
  const TZLanguage* find(const QString& text) const {
    const QString key = keyOf(text);
    if (key.isEmpty()) return nullptr;
    const auto found = dictionary_.constFind(key);
    return found == dictionary_.constEnd() ? nullptr : &*found;
  }

 private:
  const TZLngDictionary& dictionary_;
};

// A memo changes only when its whole text is a key; one that merely contains a known phrase stays
// as it is.
void translateMemos(report::Report& report, const Lookup& lookup) {
  for (report::ReportPage& page : report.pages)
    for (report::Band& band : page.bands)
      for (const auto& object : band.objects)
        if (auto* memo = dynamic_cast<report::MemoObject*>(object.get()))
          if (const TZLanguage* t = lookup.find(memo->text)) memo->text = t->Text;
}

// The list items at each position of the source keys, keeping the selected item.
void translateItems(QObject* component, ItemTexts& items, const QStringList& source, const Lookup& lookup) {
  // Read before any item is replaced, because the selection is compared with it afterwards and put
  // back only if it moved.
  const std::optional<int> selected = itemIndexOf(component);
  // The shorter list sets the limit: three keys for five items reach the first three and leave the
  // last two alone.
  const int n = static_cast<int>(std::min(source.size(), items.texts().size()));
  for (int i = 0; i < n; ++i)
    if (const TZLanguage* t = lookup.find(source[i])) items.set(i, t->Text);
  if (selected && itemIndexOf(component) != selected) setItemIndex(component, *selected);
}

}  // namespace

TZLngDefi::TZLngDefi(QObject* owner) : QObject(owner), controles_(this) {}

void TZLngDefi::Translate(QObject* owner) {
  if (!owner || util::trim(jsonText_).isEmpty()) return;
  if (!built_) build();
  // A later pass overrides an earlier one: a field label translated here as plain text is replaced
  // if its field name also has an entry in campos_.
  if (!textos_.isEmpty()) pass(owner, Kind::Texto, textos_);
  if (!campos_.isEmpty()) pass(owner, Kind::Campo, campos_);
  if (!etiquetas_.isEmpty()) pass(owner, Kind::Etiqueta, etiquetas_);
}

void TZLngDefi::build() {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(jsonText_.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError)
    throw Exception(QStringLiteral("Las definiciones de idioma no son un documento JSON válido: %1 (posición %2)")
                        .arg(error.errorString())
                        .arg(error.offset));
  if (!document.isObject()) throw Exception(QStringLiteral("Las definiciones de idioma no son un objeto JSON"));
  const QJsonObject root = document.object();
  textos_ = dictionaryOf(root, "texto");
  etiquetas_ = dictionaryOf(root, "etiqueta");
  campos_ = dictionaryOf(root, "campo");
  // Set last, so an exception above leaves the flag false and the next Translate parses again.
  built_ = true;
}

void TZLngDefi::pass(QObject* owner, Kind kind, const TZLngDictionary& dictionary) const {
  const Lookup lookup(dictionary);
  const std::vector<QPointer<QObject>> components = ownedComponents(owner);
  for (QObject* component : components) {
    // The list holds QPointers, so a component destroyed during the pass reads as null here.
    if (!component) continue;
    // Kind E: the key the registered control is translated under, used up by the first text it translates.
    QString key;
    if (kind != Kind::Campo) {
      std::optional<QStringList> itemKeys;
      if (kind == Kind::Etiqueta) {
        if (const TZLngGdControlItem* item = controles_.activeItemFor(component)) {
          key = util::trim(item->Etiqueta());
          // The keys are joined for the test, so one that is not blank is enough to use the list;
          // its blank entries translate nothing.
          if (!util::trim(item->Strings().join(QLatin1Char('\n'))).isEmpty()) itemKeys = item->Strings();
        }
      }
      if (const std::optional<QString> caption = captionOf(component)) {
        // For a control with no active registered item the key is blank, which find answers with
        // nullptr, so the label pass leaves its caption alone.
        if (const TZLanguage* t = lookup.find(kind == Kind::Texto ? *caption : key)) {
          setCaption(component, t->Text);
          if (kind == Kind::Etiqueta) key.clear();
        }
      }
      if (const std::optional<QString> hint = hintOf(component)) {
        if (const TZLanguage* t = lookup.find(kind == Kind::Texto ? *hint : key)) {
          setHint(component, t->Text);
          if (kind == Kind::Etiqueta) key.clear();
        }
      }
      // A list that cannot take a text stays as it is: the other texts of the form are still translated.
      try {
        if (std::optional<ItemTexts> items = ItemTexts::of(component)) {
          if (kind == Kind::Texto)
            translateItems(component, *items, items->texts(), lookup);
          else if (itemKeys)
            translateItems(component, *items, *itemKeys, lookup);
        }
      } catch (const std::exception&) {
      }
      if (kind == Kind::Texto)
        if (report::Report* report = reportOf(component)) translateMemos(*report, lookup);
    }

    if (isDataProvider(component)) continue;
    db::DataSet* dataSet = dataSetOf(component);
    // A component that yields no data set itself is tried through its data source, which may have
    // none either; hence the second test.
    if (!dataSet)
      if (db::DataSource* source = dataSourceOf(component)) dataSet = source->dataSet();
    if (!dataSet) continue;
    for (int i = 0; i < dataSet->fieldCount(); ++i) {
      db::Field& field = dataSet->field(i);
      const QString fieldKey = kind == Kind::Texto   ? field.displayLabel()
                               : kind == Kind::Campo ? field.fieldName()
                                                     : key;
      const TZLanguage* t = lookup.find(fieldKey);
      if (!t) continue;
      field.setDisplayLabel(t->Text);
      if (kind != Kind::Campo) continue;
      // Labels whose focus control shows this field take the same translation. The match is by
      // field name alone, in keyOf form.
      for (QObject* label : components) {
        const QWidget* control = label ? focusControlOf(label) : nullptr;
        if (control && keyOf(dataFieldOf(control)) == keyOf(field.fieldName())) setCaption(label, t->Text);
      }
    }
  }
}

}  // namespace zentio::language
