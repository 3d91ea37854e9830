#pragma once

// Information links of a record view: labels that, when clicked, open a related program of the suite (or a web
// page of it) filtered on the current record. The condition comes from the record behind the label's focus
// control, either from its own field or from key pairs recorded for the label.

#include "db/variant.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace zentio::db {
class DataSet;
}

namespace zentio::framework {

struct TInfoAyudaControls {
  QPointer<QLabel> ObjetoLabel;
  QString Path;
  QString Parametros;
  quintptr HandleTareas = 0;
};

class TZInfoAyuda : public QObject {
 public:
  explicit TZInfoAyuda(QObject* owner = nullptr);
  ~TZInfoAyuda() override;

  // `targets` is an array with one target per label (upper bound = labels - 1); otherwise nothing changes.
  // Replaces the previous links; only labels of the label class (TLabel) become links.
  void AsignarEventosMouseDown(const std::vector<QWidget*>& labels, const db::Variant& targets);
  // `entries` holds one (target, parameter text) pair per label; an entry whose target is null is skipped.
  void AsignarEventosMouseDownDLL(const std::vector<QWidget*>& labels, quintptr pHandleTareas,
                                  const db::Variant& entries);
  // Pairs the ";"-separated target fields with the ";"-separated source fields of the record, for one label.
  void CrearLlavesInformacion(const QString& pStringCampos, const QString& pStringLlaves, QWidget* PLblInfo);

  const std::vector<TInfoAyudaControls>& FListaObjetosControls() const { return links_; }
  // The key pairs recorded for a label, as "TARGET,SOURCE;TARGET,SOURCE;"; empty when none.
  QString ListaObjetosLLaves(const QLabel* label) const;

  // The condition a click on `label` passes to its target, from the current record.
  QString condicion(const QLabel* label) const;
  // What a click on a link label does.
  void abrirEnlace(const TInfoAyudaControls& link) const;

  // Calls the export "F" + the library's file name of a link with a parameter text. Replaceable; the default
  // loads the suite library and calls it as void(quintptr handle, const char16_t* parameters,
  // const char16_t* condition). Its errors are ignored.
  std::function<void(const TInfoAyudaControls& link, const QString& exportName, const QString& condition)> callLibrary;

  // The export looked up for a library target: "F" followed by its file name without extension.
  static QString exportNameFor(const QString& target);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void clearLinks();
  void prepareLinks();
  const TInfoAyudaControls* linkOf(const QObject* label) const;
  db::DataSet* dataSetOf(const QLabel* label) const;

  std::vector<TInfoAyudaControls> links_;
  std::vector<std::pair<QPointer<QLabel>, QString>> keys_;
};

}  // namespace zentio::framework
