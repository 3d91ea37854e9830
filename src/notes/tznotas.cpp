/*
 * Runs a tool button that opens notes and shows by its glyph whether any exist. An empty campo_
 * means the notes of the whole form; otherwise the value of that field in the current record is
 * turned into text and used as the key. While a dataset is assigned, its scroll and post handlers
 * are wrapped so that the glyph is asked for again, and a press asks again once the notes call
 * returns. Each of these queries needs servidor_ set.
 */
#include "notes/tznotas.h"

#include "db/dataset.h"
#include "db/db_errors.h"
#include "notes/core/notes_exist.h"
#include "notes/notes_entry_points.h"
#include "notes/notes_glyphs.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"
#include "util/messages.h"

namespace zentio::notes {

TZNotas::TZNotas(QWidget* parent) : QToolButton(parent) {
  setFixedSize(28, 28);
  setAutoRaise(true);  // flat
  setIconSize(QSize(24, 24));
  setGlyphName(kGlyphNotas);
  connect(this, &QToolButton::clicked, this, [this] {
    // Qt does not support exceptions leaving a slot, so whatever Click raises ends here; code that
    // calls Click directly gets the exception itself.
    try {
      Click();
    } catch (const std::exception& e) {
      ui::application().handleException(e);
    }
  });
}

TZNotas::~TZNotas() {
  // The wrappers on the dataset capture this button, so they must come off before it dies; the
  // dataset therefore has to be alive at this point.
  setDataSet(nullptr);
}

void TZNotas::setGlyphName(const QString& name) {
  glyph_ = name;
  setIcon(QIcon(notesGlyph(name)));
}

void TZNotas::setGlyphFrom(bool exist) {
  setGlyphName(exist ? kGlyphNotasB : kGlyphNotas);
}

// Host handlers belong on the dataset before this call: one assigned later replaces the wrapper
// and stops the glyph from following. Null only detaches.
void TZNotas::setDataSet(db::DataSet* dataSet) {
  if (dataSet_ == dataSet) return;
  if (dataSet_) {
    // Give the previous dataset its own handlers back.
    dataSet_->AfterScroll = savedAfterScroll_;
    dataSet_->AfterPost = savedAfterPost_;
  }
  dataSet_ = dataSet;
  savedAfterScroll_ = nullptr;
  savedAfterPost_ = nullptr;
  if (!dataSet_) return;
  savedAfterScroll_ = dataSet_->AfterScroll;
  savedAfterPost_ = dataSet_->AfterPost;
  dataSet_->AfterScroll = [this](db::DataSet& d) {
    if (savedAfterScroll_) savedAfterScroll_(d);
    followRecord();
  };
  dataSet_->AfterPost = [this](db::DataSet& d) {
    if (savedAfterPost_) savedAfterPost_(d);
    followRecord();
  };
}

QString TZNotas::valueText(const db::Field& field) {
  switch (field.dataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer: return QString::number(field.asInteger());
    case db::FieldType::Float: return util::floatToStr(field.asFloat());
    case db::FieldType::DateTime: return util::dateTimeToStr(field.asDateTime());
    case db::FieldType::String:
    case db::FieldType::FixedChar:
    case db::FieldType::WideString: return field.asString();
    default: return {};
  }
}

bool TZNotas::exist(const QString& field, const QString& value) const {
  // Without a connection nothing can be asked: the same error the notes form's existence query raised.
  if (!servidor_) db::databaseError(QStringLiteral("QryExiste: ") + messages::missingProvider());
  return notesExist(*servidor_, usuario_, forma_, field, value);
}

// Without a dataset, a field name, an active dataset or a non-null value no query is sent, and the
// glyph stays as it was.
void TZNotas::followRecord() {
  if (!dataSet_ || campo_.isEmpty() || !dataSet_->active()) return;
  const db::Field* field = dataSet_->findField(campo_);
  if (!field || field->isNull()) return;
  setGlyphFrom(exist(campo_, valueText(*field)));
}

bool TZNotas::ExistenNotas() {
  return exist(QString(), QString());
}

void TZNotas::Click() {
  // The host's handler runs before the properties are read, so it can still change campo_ or the
  // dataset for this press.
  if (OnClick) OnClick(*this);
  QWidget* owner = parentWidget();
  if (campo_.isEmpty()) {
    PGenerarNotas(owner, servidor_, usuario_, forma_, tituloForma_, QString(), QString(), QString());
    setGlyphFrom(exist(QString(), QString()));
    return;
  }
  if (!dataSet_) throw Exception(QStringLiteral("La propiedad DataSet no ha sido asiganda."));
  const db::Field& field = dataSet_->fieldByName(campo_);
  const QString title = field.displayLabel();
  if (field.isNull()) {
    PGenerarNotas(owner, servidor_, usuario_, forma_, tituloForma_, campo_, title, QString());
    setGlyphFrom(exist(campo_, QString()));
    return;
  }
  // Taken once before the notes open, so the query afterwards asks about the same value.
  const QString value = valueText(field);
  PGenerarNotas(owner, servidor_, usuario_, forma_, tituloForma_, campo_, title, value);
  setGlyphFrom(exist(campo_, value));
}

}  // namespace zentio::notes
