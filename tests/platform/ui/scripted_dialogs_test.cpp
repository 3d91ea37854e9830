// The test double of the dialogs service: answers in order, records every request, fails loudly.

#include "ui/services/scripted_dialogs.h"

#include "support/error_message.h"
#include "ui/services/application.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gmock/gmock.h>
#include "platform/ui/ui_print.h"

#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

using testing::HasSubstr;

// Expects `call` to throw std::logic_error whose text contains every piece.
template <typename Call>
void expectLogicError(Call call, std::initializer_list<const char*> pieces) {
  // The wrapping lambda drops whatever the call returns. The pieces are looked for one by one, so
  // the wording between them and their order may change without breaking the tests.
  zentio::support::errorMessage<std::logic_error>([&] { call(); },
                                                  [&](const std::logic_error& error) {
                                                    for (const char* piece : pieces)
                                                      EXPECT_THAT(error.what(), HasSubstr(piece));
                                                  });
}

// One queue serves all kinds of request, and each request takes the answer at its front, so the
// calls below must come in the order in which the answers are queued. A path answers both a save
// dialog and a directory choice.
TEST(ScriptedDialogs, AnswersInTheOrderQueuedAndRecordsEachRequest) {
  ScriptedDialogs dialogs;
  dialogs.answerButton(Button::No)
      .answerPath(QStringLiteral("/tmp/salida.xlsx"))
      .answerText(QStringLiteral("12"))
      .answerColor(Qt::red)
      .answerFiles({QStringLiteral("/tmp/a.jpg"), QStringLiteral("/tmp/b.jpg")})
      .answerPath(QStringLiteral("/tmp"))
      .answerAccepted(true);

  EXPECT_EQ(dialogs.message({QStringLiteral("¿Guardar?"),
                             QStringLiteral("Carné"),
                             MessageIcon::Question,
                             {Button::Yes, Button::No, Button::Cancel},
                             Button::Cancel}),
            Button::No);
  FileRequest save;
  save.caption = QStringLiteral("Exportar");
  save.filter = QStringLiteral("Excel|*.xlsx");
  EXPECT_EQ(dialogs.saveFile(save), QStringLiteral("/tmp/salida.xlsx"));
  EXPECT_EQ(dialogs.inputBox(QStringLiteral("Copias"), QStringLiteral("Número de copias"), QStringLiteral("1")),
            QStringLiteral("12"));
  EXPECT_EQ(dialogs.selectColor(Qt::white), QColor(Qt::red));
  FileRequest open;
  open.multiple = true;
  EXPECT_EQ(dialogs.openFiles(open), QStringList({QStringLiteral("/tmp/a.jpg"), QStringLiteral("/tmp/b.jpg")}));
  EXPECT_EQ(dialogs.selectDirectory(QStringLiteral("Carpeta"), QStringLiteral("/home")), QStringLiteral("/tmp"));
  QPrinter printer;
  EXPECT_TRUE(dialogs.printerSetup(printer));
  // Seven answers were queued and seven requests are recorded below, so each request used up
  // exactly one.
  EXPECT_EQ(dialogs.pendingAnswers(), 0u);

  const auto& asked = dialogs.requests();
  // Fatal, because the checks below index up to entry 6.
  ASSERT_EQ(asked.size(), 7u);
  EXPECT_EQ(asked[0].kind, RequestKind::Message);
  EXPECT_EQ(asked[0].text, QStringLiteral("¿Guardar?"));
  EXPECT_EQ(asked[0].caption, QStringLiteral("Carné"));
  EXPECT_EQ(asked[0].icon, MessageIcon::Question);
  EXPECT_EQ(asked[0].buttons, (std::vector<Button>{Button::Yes, Button::No, Button::Cancel}));
  EXPECT_EQ(asked[0].defaultButton, Button::Cancel);
  EXPECT_EQ(asked[1].kind, RequestKind::SaveFile);
  EXPECT_EQ(asked[1].file.filter, QStringLiteral("Excel|*.xlsx"));
  EXPECT_EQ(asked[2].kind, RequestKind::InputBox);
  EXPECT_EQ(asked[2].text, QStringLiteral("Número de copias"));
  // The record keeps what was asked, here the starting text "1", not the answer "12"; in the same
  // way the colour request further down keeps white and not red.
  EXPECT_EQ(asked[2].value, QStringLiteral("1"));
  EXPECT_EQ(asked[3].color, QColor(Qt::white));
  EXPECT_TRUE(asked[4].file.multiple);
  // The starting folder of a directory choice is recorded in the file part of the request.
  EXPECT_EQ(asked[5].file.directory, QStringLiteral("/home"));
  EXPECT_EQ(asked[6].kind, RequestKind::PrinterSetup);
}

// What a cancel gives depends on the request: a message gives Cancel if it offers that button and
// No otherwise, a dialog that returns a value gives nullopt, and a printer dialog gives false.
TEST(ScriptedDialogs, CancelGivesWhatEachDialogGivesWhenTheUserCancels) {
  ScriptedDialogs dialogs;
  // One cancel for each of the eight requests below; one too few would make the last of them
  // throw.
  for (int i = 0; i < 8; ++i) dialogs.answerCancel();
  EXPECT_EQ(dialogs.message({QStringLiteral("a"), {}, MessageIcon::None, {Button::Ok, Button::Cancel}}),
            Button::Cancel);
  EXPECT_EQ(dialogs.message({QStringLiteral("b"), {}, MessageIcon::None, {Button::Yes, Button::No}}), Button::No);
  EXPECT_EQ(dialogs.openFiles({}), std::nullopt);
  EXPECT_EQ(dialogs.saveFile({}), std::nullopt);
  EXPECT_EQ(dialogs.selectDirectory({}, {}), std::nullopt);
  EXPECT_EQ(dialogs.selectColor(Qt::black), std::nullopt);
  QPrinter printer;
  EXPECT_FALSE(dialogs.pageSetup(printer));
  // The starting text "x" does not come back, so a caller can tell a cancel from accepting the
  // text unchanged.
  EXPECT_EQ(dialogs.inputBox({}, {}, QStringLiteral("x")), std::nullopt);
}

