// The person's photo on the card screen, offscreen against the real server on both engines: loading it from a
// bitmap file through "Cargar Foto / Archivo" (size, format and damaged-file checks, the photo row in BI_FOEMP)
// and writing every request's photo file into the demo photo folder with "Descargar Foto / Archivo".

#include "card_form_fixture.h"

#include "cardrequest/layouts/frx_car_anve.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace zentio::cardrequest::testing {
namespace {

// Each test works on one employee: SetUp finds the first request with TIP_REGI "E", leaves the
// screen on it and keeps its COD_EMPL in person_. The SQL helpers then address that person's
// BI_FOEMP row, while loadPhoto() goes through the screen's own button.
class CardFormPhotoTest : public CardFormTest {
 protected:
  void SetUp() override {
    CardFormTest::SetUp();
    // A skip or fatal failure inside the base SetUp returns only from that function. Without this
    // check the code below would go on with a screen that may not have started.
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(files_.isValid());
    queryRequests();
    db::DataSet& requests = dtm().QryNmVorel;
    // Leaving the loop by break keeps the data set on the employee's row, which the photo button
    // then works on. Running to the end means no employee was found, and the assertion below stops
    // the test.
    for (requests.first(); !requests.eof(); requests.next()) {
      if (field(QStringLiteral("TIP_REGI")).asString() == QLatin1String("E")) break;
    }
    ASSERT_FALSE(requests.eof()) << "no employee request";
    person_ = field(QStringLiteral("COD_EMPL")).asFloat();
  }

  // A bitmap of that size in the test's folder; the name's extension is kept as given.
  QString bitmap(const QString& name, int width, int height) {
    // Three bytes per pixel with no alpha, so the file size can be worked out from the width and
    // height.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(40, 90, 160));
    QString path = files_.filePath(name);
    // The format is passed explicitly, so the case of the extension in the name has no influence
    // on what is written.
    EXPECT_TRUE(image.save(path, "BMP")) << path.toStdString();
    return path;
  }
  QString file(const QString& name, const QByteArray& bytes) {
    QString path = files_.filePath(name);
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // The QFile goes out of scope on return, which flushes and closes it, so the screen later
    // reads the complete file.
    return path;
  }
  static QByteArray contents(const QString& path) {
    QFile in(path);
    // A file that cannot be opened gives the same empty array as an empty file, so callers
    // comparing contents also need to know that the expected bytes are not empty.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
  }
  QString personCondition() const {
    // The 'f' format with no decimals writes the identification as plain digits, for example
    // 79100000, where the default format could give an exponent. The leading space lets the text
    // be appended directly to a statement.
    return QStringLiteral(" WHERE COD_EMPR = 1 AND COD_EMPL = %1").arg(person_, 0, 'f', 0);
  }
  QByteArray storedPhoto() {
    return scalar(QStringLiteral("SELECT FOT_EMPL FROM BI_FOEMP") + personCondition()).toBytes();
  }
  void loadPhoto(const QString& path) {
    // The answer is queued before the click because the file dialog opens and is answered while
    // click() is still running.
    dialogs().answerFiles({path});
    form().SpdBtnFoto->click();
  }

