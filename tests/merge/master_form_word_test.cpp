// The Word merge from the master form's tools menu against a real in-process server on both engines: creating,
// storing and numbering definitions in GN_CWORD, running a stored one from its menu item, deleting and editing,
// with the documents on disk in the merge folder of the XDG desktop and the word processor started with the
// document as its argument.

#include "framework/tfrmformamaestro.h"

#include "data/sclientdataset.h"
#include "framework/master_form_rights.h"
#include "merge/merge_data_file.h"
#include "merge/ui/tfrmcrearword.h"
#include "merge/ui/tfrmeditarword.h"
#include "merge/ui/tfrmeliminarword.h"
#include "merge/ui/word_merge.h"
#include "merge/ui/word_processor.h"
#include "merge/windows1252.h"
#include "qbe/tzsdbqbe.h"
#include "support/demo_server.h"
#include "support/test_databases.h"
#include "ui/controls/tzslistcodigo.h"
#include "ui/services/application.h"
#include "ui/services/external_programs.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zentio::merge {
namespace {

using server::testing::demoPassword;
using server::testing::TestEngine;

QStringList captions(const QMenu& menu) {
  QStringList texts;
  for (const QAction* action : menu.actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

// One call of the start hook, kept in call order so a test can check both the program and the
// exact split of its arguments.
struct Started {
  QString program;
  QStringList arguments;
};

// Every test gets its own server, folder and form, but the hooks, the environment variables and
// the form rights belong to the whole process, so TearDown has to put them back before the next
// test runs.
class MasterFormWordTest : public ::testing::TestWithParam<TestEngine> {
 protected:
  // Order matters: the environment and the hooks are in place before startForm(), so nothing the
  // form does can reach the real desktop or start a real program.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString why;
    server_ = server::testing::startDemoServer(GetParam(), dir_, demoPassword(), &why);
    // Skipping leaves SetUp before any process-wide state has changed. GoogleTest still calls
    // TearDown, which recognises this case by the null server_.
    if (!server_) GTEST_SKIP() << why.toStdString();
    // The desktop of this run: XDG's user-dirs.dirs names it.
    savedConfigHome_ = qgetenv("XDG_CONFIG_HOME");
    const QString config = dir_.filePath(QStringLiteral("config"));
    QDir().mkpath(config);
    desktop_ = dir_.filePath(QStringLiteral("Escritorio"));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(QStringLiteral("XDG_DESKTOP_DIR=\"%1\"\n").arg(desktop_).toUtf8());
    // Closing flushes the text to disk before the variable below directs readers to it.
    dirs.close();
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    // The trailing slash is part of the value: tests append bare file names to it and compare it
    // unchanged with the folder labels in the dialogs.
    folder_ = desktop_ + QStringLiteral("/Zentio Combinacion Word/");
    savedStart_ = ui::ExternalPrograms::startHook();
    savedOpen_ = ui::ExternalPrograms::openUrlHook();
    // The flag is read at each call, so a test can make the program "fail" halfway through. The
    // lambda holds this, which is why the hook must not outlive the fixture.
    ui::ExternalPrograms::startHook() = [this](const QString& program, const QStringList& arguments) {
      started_.push_back({program, arguments});
      return startWorks_;
    };
    ui::ExternalPrograms::openUrlHook() = [this](const QString& address) {
      opened_ << address;
      return openWorks_;
    };
    errorLog_ = dir_.filePath(QStringLiteral("zquerror.log"));
    savedErrorLog_ = qgetenv("ZENTIO_ZQUERROR_LOG");
    qputenv("ZENTIO_ZQUERROR_LOG", errorLog_.toLocal8Bit());
    startForm();
  }
  // The errors the application's handler showed through the error library.
  QString shownErrors() const {
    // The whole log is read each time, so messages add up over a test. A log that can't be opened,
    // for instance because no error was written yet, counts as empty.
    QFile log(errorLog_);
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
  }
  // Wires dataset, connection and form together, shows the form, then swaps in the query the tests
  // use. A failed ASSERT only leaves this helper, but as SetUp's last step that is enough:
  // GoogleTest doesn't run the test body after a fatal failure.
  void startForm() {
    framework::SessionValues session;
    session.protocol = QStringLiteral("DCOM");
    session.computerName = QStringLiteral("127.0.0.1:%1").arg(server_->port());
    session.userCodeAsPassed = QStringLiteral("CNOMINA");
    session.passwordAsPassed = demoPassword();
    session.permissionString = QStringLiteral("1CSSSSSNNNN");
    session.programName = QStringLiteral("ZNmVorel");
    session.appServerClassId = QString::fromLatin1(server::kServerClassId);
    session.appServerProgId = QString::fromLatin1(server::kServerProgId);
    form_ = std::make_unique<framework::TfrmFormaMaestro>();
    form_->setObjectName(QStringLiteral("FrmNmVorel"));
    main_.setProviderName(QStringLiteral("DtsPTemporal"));
    // The dataset reaches the server through the form's own connection, while the form keeps
    // pointers to the dataset, so each depends on the other until TearDown.
    main_.setRemoteServer(&form_->DCOMCnction);
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL"));
    main_.setSMainTable(QStringLiteral("NM_VOREL"));
    form_->DBQbe1->setDataset(&main_);
    form_->dtsFrm.setDataSet(&main_);
    // The session has to be set before show(), since the form is expected to have started by the
    // time show() returns.
    form_->setSessionValues(session);
    form_->show();
    ASSERT_TRUE(form_->started());
    // The query is replaced only now because its company condition takes the application's tag,
    // read once the form has started. ORDER BY fixes the record order that the data file is later
    // compared with.
    main_.close();
    main_.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL WHERE NM_VOREL.COD_EMPR = %1 ORDER BY NRO_CARN")
                             .arg(ui::application().tag()));
    main_.open();
    ASSERT_GT(main_.recordCount(), 1);
    // Forgets what the scripted dialogs recorded during the start, so tests can count requests()
    // from zero.
    dialogs_->clear();
  }
  // The form goes first, while the dataset and the server it uses still exist; the dataset is
  // closed next and the server shut down last.
  void TearDown() override {
    if (!server_) return;
    ui::ExternalPrograms::startHook() = savedStart_;
    ui::ExternalPrograms::openUrlHook() = savedOpen_;
    qputenv("XDG_CONFIG_HOME", savedConfigHome_);
    qputenv("ZENTIO_ZQUERROR_LOG", savedErrorLog_);
    form_.reset();
    framework::masterFormRights() = framework::MasterFormRights{};
    main_.close();
    server_->shutdown();
    server::setLogEnabled(true);
  }
  // Reads the server's database directly, so a check sees what was really stored and not what the
  // form believes. Rows come in order of their number, and the values in a row follow the order of
  // the columns argument; the tests index by both.
  std::vector<std::vector<db::Variant>> stored(const QString& columns = QStringLiteral("RMT_CWOR, NOM_CWOR")) {
    auto connection = server_->database().acquire();
    return connection
        ->query(QStringLiteral("SELECT %1 FROM GN_CWORD WHERE FOR_CWOR = 'ZNmVorel' ORDER BY RMT_CWOR").arg(columns))
        .rows;
  }
  // Puts a definition in behind the form's back, so the menu doesn't learn of it here. The user
  // OTRO differs from the session's CNOMINA, which lets a test tell whether an edit touched the
  // audit columns. Values are pasted between quotes and must not contain an apostrophe.
  void storeRow(int number, const QString& name, const QString& plan, const QString& data, const QString& fields) {
    auto connection = server_->database().acquire();
    connection->execute(
        QStringLiteral("INSERT INTO GN_CWORD (ACT_USUA, ACT_ESTA, FOR_CWOR, RMT_CWOR, NOM_CWOR, RUT_PLAN, "
                       "RUT_DATA, CAM_GENE) VALUES ('OTRO', 'A', 'ZNmVorel', %1, '%2', '%3', '%4', '%5')")
            .arg(number)
            .arg(name, plan, data, fields));
  }
  // The three commands are found by position: 0 insert, 1 delete, 2 edit. A separator takes
  // position 3, so stored definitions begin at 4.
  QAction* insertItem() const { return form_->Word.menu->actions().at(0); }
  QAction* deleteItem() const { return form_->Word.menu->actions().at(1); }
  QAction* editItem() const { return form_->Word.menu->actions().at(2); }
  static QStringList codes(const ui::TZsListCodigo& list) { return list.codigos(); }

  // Declared first and so destroyed last: the folder outlives the server and the form that work in
  // it.
  QTemporaryDir dir_;
  QString desktop_, folder_;
  QByteArray savedConfigHome_, savedErrorLog_;
  QString errorLog_;
  std::unique_ptr<server::AppServer> server_;
  ui::ScopedScriptedDialogs dialogs_;
  // Must stay declared before form_, which keeps pointers to it; members are destroyed in reverse
  // order, so the form is gone first.
  data::SClientDataSet main_{QStringLiteral("QryNmVorel")};
  std::unique_ptr<framework::TfrmFormaMaestro> form_;
  std::function<bool(const QString&, const QStringList&)> savedStart_;
  std::function<bool(const QString&)> savedOpen_;
  std::vector<Started> started_;
  QStringList opened_;
  // What the two hooks report back. Tests set them to false to act out a machine without the word
  // processor or without an opener.
  bool startWorks_ = true;
  bool openWorks_ = true;
};

TEST_P(MasterFormWordTest, ANewMergeWritesItsFilesOpensTheTemplateAndIsStoredInTheMenu) {
  ASSERT_TRUE(form_->SpBAyuda->isEnabled());
  ASSERT_TRUE(form_->Word.menu->menuAction()->isEnabled());
  // Starts as true so the later EXPECT_FALSE also fails if the dialog script never ran.
  bool sawAudit = true;
  QString caption, proposedName, dataFolder, planFolder, dataName, planName;
  // Only queued here; it runs when the menu item opens the dialog. The locals are captured by
  // reference and carry the dialog's values out to the checks below. The reference cast throws if
  // a different dialog appears.
  dialogs_->answerModal([&](QDialog& dialog) {
    auto& create = dynamic_cast<TFrmCrearWord&>(dialog);
    caption = create.windowTitle();
    sawAudit = codes(*create.ZLCDisp).contains(QStringLiteral("ACT_USUA"), Qt::CaseInsensitive) ||
               codes(*create.ZLCDisp).contains(QStringLiteral("COD_EMPR"), Qt::CaseInsensitive);
    proposedName = create.EdtNomRepo->text();
    dataFolder = create.LblDirDatos->text();
    planFolder = create.LblDirPlan->text();
    dataName = create.EdtArcDatos->text();
    planName = create.EdtArcPlan->text();
    // Template and save stay locked until a data file has been generated, which the script checks
    // again after that click.
    EXPECT_FALSE(create.BtnPlantilla->isEnabled());
    EXPECT_FALSE(create.BtnGuardar->isEnabled());
    // Two fields by selection and double click, in the order chosen.
    const int name = create.ZLCDisp->indexOfCodigo(QStringLiteral("NOM_EMPL"));
    const int id = create.ZLCDisp->indexOfCodigo(QStringLiteral("COD_EMPL"));
    ASSERT_GE(name, 0);
    ASSERT_GE(id, 0);
    create.ZLCDisp->item(name)->setSelected(true);
    create.BtnSelAlgunos->click();
    create.ZLCDisp->clearSelection();
    // The row is looked up again instead of reusing id, so the step holds even if choosing
    // NOM_EMPL has shifted the remaining rows.
    create.ZLCDisp->item(create.ZLCDisp->indexOfCodigo(QStringLiteral("COD_EMPL")))->setSelected(true);
    // Emitting the signal by hand runs the connected slots as a real double click would, without
    // needing mouse events.
    emit create.ZLCDisp->itemDoubleClicked(
        create.ZLCDisp->item(create.ZLCDisp->indexOfCodigo(QStringLiteral("COD_EMPL"))));
    EXPECT_EQ(codes(*create.ZLCSele), (QStringList{QStringLiteral("NOM_EMPL"), QStringLiteral("COD_EMPL")}));
    create.BtnGenerar->click();
    EXPECT_TRUE(create.BtnPlantilla->isEnabled());
    EXPECT_TRUE(create.BtnGuardar->isEnabled());
    create.BtnPlantilla->click();
    create.BtnGuardar->click();  // answered Yes below
    // A successful save empties the selection and locks saving again, so the same definition can't
    // be stored twice by a second click.
    EXPECT_TRUE(codes(*create.ZLCSele).isEmpty());
    EXPECT_FALSE(create.BtnGuardar->isEnabled());
    create.BtnSalir->click();
  });
  dialogs_->answerButton(ui::Button::Yes);  // "Desea Guardar Esta Definición..."
  insertItem()->trigger();
  // Zero left proves that both the dialog and the question really appeared; an unused answer would
  // otherwise go unnoticed.
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);

