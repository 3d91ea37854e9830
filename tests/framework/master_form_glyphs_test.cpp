// The images of the master form's tool buttons and menu items: every glyph has ink in both states, the greyed one
// differs from the normal one, no two glyphs look alike, and the started form shows them on its buttons, its menu
// items and its product image.

#include "framework/master_form_glyphs.h"
#include "local_master_form.h"

#include "data/sclientdataset.h"
#include "framework/master_form_rights.h"
#include "framework/tfrmformamaestro.h"
#include "qbe/tzsdbqbe.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

namespace zentio::framework {
namespace {

// Counts the pixels whose alpha is above 128, so that the faint pixels of a smoothed edge do not
// pass for a drawn glyph. The conversion gives the image a format with an alpha channel whatever
// format the pixmap had. An empty pixmap has no rows to walk and counts 0.
int inkedPixels(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
  int inked = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) inked += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
  }
  return inked;
}

// Both states of an icon at one size: drawn, not blank, and told apart.
void expectTwoGlyphs(const QIcon& icon, int size) {
  ASSERT_FALSE(icon.isNull());
  // The size has to be listed for both states, because QIcon::pixmap() makes up an image when it
  // holds none for a state, greying the normal one for the disabled state. The checks below would
  // then pass without a glyph of its own.
  EXPECT_TRUE(icon.availableSizes(QIcon::Normal).contains(QSize(size, size)));
  EXPECT_TRUE(icon.availableSizes(QIcon::Disabled).contains(QSize(size, size)));
  const QPixmap normal = icon.pixmap(QSize(size, size), QIcon::Normal);
  const QPixmap disabled = icon.pixmap(QSize(size, size), QIcon::Disabled);
  EXPECT_EQ(normal.size(), QSize(size, size));
  // The least ink grows with the area: a size of 16 asks for 16 * 16 / 8 = 32 pixels, a size of 24
  // for 72.
  EXPECT_GE(inkedPixels(normal), size * size / 8);
  EXPECT_GE(inkedPixels(disabled), size * size / 8);
  EXPECT_NE(normal.toImage(), disabled.toImage());
}

// The list is kept by hand, and the test below sees just the glyphs named here: a new glyph has to
// be added to be checked.
const MasterFormGlyph kAllGlyphs[] = {
    MasterFormGlyph::Correo,
    MasterFormGlyph::CopiarRegistro,
    MasterFormGlyph::PegarRegistro,
    MasterFormGlyph::ImprimirReporte,
    MasterFormGlyph::PresentacionPreliminar,
    MasterFormGlyph::PrepararPagina,
    MasterFormGlyph::FormaTabla,
    MasterFormGlyph::CuboGraficas,
    MasterFormGlyph::ReportesDinamicos,
    MasterFormGlyph::CombinacionWord,
    MasterFormGlyph::ExportarExcel,
    MasterFormGlyph::ExportarAccess,
    MasterFormGlyph::ExportarTexto,
    MasterFormGlyph::Ayuda,
    MasterFormGlyph::ZentiO,
};

TEST(MasterFormGlyphsTest, EveryGlyphHasBothStatesAtBothSizesAndNoTwoLookAlike) {
  std::vector<QImage> seen;
  for (const MasterFormGlyph glyph : kAllGlyphs) {
    SCOPED_TRACE(static_cast<int>(glyph));
    const QIcon icon = masterFormIcon(glyph);
    for (const int size : {kMenuGlyphSize, kSpeedButtonGlyphSize}) expectTwoGlyphs(icon, size);
    // Each image is compared with those collected before it, so each pair is compared once, at the
    // menu size.
    const QImage image = masterFormGlyph(glyph, kMenuGlyphSize, true).toImage();
    for (const QImage& other : seen) EXPECT_NE(image, other);
    seen.push_back(image);
  }
}

// Starts the form on a dataset built in memory, with a temporary folder as the suite's root.
class MasterFormImagesTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root_.isValid());
    suiteRoot_ = std::make_unique<local_form::ScopedSuiteRoot>(root_.path());
    main_.setAutoApply(false);
    main_.fieldDefs() = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer}};
    // createDataSet() builds the empty dataset from the field definitions, so they are set before
    // it, and both come before the form is started on it.
    main_.createDataSet();
    form_ = local_form::startMasterForm(main_);
  }
  void TearDown() override {
    // The form goes first, while the dataset and the suite root it was started with still exist.
    form_.reset();
    // The rights are shared by the whole test program. They go back to their defaults so that the
    // next test does not inherit what this form left.
    masterFormRights() = MasterFormRights();
    suiteRoot_.reset();
  }

  QTemporaryDir root_;
  std::unique_ptr<local_form::ScopedSuiteRoot> suiteRoot_;
  data::SClientDataSet main_{QStringLiteral("QryPrueba")};
  std::unique_ptr<TfrmFormaMaestro> form_;
  ui::ScopedScriptedDialogs dialogs_;
};

TEST_F(MasterFormImagesTest, ToolButtonsMenuItemsAndTheProductImageShowTheirGlyphs) {
  for (const char* name : {"SpdBttnCorreo", "SpeedButton2", "SpeedButton4", "spbReporte", "spbPreview", "SpeedButton1",
                           "SpdBttnGraph", "SpdBttnReportes", "SpBAyuda", "SpExportaExcel", "spAccessExport"}) {
    SCOPED_TRACE(name);
    // Buttons and items are looked up by object name. A name that is not found stops the test
    // before the pointer is used.
    auto* button = form_->findChild<QToolButton*>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(28, 28));
    EXPECT_EQ(button->iconSize(), QSize(kSpeedButtonGlyphSize, kSpeedButtonGlyphSize));
    expectTwoGlyphs(button->icon(), kSpeedButtonGlyphSize);
  }
  for (const char* name : {"Imprimir3", "Imprimir1", "PrepararPgina1", "Copiar1", "Pegar1", "QBE1", "Tabla1", "Texto1",
                           "Ayuda1", "AcercadeZentiO1"}) {
    SCOPED_TRACE(name);
    auto* action = form_->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr);
    expectTwoGlyphs(action->icon(), kMenuGlyphSize);
  }
  // The menu item shows the very image of its button.
  EXPECT_EQ(form_->Imprimir3->icon().pixmap(kMenuGlyphSize).toImage(),
            form_->spbPreview->icon().pixmap(kMenuGlyphSize).toImage());
  EXPECT_EQ(form_->QBE1->icon().pixmap(kMenuGlyphSize).toImage(),
            form_->DBQbe1->icon().pixmap(kMenuGlyphSize).toImage());

  const QPixmap product = form_->ImgZentiO->pixmap();
  // The image's size is not fixed by the test, so the floor is a plain number of pixels instead of
  // a share of the area.
  EXPECT_GE(inkedPixels(product), 100);
  EXPECT_EQ(form_->ImgZentiO->toolTip(), QString::fromLatin1(TfrmFormaMaestro::kProductLabel));
}

}  // namespace
}  // namespace zentio::framework
