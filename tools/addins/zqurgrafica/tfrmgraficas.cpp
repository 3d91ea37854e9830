/*
 * Lists the stored graphs and lets the user mark one to edit or several to delete, with one
 * constructor serving both modes. Each row carries its graph's number, which chosen reads back
 * from the selected rows after the dialog has closed. Nothing is loaded or deleted here; that is
 * left to the caller.
 */
#include "tfrmgraficas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::addins {

TFrmGraficas::TFrmGraficas(QWidget* parent, Mode mode, const std::vector<StoredGraph>& graphs) : QDialog(parent) {
  const bool editing = mode == Mode::Edit;
  setObjectName(editing ? QStringLiteral("FrmEditarGrafica") : QStringLiteral("FrmEliminarGrafica"));
  setWindowTitle(editing ? QStringLiteral("Editar Gráficas") : QStringLiteral("Eliminar Gráficas"));
  auto* prompt = new QLabel(editing ? QStringLiteral("Seleccione la &Gráfica a Editar :")
                                    : QStringLiteral("Seleccione las &Gráficas a Eliminar :"),
                            this);
  LstGraficas = new QListWidget(this);
  LstGraficas->setObjectName(QStringLiteral("LstGraficas"));
  LstGraficas->setSelectionMode(editing ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
  prompt->setBuddy(LstGraficas);
  for (const StoredGraph& graph : graphs) {
    auto* item = new QListWidgetItem(QStringLiteral("%1 %2").arg(graph.number).arg(graph.name), LstGraficas);
    // The number travels as item data, so chosen does not have to take it out of the displayed
    // text.
    item->setData(Qt::UserRole, graph.number);
  }
  // Only the edit list starts with a row selected. A delete list accepted untouched yields no
  // numbers.
  if (editing && LstGraficas->count() > 0) LstGraficas->setCurrentRow(0);
  BtnAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
  BtnAceptar->setDefault(true);
  BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnAceptar);
  buttons->addWidget(BtnCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt);
  layout->addWidget(LstGraficas);
  layout->addLayout(buttons);
  connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
  connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(LstGraficas, &QListWidget::itemDoubleClicked, this, [this, editing] {
    // In delete mode a double click must not accept, since the user may still be gathering several
    // rows.
    if (editing) accept();
  });
}

std::vector<int> TFrmGraficas::chosen() const {
  std::vector<int> numbers;
  numbers.reserve(static_cast<std::size_t>(LstGraficas->count()));
  // Walking the rows gives the numbers in list order, whatever order they were clicked in. The
  // result can be empty even after Aceptar, so callers have to check.
  for (int i = 0; i < LstGraficas->count(); ++i) {
    if (LstGraficas->item(i)->isSelected()) numbers.push_back(LstGraficas->item(i)->data(Qt::UserRole).toInt());
  }
  return numbers;
}

}  // namespace zentio::addins