  QTemporaryDir files_;
  double person_ = 0;
};

// The two cases build on each other: the first deletes the row and has it inserted (ACT_ESTA "A"),
// the second updates the row the first one left (ACT_ESTA "M"). The card printed at the end relies
// on the second photo being the one stored last.
TEST_P(CardFormPhotoTest, AcceptedPhotosAreStoredAsTheFilesBytes) {
  struct Case {
    const char* name;
    int width;
    int height;
    bool withoutRow;  // the person has no photo row yet: one is inserted
  };
  // 354 x 472 is exactly the smallest size allowed, so the lower limit itself must be accepted.
  // The second name has its extension in capitals, so the format check must accept both spellings.
  const Case cases[] = {
      {"photo.bmp", 354, 472, true}, {"FOTO.BMP", 1400, 1250, false},  // about 5 MB
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The row is removed directly in the database and the requests are not queried again before
    // the load.
    if (c.withoutRow) execute(QStringLiteral("DELETE FROM BI_FOEMP") + personCondition());
    const QString path = bitmap(QString::fromLatin1(c.name), c.width, c.height);
    const QByteArray bytes = contents(path);
    // A row of 1400 pixels takes 4200 bytes, and 1250 rows make 5,250,000 plus the header, so this
    // proves that the case really exercises a photo above five million bytes.
    if (c.width > 1000) {
      ASSERT_GT(bytes.size(), 5000000);
    }
    loadPhoto(path);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
    // Comparing whole files shows that the picture is stored unchanged, not decoded and encoded
    // again.
    EXPECT_EQ(storedPhoto(), bytes);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ACT_ESTA FROM BI_FOEMP") + personCondition()).toString(),
              c.withoutRow ? QStringLiteral("A") : QStringLiteral("M"));
    EXPECT_EQ(form().Foto().image().size(), QSize(c.width, c.height));
    // The photo lives in BI_FOEMP, so loading it must leave the request's own data set out of edit
    // mode and without pending changes.
    EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse) << "the request is not touched";
    EXPECT_EQ(dtm().QryNmVorel.changeCount(), 0);
  }
  // front() is undefined on an empty list, so the test stops here if no dialog was recorded.
  ASSERT_FALSE(dialogs().requests().empty());
  EXPECT_EQ(dialogs().requests().front().file.filter, QStringLiteral("Bitmaps (*.bmp)|*.bmp"));

  // The large photo prints: the person's card carries it at its full size.
  FrxCarAnve front(dtm().cardReportData());
  const report::Document document = front.prepare();
  int withThePhoto = 0;
  for (const report::PageModel& page : document.pages) {
    const report::ImageBox* photo = page.image(FrxCarAnve::kPhoto);
    // The size 1400 x 1250 identifies the photo stored by the second case. Both pointers are
    // tested first because a page may lack the image box, or the box may lack a picture.
    if (photo && photo->image && photo->image->size() == QSize(1400, 1250)) ++withThePhoto;
  }
  EXPECT_EQ(withThePhoto, 1);
}

TEST_P(CardFormPhotoTest, RefusedPhotosChangeNothing) {
  struct Case {
    const char* name;
    // A function instead of a path, so each file is created when its case runs and not while the
    // table is being built.
    std::function<QString()> make;
    QString message;
  };
  // The first two cases miss the minimum by one pixel in one dimension while the other is exactly
  // at its limit, so width and height are each shown to be checked on their own.
  const std::vector<Case> cases = {
      {"one pixel too narrow", [this] { return bitmap(QStringLiteral("narrow.bmp"), 353, 472); },
       QStringLiteral("No cumple el tamaño minimo permitido (Ancho x Alto) (354 x 472) pixeles, que es equivalente a "
                      "una foto de 3 x 4.\n\rLa foto a cargar tiene (353 x 472) pixeles.")},
      {"one pixel too short", [this] { return bitmap(QStringLiteral("short.bmp"), 354, 471); },
       QStringLiteral("No cumple el tamaño minimo permitido (Ancho x Alto) (354 x 472) pixeles, que es equivalente a "
                      "una foto de 3 x 4.\n\rLa foto a cargar tiene (354 x 471) pixeles.")},
      // Refused by its name alone: the file is not even there to be read.
      {"a JPEG", [this] { return files_.filePath(QStringLiteral("missing.jpg")); },
       QStringLiteral("El Formato del archivo no es valido solo permite extensión .BMP  !!!!")},
      {"a damaged bitmap",
       [this] { return file(QStringLiteral("damaged.bmp"), QByteArray("BM") + QByteArray(200, '\x7f')); },
       QStringLiteral("El archivo damaged.bmp no es un mapa de bits válido")},
  };
  const QByteArray before = storedPhoto();
  // If the stored photo were empty, the later comparison could pass by matching two empty arrays.
  ASSERT_FALSE(before.isEmpty()) << "the demo person has a photo";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Errors accumulate between cases; clearing them makes the count of one below belong to this
    // case alone.
    clearErrors();
    loadPhoto(c.make());
    ASSERT_EQ(errors().size(), 1);
    // Only the start of the message is fixed, so further detail may follow it.
    EXPECT_TRUE(errors().front().startsWith(c.message)) << errors().front().toStdString();
    EXPECT_EQ(storedPhoto(), before);
    // A refused file must leave neither the photo nor the request open for editing, otherwise a
    // later save could carry a half-made change.
    EXPECT_EQ(dtm().QryBiFoemp.state(), db::DataSetState::Browse);
    EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Browse);
  }
}

