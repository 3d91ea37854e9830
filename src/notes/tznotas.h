#pragma once

// TZNotas: the notes button of a maintenance form's toolbar. A press opens the notes of the host form, or of
// the tied field's value in the current record; the glyph shows whether such notes exist ("NOTASB") or not
// ("NOTAS"). With a dataset assigned it follows the host's record: after every scroll and post of the host
// dataset (the host's own handlers run first) the glyph is set for the new value. A walk over the host's records
// (a report) holds the scroll follow-up until it ends.

#include <QString>
#include <QToolButton>

#include <functional>

namespace zentio::db {
class DataSet;
class Field;
}  // namespace zentio::db
namespace zentio::data {
class SDCOMConnection;
}

namespace zentio::notes {

class TZNotas : public QToolButton {
 public:
  explicit TZNotas(QWidget* parent = nullptr);
  ~TZNotas() override;

  const QString& forma() const { return forma_; }
  void setForma(const QString& forma) { forma_ = forma; }
  const QString& tituloForma() const { return tituloForma_; }
  void setTituloForma(const QString& titulo) { tituloForma_ = titulo; }
  const QString& campo() const { return campo_; }
  void setCampo(const QString& campo) { campo_ = campo; }
  const QString& usuario() const { return usuario_; }
  void setUsuario(const QString& usuario) { usuario_ = usuario; }
  data::SDCOMConnection* servidor() const { return servidor_; }
  void setServidor(data::SDCOMConnection* servidor) { servidor_ = servidor; }
  db::DataSet* dataSet() const { return dataSet_; }
  // Remembers the dataset's after-scroll and after-post handlers and installs its own, which call them first.
  void setDataSet(db::DataSet* dataSet);

  // "NOTAS" or "NOTASB".
  const QString& glyphName() const { return glyph_; }
  void setGlyphName(const QString& name);

  // The user's press. Errors of the host's handler, the notes form and the server reach the caller.
  void Click();
  // Whether whole-form notes exist for the user (own or generic).
  bool ExistenNotas();

  // The host's click handler, run first; single slot.
  std::function<void(TZNotas&)> OnClick;

  // The value text of a field by its data type: integers in decimal, floats as the general float text,
  // date-times in the process-wide format, strings as they are, anything else empty.
  static QString valueText(const db::Field& field);

 private:
  // One light server call; never builds the notes form.
  bool exist(const QString& field, const QString& value) const;
  void followRecord();
  void setGlyphFrom(bool exist);

  QString forma_, tituloForma_, campo_, usuario_;
  data::SDCOMConnection* servidor_ = nullptr;
  db::DataSet* dataSet_ = nullptr;
  std::function<void(db::DataSet&)> savedAfterScroll_;
  std::function<void(db::DataSet&)> savedAfterPost_;
  QString glyph_;
};

}  // namespace zentio::notes
