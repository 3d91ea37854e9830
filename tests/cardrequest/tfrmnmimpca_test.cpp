// The face dialog of the card print button: what it shows for each face, what "&Aceptar" accepts and refuses
// (staying open), and how it closes.

#include "cardrequest/tfrmnmimpca.h"

#include "ui/controls/tlabel.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <set>

namespace zentio::cardrequest::testing {
namespace {

// Exercises the face dialog in two ways: directly, on one shown instance owned by the fixture, and
// through the dialogs service, where a queued callback operates it as a user would. Refusals
// arrive as exceptions at the application's handler, which the fixture redirects into a list of
// messages. The caller puts the highest card number into the dialog first, since the choice of a
// face is judged by it; after acceptance the results are read from the dialog's fields.
constexpr int kOk = static_cast<int>(ui::Button::Ok);
constexpr int kCancel = static_cast<int>(ui::Button::Cancel);

class FaceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handler belongs to the whole application, so it is kept here and put back in TearDown;
    // the replacement refers to this fixture and must not outlive it.
    savedHandler_ = ui::application().OnException;
    ui::application().OnException = [this](const std::exception& e) { errors_ << ui::exceptionMessage(e); };
    dialog_.gSmNroCarne = 0;
    dialog_.show();
  }
  void TearDown() override {
    ui::application().OnException = savedHandler_;
    // Fails a test whose queued answer was not used, which means that an expected dialog did not
    // open.
    EXPECT_EQ(scripted_->pendingAnswers(), 0u);
  }

  // Dereferences the lookup unchecked, so the index must be that of an existing item, 0 to 2.
  QRadioButton& face(int index) { return *dialog_.findChild<QRadioButton*>(QStringLiteral("RdgCara_%1").arg(index)); }
  // The columns the face items are laid out in, as the group's grid places them.
  int columns() {
    auto* grid = dynamic_cast<QGridLayout*>(dialog_.RdgCara->layout());
    // Counts distinct grid columns: three items side by side occupy three, and items stacked in
    // one column count as 1.
    std::set<int> used;
    for (int i = 0; i < 3; ++i) {
      int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
      grid->getItemPosition(grid->indexOf(&face(i)), &row, &column, &rowSpan, &columnSpan);
      used.insert(column);
    }
    return static_cast<int>(used.size());
  }
  // Also checks that both labels follow the edit box, so one result stands for the three controls.
  bool logoEnabled() {
    const bool enabled = dialog_.edtRutaLogo->isEnabled();
    EXPECT_EQ(dialog_.lblRutaLogo->isEnabled(), enabled);
    EXPECT_EQ(dialog_.Label2->isEnabled(), enabled);
    return enabled;
  }
  bool startVisible() {
    const bool visible = dialog_.edtNroCarne->isVisible();
    EXPECT_EQ(dialog_.Label1->isVisible(), visible);
    return visible;
  }

  // Declared before the dialog, so the scripted service exists before the dialog is built and is
  // destroyed after it.
  ui::ScopedScriptedDialogs scripted_;
  std::function<void(const std::exception&)> savedHandler_;
  QStringList errors_;
  TFrmNmImpCa dialog_;
};

TEST_F(FaceDialogTest, OpensWithNoFaceAndTheLogoDisabled) {
  EXPECT_EQ(dialog_.windowTitle(), QStringLiteral("Selección de Cara"));
  EXPECT_EQ(dialog_.RdgCaraItemIndex(), -1);
  const char* const texts[] = {"Anverso", "Reverso", "Medida"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(face(i).text(), QString::fromUtf8(texts[i]));
    EXPECT_FALSE(face(i).isChecked());
  }
  EXPECT_EQ(columns(), 3);
  EXPECT_FALSE(dialog_.grpMedida->isVisible());
  EXPECT_FALSE(dialog_.chkInicializar->isVisible());
  EXPECT_FALSE(startVisible());
  EXPECT_FALSE(logoEnabled());
  EXPECT_EQ(dialog_.chkInicializar->text(),
            QStringLiteral("No se ha encontrado valor en el Número de carné para ningún registro, ¿Desea inicializar "
                           "en  un número específico?"));
  EXPECT_EQ(dialog_.Label1->text(), QStringLiteral("Inicializar en:"));
  EXPECT_EQ(dialog_.lblRutaLogo->text(), QStringLiteral("Logo Empresa:"));
  EXPECT_EQ(dialog_.Label2->text(), QStringLiteral("(JPG, BMP) (Dim. Máx. 386x77)  -  Ruta del Servidor *"));
  EXPECT_EQ(dialog_.BtnAceptar->text(), QStringLiteral("&Aceptar"));
  EXPECT_EQ(dialog_.BtnCancelar->text(), QStringLiteral("&Cancelar"));

  // The setter fills both the edit box and the stored path, so the path is in place before
  // anything is accepted.
  dialog_.SetRutaLogo(QStringLiteral("logos/logo_1.bmp"));
  EXPECT_EQ(dialog_.edtRutaLogo->text(), QStringLiteral("logos/logo_1.bmp"));
  EXPECT_EQ(dialog_.gStRutaLogo, QStringLiteral("logos/logo_1.bmp"));
}