// The server refuses the new photo (a rule of the database here): whatever the user answers in the reconcile
// dialog, the refused photo leaves the screen and nothing of it is left to be sent again.
TEST_P(CardFormPhotoTest, APhotoTheServerRefusesIsTakenBackOnScreen) {
  // SQLite takes the refusal inside the trigger body, whereas PostgreSQL needs a trigger function
  // that exists before the trigger is created. Both fire only on UPDATE, so the person must
  // already have a photo row for the load to be refused.
  if (GetParam() == TestEngine::Sqlite) {
    execute(
        QStringLiteral("CREATE TRIGGER REFUSE_PHOTO BEFORE UPDATE ON BI_FOEMP BEGIN "
                       "SELECT RAISE(ABORT, 'foto rechazada'); END"));
  } else {
    execute(
        QStringLiteral("CREATE FUNCTION REFUSE_PHOTO() RETURNS trigger AS $$ BEGIN "
                       "RAISE EXCEPTION 'foto rechazada'; END $$ LANGUAGE plpgsql"));
    execute(QStringLiteral(
        "CREATE TRIGGER REFUSE_PHOTO BEFORE UPDATE ON BI_FOEMP FOR EACH ROW EXECUTE FUNCTION REFUSE_PHOTO()"));
  }
  const QByteArray before = storedPhoto();
  ASSERT_FALSE(before.isEmpty()) << "the demo person has a photo";
  const QSize shown = form().Foto().image().size();
  ASSERT_FALSE(shown.isEmpty());
  // The refused photo is 400 x 500. The photo on screen must have another size, or the size check
  // after each answer could not tell the two apart.
  ASSERT_NE(shown, QSize(400, 500));
  struct Case {
    const char* answer;  // the reconcile dialog's choice; none closes it with its cancel button
    bool told;           // the failed load is reported (a choice that drops the change is the user's own)
  };
  // "rbCancel" and "rbRefresh" drop the change on the user's own decision and report nothing; the
  // other four ways of leaving the dialog report the failed load once.
  const Case cases[] = {{"", true},          {"rbSkip", true},    {"rbAbort", true},
                        {"rbCancel", false}, {"rbCorrect", true}, {"rbRefresh", false}};
  for (const Case& c : cases) {
    const char* answer = c.answer;
    SCOPED_TRACE(*answer ? answer : "closed");
    clearErrors();
    dialogs().answerFiles({bitmap(QStringLiteral("nueva.bmp"), 400, 500)});
    // One click opens both dialogs, so both answers are queued beforehand: the file first, then
    // the reconcile dialog that appears when the server refuses the update.
    dialogs().answerModal([answer](QDialog& reconcile) {
      if (!*answer) {
        reconcile.reject();
        return;
      }
      // The choice is found by object name, so the texts in the table must match the names of the
      // dialog's radio buttons.
      reconcile.findChild<QRadioButton*>(QString::fromLatin1(answer))->setChecked(true);
      reconcile.accept();
    });
    form().SpdBtnFoto->click();
    ASSERT_EQ(errors().size(), c.told ? 1 : 0) << errors().join(u'\n').toStdString();
    if (c.told) {
      EXPECT_TRUE(errors().front().startsWith(QStringLiteral("Problemas Actualizando Foto Del Empleado")))
          << errors().front().toStdString();
    }
    // The remaining checks cover each place the refused photo could survive: the database, the
    // picture on screen, an open edit, the pending changes and the field value. A leftover pending
    // change would also spill into the next answer's pass.
    EXPECT_EQ(storedPhoto(), before);
    EXPECT_EQ(form().Foto().image().size(), shown) << "the refused photo stays on screen";
    EXPECT_EQ(dtm().QryBiFoemp.state(), db::DataSetState::Browse);
    EXPECT_EQ(dtm().QryBiFoemp.changeCount(), 0) << "the refused photo waits to be sent again";
    EXPECT_EQ(dtm().QryBiFoemp.fieldByName(QStringLiteral("FOT_EMPL")).value().toBytes(), before);
  }
}

TEST_P(CardFormPhotoTest, CancellingTheFileDialogDoesNothing) {
  const QByteArray before = storedPhoto();
  dialogs().answerCancel();
  form().SpdBtnFoto->click();
  EXPECT_TRUE(errors().isEmpty());
  EXPECT_EQ(storedPhoto(), before);
}

