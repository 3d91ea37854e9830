#pragma once

// TZLngDefi: the language definitions of a program, a JSON document of three kinds of translations — plain texts
// ("texto"), label keys ("etiqueta") and field names ("campo") — and how they are applied to a form's or data
// module's components: captions, hints, list items, report memo texts, field display labels and the labels
// attached to data-aware controls.

#include "language/tzlngcollection.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace zentio::language {

// The name of the process-wide definitions the master form creates and registers in TZListComponents.
inline constexpr char kZLngDefiZentio[] = "ZLngDefiZentio";

// One translation of a dictionary.
struct TZLanguage {
  QString Text;
};

// Key: the source text trimmed and upper-cased.
using TZLngDictionary = QHash<QString, TZLanguage>;

class TZLngDefi : public QObject {
 public:
  explicit TZLngDefi(QObject* owner = nullptr);

  // Setting the document only stores it: the dictionaries are built from it on the first Translate and never
  // rebuilt afterwards.
  const QString& JsonText() const { return jsonText_; }
  void setJsonText(const QString& text) { jsonText_ = text; }
  TZLngGdControlList& Controles() { return controles_; }
  const TZLngGdControlList& Controles() const { return controles_; }

  // Applies the definitions to the components of the form or data module (never to the owner itself). A blank
  // document does nothing; a document that is not a JSON object raises and leaves the dictionaries unbuilt, so
  // the next call tries again.
  void Translate(QObject* owner);

  bool dictionariesBuilt() const { return built_; }
  const TZLngDictionary& textos() const { return textos_; }
  const TZLngDictionary& etiquetas() const { return etiquetas_; }
  const TZLngDictionary& campos() const { return campos_; }

 private:
  enum class Kind { Texto, Etiqueta, Campo };

  void build();
  void pass(QObject* owner, Kind kind, const TZLngDictionary& dictionary) const;

  QString jsonText_;
  TZLngGdControlList controles_;
  TZLngDictionary textos_;
  TZLngDictionary etiquetas_;
  TZLngDictionary campos_;
  bool built_ = false;
};

}  // namespace zentio::language