TEST_F(FaceDialogTest, WhatEachChoiceShows) {
  struct Step {
    const char* name;
    std::int16_t highest;  // gSmNroCarne
    int face;              // -1: the check box is clicked instead
    int columns;
    bool group;  // grpMedida and chkInicializar
    bool start;  // "Inicializar en:" and edtNroCarne
    bool logo;
  };
  // Run in order on one dialog: each step's state follows from the steps before it.
  const Step steps[] = {
      {"Medida, no numbered card", 0, 2, 1, true, false, true},
      {"ticked", 0, -1, 1, true, true, true},
      {"Anverso hides the start", 0, 0, 3, false, false, false},
      {"Medida again, still ticked", 0, 2, 1, true, true, true},
      {"unticked", 0, -1, 1, true, false, true},
      {"ticked again", 0, -1, 1, true, true, true},
      {"Reverso", 0, 1, 3, false, false, false},
      {"Medida with numbered cards", 7, 2, 3, false, false, true},
      {"Anverso with numbered cards", 7, 0, 3, false, false, false},
  };
  for (const Step& s : steps) {
    // Set before the click, because the click is what makes the dialog decide on its layout.
    dialog_.gSmNroCarne = s.highest;
    if (s.face >= 0) {
      face(s.face).click();
      EXPECT_EQ(dialog_.RdgCaraItemIndex(), s.face) << s.name;
    } else {
      dialog_.chkInicializar->click();
    }
    EXPECT_EQ(columns(), s.columns) << s.name;
    EXPECT_EQ(dialog_.grpMedida->isVisible(), s.group) << s.name;
    EXPECT_EQ(dialog_.chkInicializar->isVisible(), s.group) << s.name;
    EXPECT_EQ(startVisible(), s.start) << s.name;
    EXPECT_EQ(logoEnabled(), s.logo) << s.name;
  }
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(FaceDialogTest, AcceptWithoutAFaceStaysOpen) {
  dialog_.BtnAceptar->click();
  EXPECT_EQ(errors_, QStringList{QStringLiteral("Debe seleccionar una cara para impresión.")});
  EXPECT_TRUE(dialog_.isVisible());
  // A result of 0 together with a visible window shows that the refusal did not close the dialog.
  EXPECT_EQ(dialog_.result(), 0);
  EXPECT_EQ(dialog_.gSmCara, -1);
}

TEST_F(FaceDialogTest, StartNumbersThatAreRefused) {
  // A card number is a 16-bit whole number counted from 1.
  const char* const refused[] = {"", "   ", "abc", "12x", "1.5", "0", "-3", "32768", "70000"};
  face(2).click();
  dialog_.chkInicializar->click();
  for (const char* text : refused) {
    // Emptied in each round, so the comparison below proves exactly one message per attempt.
    errors_.clear();
    dialog_.edtNroCarne->setText(QString::fromUtf8(text));
    dialog_.BtnAceptar->click();
    EXPECT_EQ(errors_, QStringList{QStringLiteral("El número de carne a inicializar no es correcto.")}) << text;
    EXPECT_TRUE(dialog_.isVisible()) << text;
    EXPECT_FALSE(dialog_.gBoMedida) << text;
  }
  // Refused first, then another face: nothing of the refused portrait card is kept.
  errors_.clear();
  // The tick and the last refused number, 70000, are still in the dialog at this point, but the
  // front face does not use them, so acceptance succeeds.
  face(0).click();
  dialog_.BtnAceptar->click();
  EXPECT_TRUE(errors_.isEmpty());
  EXPECT_EQ(dialog_.result(), kOk);
  EXPECT_EQ(dialog_.gSmCara, 0);
  EXPECT_FALSE(dialog_.gBoMedida);
  EXPECT_FALSE(dialog_.gBoInicializa);
}

TEST_F(FaceDialogTest, WhatAcceptStoresThroughTheDialogsService) {
  struct Case {
    const char* name;
    std::int16_t highest;
    int face;
    bool tick;
    const char* number;
    const char* logo;
    // Expected.
    bool medida;
    bool inicializa;
    std::int16_t first;
    const char* storedLogo;
  };
  // Front and back keep the path given beforehand even though "a.bmp" was typed. Medida stores the
  // typed path without its outer spaces, and an empty one as empty. Its first number is the
  // highest one passed in, 5 or 0, unless the box is ticked; then the typed number counts, and "
  // 32767" is accepted despite the space.
  const Case cases[] = {
      {"front", 5, 0, false, "", "a.bmp", false, false, 0, "logos/x.bmp"},
      {"back", 5, 1, false, "", "a.bmp", false, false, 0, "logos/x.bmp"},
      {"Medida, numbered cards", 5, 2, false, "", " logos/b.bmp ", true, false, 5, "logos/b.bmp"},
      {"Medida, none numbered", 0, 2, false, "", "", true, false, 0, ""},
      {"Medida from 500", 0, 2, true, "500", "logos/c.jpg", true, true, 500, "logos/c.jpg"},
      {"Medida from the limit", 0, 2, true, " 32767", "c.bmp", true, true, 32767, "c.bmp"},
  };
  for (const Case& c : cases) {
    // A new dialog per case keeps one case's choices and results out of the next.
    TFrmNmImpCa dialog;
    dialog.gSmNroCarne = c.highest;
    dialog.SetRutaLogo(QStringLiteral("logos/x.bmp"));
    // Queued now and run inside showModal, which returns once the callback has pressed Aceptar.
    scripted_->answerModal([&c](QDialog& shown) {
      auto& d = dynamic_cast<TFrmNmImpCa&>(shown);
      d.findChild<QRadioButton*>(QStringLiteral("RdgCara_%1").arg(c.face))->click();
      if (c.tick) d.chkInicializar->click();
      d.edtNroCarne->setText(QString::fromUtf8(c.number));
      d.edtRutaLogo->setText(QString::fromUtf8(c.logo));
      d.BtnAceptar->click();
    });
    EXPECT_EQ(ui::dialogs().showModal(dialog), kOk) << c.name;
    EXPECT_EQ(dialog.gSmCara, c.face) << c.name;
    EXPECT_EQ(dialog.gBoMedida, c.medida) << c.name;
    EXPECT_EQ(dialog.gBoInicializa, c.inicializa) << c.name;
    EXPECT_EQ(dialog.gSmNroCarneIni, c.first) << c.name;
    EXPECT_EQ(dialog.gStRutaLogo, QString::fromUtf8(c.storedLogo)) << c.name;
  }
  EXPECT_TRUE(errors_.isEmpty());
}

TEST_F(FaceDialogTest, EveryOtherWayOutIsCancel) {
  struct Case {
    const char* name;
    std::function<void(TFrmNmImpCa&)> close;
    int result;
  };
  const Case cases[] = {
      {"Cancelar, face chosen",
       [](TFrmNmImpCa& d) {
         d.findChild<QRadioButton*>(QStringLiteral("RdgCara_2"))->click();
         d.BtnCancelar->click();
       },
       kCancel},
      {"Esc", [](TFrmNmImpCa& d) { d.reject(); }, kCancel},
      {"close box", [](TFrmNmImpCa& d) { d.close(); }, kCancel},
      {"closed after Aceptar",
       [](TFrmNmImpCa& d) {
         d.findChild<QRadioButton*>(QStringLiteral("RdgCara_1"))->click();
         d.BtnAceptar->click();
         // Rejecting a dialog that has already been accepted must not turn its result into Cancel.
         d.reject();
       },
       kOk},
  };
  for (const Case& c : cases) {
    TFrmNmImpCa dialog;
    scripted_->answerModal([&c](QDialog& shown) { c.close(dynamic_cast<TFrmNmImpCa&>(shown)); });
    EXPECT_EQ(ui::dialogs().showModal(dialog), c.result) << c.name;
  }
}

}  // namespace
}  // namespace zentio::cardrequest::testing
