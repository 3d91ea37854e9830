#pragma once

// What the master-form tests without a server share: a suite folder of the test's own for the settings files the
// form reads and writes, and a master form over a local dataset, started the way a derived form starts it.

#include "data/sclientdataset.h"
#include "framework/tfrmformamaestro.h"
#include "qbe/tzsdbqbe.h"

#include <QByteArray>
#include <QString>

#include <memory>

namespace zentio::framework::local_form {

// ZENTIO_ROOT points at `path` while this lives; the variable is put back as it was, unset included.
class ScopedSuiteRoot {
 public:
  explicit ScopedSuiteRoot(const QString& path)
      : had_(qEnvironmentVariableIsSet("ZENTIO_ROOT")), saved_(qgetenv("ZENTIO_ROOT")) {
    qputenv("ZENTIO_ROOT", path.toLocal8Bit());
  }
  ~ScopedSuiteRoot() {
    if (had_) {
      qputenv("ZENTIO_ROOT", saved_);
    } else {
      qunsetenv("ZENTIO_ROOT");
    }
  }
  ScopedSuiteRoot(const ScopedSuiteRoot&) = delete;
  ScopedSuiteRoot& operator=(const ScopedSuiteRoot&) = delete;

 private:
  bool had_;
  QByteArray saved_;
};

// The main dataset goes to the query button and the data source, the program is "ZNmVorel", then the start-up.
inline std::unique_ptr<TfrmFormaMaestro> startMasterForm(data::SClientDataSet& main) {
  auto form = std::make_unique<TfrmFormaMaestro>();
  form->DBQbe1->setDataset(&main);
  form->dtsFrm.setDataSet(&main);
  form->setProgramName(QStringLiteral("ZNmVorel"));
  form->FormCreate();
  return form;
}

}  // namespace zentio::framework::local_form
