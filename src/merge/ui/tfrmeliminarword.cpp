/*
 * Deletes stored Word merges together with their template and data files. prepare() lists the
 * definitions with their numbers as codes; AceptarClick() turns the selected codes back into
 * definitions and removes the documents before the row. deleted_ records that at least one row
 * went, which the opener reads after the dialog closes.
 */
#include "merge/ui/tfrmeliminarword.h"

#include "dialogs/dialogs.h"
#include "merge/ui/word_merge.h"
#include "ui/controls/tzslistcodigo.h"
#include "ui/services/application.h"
#include "util/exceptions.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::merge {

// An empty path, a missing file and a folder are passed over silently; a file that cannot be
// removed throws with the system's reason.
void removeMergeDocument(const QString& path) {
  if (path.isEmpty()) return;
  const QFileInfo document(path);
  // exists() follows links and is false for a broken one, so isSymLink() is asked too and the link
  // itself can still be removed.
  if (!document.exists() && !document.isSymLink()) return;
  if (document.isDir() && !document.isSymLink()) return;
  QFile file(path);
  if (!file.remove()) {
    throw Exception(QStringLiteral("No Fue Posible Eliminar el Archivo ") + path + QStringLiteral(": ") +
                    file.errorString());
  }
}

TFrmEliminarWord::TFrmEliminarWord(WordMergeStore& store, QWidget* parent) : QDialog(parent), store_(&store) {
  setObjectName(QStringLiteral("FrmEliminarWord"));
  setWindowTitle(QStringLiteral("ZentiO - ") + ui::application().title());
  auto* layout = new QVBoxLayout(this);
  ZLCReportes = new ui::TZsListCodigo(this);
  ZLCReportes->setObjectName(QStringLiteral("ZLCReportes"));
  ZLCReportes->setSelectionMode(QAbstractItemView::ExtendedSelection);
  ZLCReportes->setMinimumSize(320, 220);
  layout->addWidget(ZLCReportes);
  auto* buttons = new QHBoxLayout;
  BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
  BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  BtnAceptar->setAutoDefault(false);
  BtnCancelar->setAutoDefault(false);
  buttons->addStretch(1);
  buttons->addWidget(BtnAceptar);
  buttons->addWidget(BtnCancelar);
  layout->addLayout(buttons);
  connect(BtnAceptar, &QPushButton::clicked, this, [this] { ui::guarded([this] { AceptarClick(); }); });
  connect(ZLCReportes, &QListWidget::itemDoubleClicked, this, [this] { ui::guarded([this] { AceptarClick(); }); });
  connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
}

void TFrmEliminarWord::prepare() {
  ZLCReportes->clearCodigos();
  for (const WordMergeDefinition& definition : store_->definitions()) {
    ZLCReportes->addCodigo(definition.name, QString::number(definition.number));
  }
}

// Entries are handled one after another, without rollback: if the second of three fails, the first
// stays deleted and the third is not tried.
void TFrmEliminarWord::AceptarClick() {
  const QStringList chosen = ZLCReportes->selectedCodigos();
  if (chosen.isEmpty()) return;
  if (!ui::dialogs().confirm(QString::fromUtf8(kDeleteQuestion))) return;
  try {
    for (const QString& code : chosen) {
      const std::optional<WordMergeDefinition> definition = store_->find(code.toInt());
      if (!definition) continue;
      // Files go first: if one cannot be deleted, the row survives and the deletion can be
      // repeated, with the files already gone skipped.
      removeMergeDocument(definition->templatePath);
      removeMergeDocument(definition->dataPath);
      store_->remove(definition->number);
      // Set per entry, so that deleted() is true even when a later entry fails and the user then
      // cancels.
      deleted_ = true;
    }
  } catch (const EAbort&) {
    // A silent stop passes on unchanged, without the error prefix added below.
    throw;
  } catch (const Exception& e) {
    throw Exception(QString::fromUtf8(kDeleteErrorPrefix) + e.message());
  }
  // Reached when the loop ends without an exception; after an error the dialog is not accepted.
  accept();
}

}  // namespace zentio::merge