  EXPECT_EQ(caption, QStringLiteral("ZentiO - ") + ui::application().title());
  EXPECT_FALSE(sawAudit) << "a user who is no auditor is offered neither the company nor the audit columns";
  EXPECT_EQ(proposedName, QStringLiteral("Combinación Word 1"));
  EXPECT_EQ(dataFolder, folder_);
  EXPECT_EQ(planFolder, folder_);
  EXPECT_EQ(dataName, QStringLiteral("CW_Data01_FrmNmVorel.txt"));
  EXPECT_EQ(planName, QStringLiteral("CW_Plan01_FrmNmVorel.docx"));

  // The data file: the labels, then every record of the query in its order.
  QFile data(folder_ + dataName);
  ASSERT_TRUE(data.open(QIODevice::ReadOnly));
  const QString text = fromWindows1252(data.readAll());
  const QStringList lines = text.split(QStringLiteral("\r\n"));
  // With 3 records the split gives 5 parts: the label line, 3 record lines and an empty string
  // after the final line break.
  ASSERT_EQ(lines.size(), main_.recordCount() + 2);  // the last line ends too
  // A tab follows every field, the last one included, so two fields give two tabs.
  EXPECT_EQ(lines[0], main_.fieldByName(QStringLiteral("NOM_EMPL")).displayLabel() + QLatin1Char('\t') +
                          main_.fieldByName(QStringLiteral("COD_EMPL")).displayLabel() + QLatin1Char('\t'));
  // Moves back to the first record, whose values must match the line right after the labels.
  main_.first();
  EXPECT_EQ(lines[1], main_.fieldByName(QStringLiteral("NOM_EMPL")).asString() + QLatin1Char('\t') +
                          main_.fieldByName(QStringLiteral("COD_EMPL")).asString() + QLatin1Char('\t'));
  // The template, made and opened in the word processor with its path as one argument.
  EXPECT_TRUE(QFileInfo(folder_ + planName).isFile());
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].program, QStringLiteral("libreoffice"));
  // The folder name contains spaces, so the path survives only if it travels as a single list
  // element.
  EXPECT_EQ(started_[0].arguments, (QStringList{QStringLiteral("--writer"), folder_ + planName}));

  const auto rows = stored(QStringLiteral("RMT_CWOR, NOM_CWOR, RUT_PLAN, RUT_DATA, CAM_GENE, ACT_USUA, ACT_ESTA"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].toInt(), 1);
  EXPECT_EQ(rows[0][1].toString().trimmed(), QStringLiteral("Combinación Word 1"));
  EXPECT_EQ(rows[0][2].toString().trimmed(), folder_ + planName);
  EXPECT_EQ(rows[0][3].toString().trimmed(), folder_ + dataName);
  // The fields are stored by name, separated by commas, in the order they were chosen.
  EXPECT_EQ(rows[0][4].toString().trimmed(), QStringLiteral("NOM_EMPL,COD_EMPL"));
  EXPECT_EQ(rows[0][5].toString().trimmed(), QStringLiteral("CNOMINA"));
  EXPECT_EQ(rows[0][6].toString().trimmed(), QStringLiteral("A"));
  EXPECT_EQ(captions(*form_->Word.menu),
            (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&1 Combinación Word 1"}));
}

// The gap shows which number is taken: filling it would give 2, and counting the rows plus one
// would give 3, which is already used. Expected is one above the highest, 3 + 1 = 4.
TEST_P(MasterFormWordTest, WithDefinitionsOneAndThreeANewOneIsOfferedAndStoredAsFour) {
  const QString plan = folder_ + QStringLiteral("plantilla.docx");
  QDir().mkpath(folder_);
  storeRow(1, QStringLiteral("Cartas"), plan, folder_ + QStringLiteral("uno.txt"), QStringLiteral("NOM_EMPL"));
  storeRow(3, QStringLiteral("Constancias"), plan, folder_ + QStringLiteral("tres.txt"), QStringLiteral("NOM_EMPL"));
  QString proposed, dataName;
  dialogs_->answerModal([&](QDialog& dialog) {
    auto& create = dynamic_cast<TFrmCrearWord&>(dialog);
    proposed = create.EdtNomRepo->text();
    dataName = create.EdtArcDatos->text();
    // The checks, in order, each with its message and nothing stored.
    create.BtnGenerar->click();  // no field chosen
    create.BtnSelTodos->click();
    // A name made only of blanks must count as missing, just like an empty one.
    create.EdtArcDatos->setText(QStringLiteral("  "));
    create.LblDirDatos->clear();
    create.BtnGenerar->click();  // no data file
    create.LblDirDatos->setText(folder_);
    create.EdtArcDatos->setText(dataName);
    // This generation succeeds and thereby unlocks the save button. Qt ignores click() on a
    // disabled button, so without it the next line would never reach the question.
    create.BtnGenerar->click();
    create.BtnGuardar->click();  // the template was never made: answered Yes, then refused
    create.BtnPlantilla->click();
    create.BtnGuardar->click();
    create.BtnSalir->click();
  });
  // Both save clicks ask before anything is checked, so the refused attempt uses up an answer too.
  dialogs_->answerButton(ui::Button::Yes);  // store? (refused: no template yet)
  dialogs_->answerButton(ui::Button::Yes);  // store?
  insertItem()->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  EXPECT_EQ(proposed, QStringLiteral("Combinación Word 4"));
  EXPECT_EQ(dataName, QStringLiteral("CW_Data04_FrmNmVorel.txt"));
  // The buttons' errors reach the application's handler, which shows them through the error library.
  const QString errors = shownErrors();
  for (const char* message :
       {"No Ha Seleccionado ningun Campo.", "No Hay Definido Archivo de Datos.",
        "Ocurrió un error al momento de guardar la plantilla: Archivo de Plantilla de Word no Existe o no ha sido "
        "Creado."}) {
    EXPECT_TRUE(errors.contains(QString::fromUtf8(message))) << message << "\n" << errors.toStdString();
  }
  const auto rows = stored();
  ASSERT_EQ(rows.size(), 3u);
  // Index 2 is the new row because stored() sorts by number: 1, 3, 4.
  EXPECT_EQ(rows[2][0].toInt(), 4);
  EXPECT_EQ(rows[2][1].toString().trimmed(), QStringLiteral("Combinación Word 4"));
  // The digit before each name is the stored number, not the position, so the gap stays visible in
  // the menu.
  EXPECT_EQ(captions(*form_->Word.menu), (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&1 Cartas",
                                                      "&3 Constancias", "&4 Combinación Word 4"}));
}