TEST_P(CardFormPhotoTest, WritingThePhotoFilesGivesEveryRequestItsPathAndFile) {
  // The test needs a company with photo file mode switched on, since the export button is shown
  // only in that mode.
  ASSERT_TRUE(form().gBoDigiDian);
  const QString folder = photoFolder();
  dialogs().answerButton(ui::Button::Ok);
  form().ExpFoto->click();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  ASSERT_EQ(dialogs().requests().size(), 1u);

  db::DataSet& requests = dtm().QryNmVorel;
  int files = 0;
  QStringList withoutPhoto;
  // The path is checked before looking at the photo: a request without a photo still gets its
  // RUT_FOFI, but no file.
  for (requests.first(); !requests.eof(); requests.next()) {
    const QString identification = QString::number(field(QStringLiteral("COD_EMPL")).asFloat(), 'f', 0);
    SCOPED_TRACE(identification.toStdString());
    const QString path = QDir(folder).filePath(identification + QStringLiteral(".bmp"));
    // Both sides are normalised, so a doubled or trailing separator in the configured folder does
    // not count as a difference.
    EXPECT_EQ(
        QDir::cleanPath(
            scalar(QStringLiteral("SELECT RUT_FOFI FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = ") + identification)
                .toString()),
        QDir::cleanPath(path));
    const db::Variant stored =
        scalar(QStringLiteral("SELECT FOT_EMPL FROM BI_FOEMP WHERE COD_EMPR = 1 AND COD_EMPL = ") + identification);
    // A null photo and an empty one are treated alike: neither may produce a file.
    const QByteArray photo = stored.isNull() ? QByteArray() : stored.toBytes();
    if (photo.isEmpty()) {
      EXPECT_FALSE(QFileInfo::exists(path)) << "no photo, no file";
      withoutPhoto << identification;
      continue;
    }
    EXPECT_EQ(contents(path), photo) << "the file holds the stored picture as it is";
    ++files;
  }
  // A minimum count keeps the loop from passing when there were hardly any photos to compare.
  EXPECT_GE(files, 3);
  // The message says which requests got no file.
  ASSERT_FALSE(withoutPhoto.isEmpty()) << "the demo data has a request without a photo";
  const ui::DialogRequest& told = dialogs().requests().back();
  EXPECT_TRUE(told.text.startsWith(QStringLiteral("Descarga de Fotos terminada. Estas solicitudes no tienen foto")))
      << told.text.toStdString();
  EXPECT_EQ(told.icon, ui::MessageIcon::Warning);
  for (const QString& identification : withoutPhoto) {
    EXPECT_TRUE(told.text.contains(identification)) << identification.toStdString();
  }
  // The reverse check: a request whose file was written must not be named in the warning.
  for (requests.first(); !requests.eof(); requests.next()) {
    const QString identification = QString::number(field(QStringLiteral("COD_EMPL")).asFloat(), 'f', 0);
    if (!withoutPhoto.contains(identification)) {
      EXPECT_FALSE(told.text.contains(identification));
    }
  }

  // A second run finds every request with its path: none is stamped as changed again.
  execute(QStringLiteral("UPDATE NM_VOREL SET ACT_USUA = 'OTRO' WHERE COD_EMPR = 1"));
  // The rows were just changed behind the screen, so they are read again before the second run
  // compares their paths.
  queryRequests();
  dialogs().clear();
  dialogs().answerButton(ui::Button::Ok);
  form().ExpFoto->click();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  // With every row marked 'OTRO', a row written again would carry the session user, so a count of
  // zero shows that none was updated.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 AND ACT_USUA <> 'OTRO'")).toInt(),
            0);
}

TEST_P(CardFormPhotoTest, AMissingPhotoFolderStopsTheWriteAtTheFirstRequest) {
  const QString missing = files_.filePath(QStringLiteral("no-such-folder"));
  // The folder setting is replaced directly in the database and nothing reloads it here, so the
  // click itself has to pick up the new path.
  execute(QStringLiteral("UPDATE ZN_CONFI SET TXT_CONF = '[RUTA]\r\nRufoto=%1\r\n' WHERE COD_EMPR = 1").arg(missing));
  form().ExpFoto->click();
  ASSERT_EQ(errors().size(), 1);
  EXPECT_EQ(errors().front(), QStringLiteral("No existe la ruta ") + missing);
  EXPECT_TRUE(dialogs().requests().empty()) << "no success message";
  // The folder is checked before a path is stored: no request may point to a file that could not
  // be written.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 AND RUT_FOFI IS NOT NULL")).toInt(),
            0);
  // Drops any edit the stopped run left open on the request before the screen is torn down.
  dtm().QryNmVorel.cancel();
}

}  // namespace

// TEST_P bodies run only once their suite is instantiated; GetParam() then tells a test which
// engine it is on.
CARD_FORM_BOTH_ENGINES(CardFormPhotoTest);

}  // namespace zentio::cardrequest::testing
