// The person's photo on the card screen: the photo-folder settings of the
// company, loading a photo from a bitmap file into BI_FOEMP, and writing every
// request's photo file into the shared folder.

#include "cardrequest/tfrmnmvorel.h"

#include "cardrequest/tdtmnmvorel.h"
#include "dialogs/dialogs.h"
#include "framework/tfrminfop50.h"
#include "ui/services/application.h"
#include "util/exceptions.h"
#include "util/ini_file.h"
#include "util/suite_paths.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPushButton>

namespace zentio::cardrequest {

namespace {

constexpr int kMinPhotoWidth = 354;
constexpr int kMinPhotoHeight = 472;

bool editing(const db::DataSet& dataSet) {
  return dataSet.state() == db::DataSetState::Edit || dataSet.state() == db::DataSetState::Insert;
}

QString messageOf(const std::exception& error) {
  if (const auto* own = dynamic_cast<const Exception*>(&error)) return own->message();
  return QString::fromUtf8(error.what());
}

}  // namespace

QString TFrmNmVorel::installationPhotoFolder() {
  return util::IniFile(util::SuitePaths::textosIni())
      .readString(QStringLiteral("CARNE"), QStringLiteral("RutaFotos"))
      .trimmed();
}

void TFrmNmVorel::loadPhotoFolderSettings() {
  if (!gBoDigiDian) return;
  db::Variant outputs;
  QString error;
  const db::Variant inputs = db::Variant::arrayOf({db::Variant(ui::application().tag()), db::Variant(true)});
  // Without the settings the folder and extension keep what they were; a post
  // that needs the folder says so.
  if (ExecRemoteFunction(QStringLiteral("LeerArchivoIni"), inputs, error, outputs) != 0) return;
  util::IniFile settings;
  if (outputs.isArray() && outputs.count() > 0) settings.loadFromText(outputs.at(outputs.lowBound()).toDisplayString());
  QString folder = settings.readString(QStringLiteral("RUTA"), QStringLiteral("Rufoto"));
  QString extension = settings.readString(QStringLiteral("EXTE"), QStringLiteral("Extoto"));
  if (folder.isEmpty()) folder = defaultPhotoFolder;
  if (extension.isEmpty()) extension = QStringLiteral(".png");
  dtm_.lStRutFotDian = folder;
  dtm_.lStExtfoto = extension;
}

void TFrmNmVorel::SpdBtnFotoClick() {
  const std::optional<QString> chosen = ui::dialogs().openFile(OpenPictureDialog1);
  if (!chosen || dtm_.QryNmVorel.isEmpty()) return;
  const QString& path = *chosen;
  if (QLatin1Char('.') + QFileInfo(path).suffix().toUpper() != QLatin1String(".BMP")) {
    throw Exception(
        QStringLiteral("El Formato del archivo no es valido solo "
                       "permite extensión .BMP  !!!!"));
  }

  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw Exception(QStringLiteral("No se pudo leer el archivo ") + path + QStringLiteral(": ") + file.errorString());
  }
  const QByteArray bytes = file.readAll();
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "bmp");
  const QImage bitmap = reader.read();
  if (bitmap.isNull()) {
    throw Exception(QStringLiteral("El archivo ") + QFileInfo(path).fileName() +
                    QStringLiteral(" no es un mapa de bits válido: ") + reader.errorString());
  }
  if (bitmap.height() < kMinPhotoHeight || bitmap.width() < kMinPhotoWidth) {
    throw Exception(QStringLiteral("No cumple el tamaño minimo permitido (Ancho x Alto) (354 x 472) "
                                   "pixeles, que es "
                                   "equivalente a una foto de 3 x 4.\n\rLa foto a cargar tiene (") +
                    QString::number(bitmap.width()) + QStringLiteral(" x ") + QString::number(bitmap.height()) +
                    QStringLiteral(") pixeles."));
  }

  data::SClientDataSet& photo = dtm_.QryBiFoemp;
  try {
    photo.close();
    photo.paramByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(ui::application().tag());
    photo.paramByName(QStringLiteral("PFL_COD_EMPL"))
        .setValue(dtm_.QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).value());
    photo.open();
    if (photo.isEmpty()) {
      photo.insert();
    } else {
      photo.edit();
    }
    foto_.loadFromBytes(bytes);
    photo.fieldByName(QStringLiteral("FOT_EMPL")).setAsBytes(bytes);
    photo.post();
    // A refusal answered by taking the server's row back leaves that row in edit, for a correction this loader
    // never makes.
    if (editing(photo)) photo.cancel();
  } catch (const std::exception& error) {
    if (editing(photo)) photo.cancel();
    // The screen shows the stored photo again, not the one the server did not take.
    dtm_.DtsFotoDataChange(dtm_.DtsFoto, nullptr);
    throw Exception(QStringLiteral("Problemas Actualizando Foto Del Empleado a "
                                   "Partir de Archivo!!!\r") +
                    messageOf(error));
  }
}

void TFrmNmVorel::ExpFotoClick() {
  loadPhotoFolderSettings();
  db::DataSet& requests = dtm_.QryNmVorel;
  requests.first();
  framework::TFrmInfoP50 progress(this);
  progress.Inicializar(requests.recordCount(), true);
  if (auto* stop = progress.findChild<QPushButton*>(QStringLiteral("BDetenerProceso"))) stop->setEnabled(false);
  progress.MensajeDelProceso(QStringLiteral("Descargando Fotos..."));
  QStringList withoutPhoto;
  while (!requests.eof()) {
    const QString person = requests.fieldByName(QStringLiteral("NOM_EMPL")).asString().trimmed() + QLatin1Char(' ') +
                           requests.fieldByName(QStringLiteral("APE_EMPL")).asString().trimmed();
    const double identification = requests.fieldByName(QStringLiteral("COD_EMPL")).asFloat();
    progress.EmpleadoActual(person, identification);
    // Moving onto the request showed its photo.
    if (foto_.isEmpty()) withoutPhoto << QStringLiteral("%1 (%2)").arg(person, QString::number(identification, 'f', 0));
    // The edit and before-post rules give a request without a path its path and its photo file. A request that
    // has its path already is left as it is: an edit would stamp it as changed by this user.
    if (requests.fieldByName(QStringLiteral("RUT_FOFI")).asString().trimmed().isEmpty()) {
      requests.edit();
      requests.post();
    }
    requests.next();
    progress.ItemActualTerminado();
  }
  progress.close();
  if (withoutPhoto.isEmpty()) {
    ui::dialogs().information(QStringLiteral("Descarga de Fotos, Terminado Exitosamente."));
    return;
  }
  ui::dialogs().warning(QStringLiteral("Descarga de Fotos terminada. Estas solicitudes no tienen foto y no se "
                                       "escribió su archivo:\n") +
                        withoutPhoto.join(QLatin1Char('\n')));
}

}  // namespace zentio::cardrequest