TEST_P(MasterFormWordTest, AStoredMergeRunsFromItsMenuItemWithFreshData) {
  QDir().mkpath(folder_);
  const QString plan = folder_ + QStringLiteral("constancia.docx");
  const QString data = folder_ + QStringLiteral("constancia.txt");
  // Opening for writing is enough to create an empty file; the temporary object closes it straight
  // away.
  QFile(plan).open(QIODevice::WriteOnly);
  {
    // The file must already exist for the overwrite question to come up. The inner block closes
    // it, so the old text is on disk before the merge replaces it.
    QFile old(data);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("datos viejos\r\n");
  }
  // The middle name is a column the query doesn't have; the fields on either side must still come
  // out, in this order.
  storeRow(3, QStringLiteral("Constancias"), plan, data, QStringLiteral("COD_EMPL,YA_NO_EXISTE,NOM_EMPL"));
  dialogs_->answerCancel();  // the query dialog: the first query makes the stored items
  form_->QBE1->trigger();
  ASSERT_EQ(captions(*form_->Word.menu), (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&3 Constancias"}));

  dialogs_->answerButton(ui::Button::Yes);  // overwrite the data file
  form_->Word.menu->actions().at(4)->trigger();
  // Request 0 is the query dialog that was cancelled, request 1 the overwrite question.
  ASSERT_EQ(dialogs_->requests().size(), 2u);
  EXPECT_EQ(dialogs_->requests()[1].text, QString::fromUtf8(kOverwriteDataFileQuestion));
  QFile written(data);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QStringList lines = fromWindows1252(written.readAll()).split(QStringLiteral("\r\n"));
  // The count also shows that the old line was replaced and not kept, since appending would give
  // one line more.
  ASSERT_EQ(lines.size(), main_.recordCount() + 2);
  EXPECT_EQ(lines[0], main_.fieldByName(QStringLiteral("COD_EMPL")).displayLabel() + QLatin1Char('\t') +
                          main_.fieldByName(QStringLiteral("NOM_EMPL")).displayLabel() + QLatin1Char('\t'))
      << "a stored field the query no longer has is left out";
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0].arguments.last(), plan);

  // Without the word processor the desktop's opener is asked; without either the user is told.
  startWorks_ = false;
  openWorks_ = false;
  // Drops the two earlier requests, so index 0 is now the overwrite question and index 1 the
  // message about the missing program.
  dialogs_->clear();
  dialogs_->answerButton(ui::Button::No);  // keep the data file
  dialogs_->answerButton(ui::Button::Ok);
  form_->Word.menu->actions().at(4)->trigger();
  ASSERT_EQ(opened_.size(), 1u);
  // The opener receives a file URL, whereas the word processor was given the plain path.
  EXPECT_EQ(opened_[0], QUrl::fromLocalFile(plan).toString());
  ASSERT_EQ(dialogs_->requests().size(), 2u);
  EXPECT_EQ(dialogs_->requests()[1].text, QString::fromUtf8(kWordMissing));
  EXPECT_EQ(dialogs_->requests()[1].icon, ui::MessageIcon::Error);
}

