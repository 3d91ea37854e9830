/*
 * Builds the card-back texts by joining a list of paragraphs with the paragraph break.
 */
#include "cardrequest/layouts/card_texts.h"

#include <QStringList>

namespace zentio::cardrequest {

// Neighbouring literals without a comma between them form one paragraph, so a comma added inside
// one would put a blank line on the card. The telephone is joined into the third element, which
// stays a single paragraph.
QString visitorBackText(const SecurityPhone& phone) {
  return QStringList{
      QStringLiteral("Este carné es personal e intransferible. NO puede ser utilizado como documento de "
                     "identificación frente a otras autoridades. Este documento NO exceptúa a su portador de "
                     "cumplir con las normas de seguridad en las instalaciones de la Quelmara."),
      QStringLiteral("Esta tarjeta es propiedad de la QUELMARA, por lo cual es OBLIGACIÓN DEL USUARIO devolverla "
                     "en caso que lo requiera la institución y/o por término de prestación de servicio en la "
                     "Entidad."),
      QStringLiteral("NO ampara el porte de armas dentro y/o fuera de la Institución. En caso de pérdida favor "
                     "informar al tel. ") +
          phone.text() +
          QStringLiteral(", Sección de Seguridad, adjuntando denuncia y recibo de consignación para solicitar "
                         "duplicado. (Res. 0786 marzo/07)"),
  }
      .join(kParagraphBreak);
}

// The comma after "durante " makes the break fall in the middle of the first sentence, so the card
// shows a blank line before "su permanencia". Merging the two elements would change the printed
// layout from four paragraphs to three.
QString staffBackText() {
  return QStringList{
      QStringLiteral("Este carné es personal e intransferible y debe portarse en un lugar visible durante "),
      QStringLiteral("su permanencia dentro de las instalaciones de la institución."),
      QStringLiteral("Su uso indebido acarreará severas sanciones disciplinarias."),
      QStringLiteral("La Quelmara agradece a las Autoridades prestar la colaboración necesaria al portador del "
                     "presente documento, en funciones propias de su cargo."),
  }
      .join(kParagraphBreak);
}

}  // namespace zentio::cardrequest
