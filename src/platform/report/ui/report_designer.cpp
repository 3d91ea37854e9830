#include "report/ui/report_designer.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zentio::report {

namespace {

constexpr int kBandRole = Qt::UserRole;
constexpr int kObjectRole = Qt::UserRole + 1;

QDoubleSpinBox* lengthBox(QWidget* parent, const QString& name) {
  auto* box = new QDoubleSpinBox(parent);
  box->setObjectName(name);
  box->setRange(-10000, 10000);
  box->setDecimals(5);
  return box;
}

}  // namespace

ReportDesigner::ReportDesigner(Report& report, QWidget* parent) : QDialog(parent), report_(report) {
  setObjectName(QStringLiteral("ReportDesigner"));
  setWindowTitle(report.name.isEmpty() ? QStringLiteral("Diseño") : report.name);
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QStringLiteral("TreeBands"));
  tree_->setHeaderLabels({QStringLiteral("Banda / objeto")});
  body->addWidget(tree_, 1);
  auto* form = new QFormLayout;
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("EdtName"));
  text_ = new QLineEdit(this);
  text_->setObjectName(QStringLiteral("EdtText"));
  left_ = lengthBox(this, QStringLiteral("EdtLeft"));
  top_ = lengthBox(this, QStringLiteral("EdtTop"));
  width_ = lengthBox(this, QStringLiteral("EdtWidth"));
  height_ = lengthBox(this, QStringLiteral("EdtHeight"));
  visible_ = new QCheckBox(this);
  visible_->setObjectName(QStringLiteral("ChkVisible"));
  form->addRow(QStringLiteral("Nombre"), name_);
  form->addRow(QStringLiteral("Texto"), text_);
  form->addRow(QStringLiteral("Izquierda"), left_);
  form->addRow(QStringLiteral("Arriba"), top_);
  form->addRow(QStringLiteral("Ancho"), width_);
  form->addRow(QStringLiteral("Alto"), height_);
  form->addRow(QStringLiteral("Visible"), visible_);
  body->addLayout(form, 1);
  layout->addLayout(body);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
  layout->addWidget(buttons);

  connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { showSelection(); });
  for (QLineEdit* edit : {name_, text_}) connect(edit, &QLineEdit::textEdited, this, [this] { apply(); });
  for (QDoubleSpinBox* box : {left_, top_, width_, height_})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { apply(); });
  connect(visible_, &QCheckBox::toggled, this, [this] { apply(); });
  fillTree();
  showSelection();
}

void ReportDesigner::fillTree() {
  tree_->clear();
  for (ReportPage& page : report_.pages) {
    for (Band& band : page.bands) {
      auto* bandItem = new QTreeWidgetItem(tree_, {band.name});
      bandItem->setData(0, kBandRole, QVariant::fromValue(static_cast<void*>(&band)));
      for (auto& object : band.objects) {
        auto* item = new QTreeWidgetItem(bandItem, {object->name});
        item->setData(0, kBandRole, QVariant::fromValue(static_cast<void*>(&band)));
        item->setData(0, kObjectRole, QVariant::fromValue(static_cast<void*>(object.get())));
      }
    }
  }
  tree_->expandAll();
}

bool ReportDesigner::select(const QString& name) {
  const auto found = tree_->findItems(name, Qt::MatchFixedString | Qt::MatchRecursive);
  if (found.isEmpty()) return false;
  tree_->setCurrentItem(found.front());
  return true;
}

void ReportDesigner::showSelection() {
  QTreeWidgetItem* item = tree_->currentItem();
  band_ = item ? static_cast<Band*>(item->data(0, kBandRole).value<void*>()) : nullptr;
  object_ = item ? static_cast<ReportObject*>(item->data(0, kObjectRole).value<void*>()) : nullptr;
  loading_ = true;
  auto* memo = dynamic_cast<MemoObject*>(object_);
  name_->setText(object_ ? object_->name : band_ ? band_->name : QString());
  text_->setText(memo ? memo->text : QString());
  text_->setEnabled(memo != nullptr);
  for (QDoubleSpinBox* box : {left_, top_, width_}) box->setEnabled(object_ != nullptr);
  height_->setEnabled(band_ != nullptr);
  left_->setValue(object_ ? object_->left : 0);
  top_->setValue(object_ ? object_->top : 0);
  width_->setValue(object_ ? object_->width : 0);
  height_->setValue(object_ ? object_->height : band_ ? band_->height : 0);
  visible_->setChecked(object_ ? object_->visible : band_ ? band_->visible : false);
  loading_ = false;
}

void ReportDesigner::apply() {
  if (loading_) return;
  if (object_) {
    object_->name = name_->text();
    if (auto* memo = dynamic_cast<MemoObject*>(object_)) memo->text = text_->text();
    object_->left = left_->value();
    object_->top = top_->value();
    object_->width = width_->value();
    object_->height = height_->value();
    object_->visible = visible_->isChecked();
  } else if (band_) {
    band_->name = name_->text();
    band_->height = height_->value();
    band_->visible = visible_->isChecked();
  }
  if (QTreeWidgetItem* item = tree_->currentItem()) item->setText(0, name_->text());
}

}  // namespace zentio::report