TEST_P(MasterFormWordTest, DeletingRemovesTheRowsAndTheirDocumentsAndEditingKeepsTheAudit) {
  QDir().mkpath(folder_);
  const QString plan1 = folder_ + QStringLiteral("p1.docx"), data1 = folder_ + QStringLiteral("d1.txt");
  // Only the first definition gets real files. The second one's documents never exist, and editing
  // it must work all the same.
  for (const QString& file : {plan1, data1}) QFile(file).open(QIODevice::WriteOnly);
  storeRow(1, QStringLiteral("Cartas"), plan1, data1, QStringLiteral("NOM_EMPL"));
  storeRow(2, QStringLiteral("Avisos"), folder_ + QStringLiteral("p2.docx"), folder_ + QStringLiteral("d2.txt"),
           QStringLiteral("NOM_EMPL"));

  // Editing: choosing shows the definition; "&Actualizar" comes with a change.
  dialogs_->answerModal([&](QDialog& dialog) {
    auto& edit = dynamic_cast<TFrmEditarWord&>(dialog);
    EXPECT_EQ(codes(*edit.ZLCReportes), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Rows count from 0, so this is definition 2. Its stored path appears split into folder and
    // file name.
    edit.ZLCReportes->setCurrentRow(1);
    EXPECT_EQ(edit.EdtNuevoNombre->text(), QStringLiteral("Avisos"));
    EXPECT_EQ(edit.LblDirDatos->text(), folder_);
    EXPECT_EQ(edit.EdtArcPlan->text(), QStringLiteral("p2.docx"));
    EXPECT_FALSE(edit.BtnActualizar->isEnabled());
    // Blanks already count as a change, so the button unlocks; the name itself is judged only
    // after the question is answered.
    edit.EdtNuevoNombre->setText(QStringLiteral("  "));
    EXPECT_TRUE(edit.BtnActualizar->isEnabled());
    edit.BtnActualizar->click();  // Yes, then refused: the name is empty
    edit.EdtNuevoNombre->setText(QStringLiteral("Avisos de pago"));
    edit.EdtArcDatos->setText(QStringLiteral("d2-nuevo.txt"));
    edit.BtnActualizar->click();
    // After a successful update the button locks again, and the list shows the new name without
    // the dialog being reopened.
    EXPECT_FALSE(edit.BtnActualizar->isEnabled());
    EXPECT_EQ(edit.ZLCReportes->item(1)->text(), QStringLiteral("Avisos de pago"));
    edit.BtnCancelar->click();
  });
  dialogs_->answerButton(ui::Button::Yes);
  dialogs_->answerButton(ui::Button::Yes);
  editItem()->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
  EXPECT_TRUE(shownErrors().contains(QStringLiteral("Nuevo Nombre del Reporte Inválido.")))
      << shownErrors().toStdString();
  const auto edited = stored(QStringLiteral("RMT_CWOR, NOM_CWOR, RUT_DATA, ACT_USUA"));
  ASSERT_EQ(edited.size(), 2u);
  EXPECT_EQ(edited[1][1].toString().trimmed(), QStringLiteral("Avisos de pago"));
  EXPECT_EQ(edited[1][2].toString().trimmed(), folder_ + QStringLiteral("d2-nuevo.txt"));
  EXPECT_EQ(edited[1][3].toString().trimmed(), QStringLiteral("OTRO")) << "the audit columns stay";
  EXPECT_EQ(captions(*form_->Word.menu),
            (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&1 Cartas", "&2 Avisos de pago"}));

  // Deleting: No keeps everything, Yes deletes the row and its documents.
  for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
    // The answer is captured by value because the script runs later, from the queue. After a No
    // the script leaves through the cancel button; after a Yes it clicks nothing more.
    dialogs_->answerModal([answer](QDialog& dialog) {
      auto& remove = dynamic_cast<TFrmEliminarWord&>(dialog);
      remove.ZLCReportes->item(0)->setSelected(true);
      remove.BtnAceptar->click();
      if (answer == ui::Button::No) remove.BtnCancelar->click();
    });
    // Queued after the dialog script because the question is raised from inside it, by the accept
    // button.
    dialogs_->answerButton(answer);
    deleteItem()->trigger();
    SCOPED_TRACE(static_cast<int>(answer));
    EXPECT_EQ(dialogs_->pendingAnswers(), 0u);
    EXPECT_EQ(dialogs_->requests().back().text, QString::fromUtf8(TFrmEliminarWord::kDeleteQuestion));
  }
  const auto left = stored();
  ASSERT_EQ(left.size(), 1u);
  // The remaining definition keeps its number 2; deleting doesn't renumber, and the menu still
  // shows &2.
  EXPECT_EQ(left[0][0].toInt(), 2);
  EXPECT_FALSE(QFileInfo::exists(plan1));
  EXPECT_FALSE(QFileInfo::exists(data1));
  EXPECT_EQ(captions(*form_->Word.menu), (QStringList{"&Insertar", "&Eliminar", "E&ditar", "-", "&2 Avisos de pago"}));
}

// Drives the progress callbacks directly, without a merge, so the stop can be placed exactly
// between two records.
TEST_P(MasterFormWordTest, TheFormsProgressWindowShowsTheMergeAndItsStopEndsTheLoop) {
  const WordMergeContext context = form_->wordMergeContext();
  EXPECT_EQ(context.program, QStringLiteral("ZNmVorel"));
  EXPECT_EQ(context.user, QStringLiteral("CNOMINA"));
  EXPECT_EQ(context.formName, QStringLiteral("FrmNmVorel"));
  EXPECT_EQ(context.query, &main_);
  // Matches the dialog hiding the company and audit columns from this user.
  EXPECT_FALSE(context.auditor);
  ASSERT_TRUE(context.progress);
  // Each callback works on the same window: start() shows it, recordDone() reports one record and
  // tells whether to go on, finish() hides it.
  MergeProgress progress = context.progress();
  progress.start(3, QString::fromUtf8(kProgressItem), QString::fromUtf8(kProgressMessage));
  // Looked up by object name only after start(), as a child of the form.
  QDialog* window = form_->findChild<QDialog*>(QStringLiteral("FrmInfoP50"));
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  QStringList texts;
  for (const QLabel* label : window->findChildren<QLabel*>()) texts << label->text();
  EXPECT_TRUE(texts.contains(QStringLiteral("Generando Registros..."))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Combinación con Word"))) << texts.join(u'|').toStdString();
  EXPECT_TRUE(progress.recordDone());
  // click() runs its slots before returning, so the stop is already registered when the next
  // record reports.
  window->findChild<QPushButton*>(QStringLiteral("BDetenerProceso"))->click();
  EXPECT_FALSE(progress.recordDone()) << "the stop button ends the loop after the record under way";
  progress.finish();
  EXPECT_FALSE(window->isVisible());
}

// Runs every test once per engine and adds the engine's name to the test name. An engine whose
// server can't start is skipped in SetUp and doesn't fail.
INSTANTIATE_TEST_SUITE_P(Engines, MasterFormWordTest, ::testing::Values(TestEngine::Sqlite, TestEngine::Postgres),
                         [](const ::testing::TestParamInfo<TestEngine>& row) {
                           return server::testing::engineName(row.param);
                         });

}  // namespace
}  // namespace zentio::merge