// Covers an empty queue, an answer of the wrong kind, a button that was not offered, too many
// files, and a modal form without an answer. The error has to name the request, so that a failing
// test shows which dialog came up.
TEST(ScriptedDialogs, FailsLoudlyOnARequestTheTestDidNotExpect) {
  ScriptedDialogs dialogs;
  expectLogicError([&] { dialogs.confirm(QStringLiteral("Eliminar Registro ?"), QStringLiteral("Carné")); },
                   {"no answer queued", "message", "Eliminar Registro ?", "Carné"});
  // The unexpected request is still recorded, so the test can show what was asked.
  ASSERT_EQ(dialogs.requests().size(), 1u);

  // A text cannot answer a message, which needs a button.
  dialogs.answerText(QStringLiteral("x"));
  expectLogicError([&] { dialogs.information(QStringLiteral("Hecho")); }, {"Hecho", "needs a button", "text"});

  // The error expected here is about the button and not about the text queued before, so a request
  // that fails still uses up its answer. Ok is not among the buttons that confirm offers.
  dialogs.answerButton(Button::Ok);
  expectLogicError([&] { dialogs.confirm(QStringLiteral("¿Seguro?")); }, {"¿Seguro?", "no button numbered 1"});

  // Two files answer a request whose multiple flag was not set; the first test of this double sets
  // the flag and gets both.
  dialogs.answerFiles({QStringLiteral("/a"), QStringLiteral("/b")});
  expectLogicError([&] { dialogs.openFiles({}); }, {"open file dialog", "one file"});

  // No answer is left for this form; the error names it by its object name.
  QDialog form;
  form.setObjectName(QStringLiteral("TFrmCriterios"));
  expectLogicError([&] { dialogs.showModal(form); }, {"modal form", "TFrmCriterios"});
}

// A small modal form of ours: a named edit and an OK/Cancel box.
class NameForm : public QDialog {
 public:
  NameForm() {
    // The object names matter: the scripts find the edit and the buttons by them, and the form's
    // own name is what the double records and puts in its errors.
    setObjectName(QStringLiteral("TFrmNombre"));
    setWindowTitle(QStringLiteral("Nombre"));
    auto* layout = new QVBoxLayout(this);
    edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("EdtNombre"));
    layout->addWidget(edit);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BtnAceptar"));
    box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BtnCancelar"));
    layout->addWidget(box);
    // The button box only sends signals; without these two connections a click on either button
    // would leave the dialog open.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  }
  // Owned by the dialog as its Qt child, so it must not be deleted or used after the form is gone.
  QLineEdit* edit;
};

// The script runs inside showModal, while the form is visible and the modal level is raised, and
// closes the form as a user would. showModal then returns the form's own result.
TEST(ScriptedDialogs, ShowModalHandsTheFormToTheScriptAndAnswersItsResult) {
  ScriptedDialogs dialogs;
  // Starts at a value no real level has, so the check below fails if the script never ran.
  int levelInScript = -1;
  dialogs.answerModal([&](QDialog& form) {
    // Has to be read inside the script, since the level is back at 0 once showModal returns.
    levelInScript = application().modalLevel();
    EXPECT_TRUE(form.isVisible());
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("EdtNombre")), QStringLiteral("ANA"));
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BtnAceptar")), Qt::LeftButton);
  });
  NameForm form;
  EXPECT_EQ(dialogs.showModal(form), QDialog::Accepted);
  EXPECT_EQ(form.edit->text(), QStringLiteral("ANA"));
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(levelInScript, 1);
  EXPECT_EQ(application().modalLevel(), 0);
  ASSERT_EQ(dialogs.requests().size(), 1u);
  EXPECT_EQ(dialogs.requests()[0].kind, RequestKind::ShowModal);
  // For a form, the request's text holds the object name and the caption holds the window title.
  EXPECT_EQ(dialogs.requests()[0].text, QStringLiteral("TFrmNombre"));
  EXPECT_EQ(dialogs.requests()[0].caption, QStringLiteral("Nombre"));
}

TEST(ScriptedDialogs, ShowModalCancelClosesTheFormWithTheCancelResult) {
  ScriptedDialogs dialogs;
  dialogs.answerCancel();
  NameForm form;
  // A cancelled form gives the number of Button::Cancel, so callers compare with the suite's
  // button and not with QDialog's result codes.
  EXPECT_EQ(dialogs.showModal(form), static_cast<int>(Button::Cancel));
  EXPECT_FALSE(form.isVisible());
}

// An empty script closes nothing. With a real modal loop that would wait for ever; the double
// throws instead and names the form.
TEST(ScriptedDialogs, ShowModalFailsWhenTheScriptLeavesTheFormOpen) {
  ScriptedDialogs dialogs;
  dialogs.answerModal([](QDialog&) {});
  NameForm form;
  expectLogicError([&] { dialogs.showModal(form); }, {"left", "TFrmNombre", "open"});
  // The form is hidden and the level lowered even though showModal threw; a level left at 1 would
  // spoil the counts of later tests.
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(application().modalLevel(), 0);
}

}  // namespace
}  // namespace zentio::ui
