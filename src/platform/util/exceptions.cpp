/*
 * Keeps each message as a QString and as UTF-8, so what() can return a pointer without converting
 * or allocating.
 */
#include "util/exceptions.h"

namespace zentio {

// utf8_ is built from message_, so message_ must stay declared first.
Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toStdString()) {}

EAbort::EAbort() : Exception(QStringLiteral("Operation aborted")) {}

EVariantBoundsError::EVariantBoundsError() : Exception(QStringLiteral("Variant or safe array index out of bounds")) {}

void Abort() {
  throw EAbort();
}

}  // namespace zentio
