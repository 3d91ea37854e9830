#pragma once

// QR codes of the cards' signed records: drawn with libqrencode (error correction M, alphanumeric where the text
// allows), read back with zbar from a picture, or from a PDF rasterised by pdftoppm.

#include <QImage>
#include <QString>
#include <QStringList>

namespace zentio::cardrequest {

// The code as a black-on-white picture with a quiet zone of `quietModules` (the standard's four unless the
// picture sits on blank paper that gives the rest), each module `pixelsPerModule` pixels square; a null image
// when the text cannot be encoded.
QImage qrImage(const QString& text, int pixelsPerModule = 8, int quietModules = 4);

// The texts of every QR code zbar finds in the picture.
QStringList decodeQrCodes(const QImage& image);

// The texts of every QR code in a picture file (PNG, JPEG...) or in every page of a PDF. Raises
// zentio::Exception with a Spanish message when the file cannot be read.
QStringList decodeQrFile(const QString& path);

}  // namespace zentio::cardrequest
