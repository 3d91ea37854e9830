#pragma once

// The cards' signed records on the server. The portrait numbering signs a record for every card it numbers
// (issueCardRecord, in the numbering's own transaction) and keeps it in ZN_CARNE; a request numbered again revokes
// its earlier records, and a record whose request is gone or carries another number reads as revoked (and is
// marked so) whatever path removed or changed it.
//
// CodigoCarne(company, identification, request, out code) -> 1 with the code of the request's card in force, 0
//   when it has none; needs the consult right in that company.
// VerificarCarne(code, out answer) -> "VALIDO", "REVOCADO", "DESCONOCIDO" or "FALSIFICADO"; answer
//   [state, person's name, company name, issue date, company, card number, identification] (the person's data for
//   a valid card only); needs the consult right in the card's company for anything but a forged code.
// ClavePublicaCarne(out key) -> the public key as 64 hexadecimal digits.

#include "methods/method_registry.h"

#include <cstdint>

namespace zentio::server {

namespace cards {

inline constexpr const char* kValid = "VALIDO";
inline constexpr const char* kRevoked = "REVOCADO";
inline constexpr const char* kUnknown = "DESCONOCIDO";
inline constexpr const char* kForged = "FALSIFICADO";

// Signs and records the card the request just got; nothing without a signing key. Raises on a database error,
// which rolls the numbering back with it.
void issueCardRecord(CallContext& context, std::int16_t company, std::int16_t cardNumber, double identification,
                     std::int32_t request);

}  // namespace cards

void registerCardMethods(MethodRegistry& registry);

}  // namespace zentio::server
