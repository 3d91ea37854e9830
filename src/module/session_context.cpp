/*
 * Holds the module's one session record and fills it from the load call. The old password is
 * overwritten before a new one takes its place.
 */
#include "session_context.h"

#include "preset_filter.h"

namespace zentio::module {

namespace {

// fill() has to come first: after clear() there would be no characters left to overwrite.
void overwrite(QString& secret) {
  secret.fill(QChar(u'\0'));
  secret.clear();
}

}  // namespace

SessionContext::~SessionContext() {
  overwrite(passwordAsPassed);
  overwrite(sessionPassword);
}

// The assignment of a fresh context would only drop the password strings, so they are overwritten
// before it.
void SessionContext::clear() {
  overwrite(passwordAsPassed);
  overwrite(sessionPassword);
  *this = SessionContext();
}

SessionContext& session() {
  static SessionContext context;
  return context;
}

VersionDate splitVersionDate(const QString& text) {
  // value() gives an empty string for a piece that is not there: "7.2" yields version "7.2" and an
  // empty date.
  const QStringList pieces = text.split(QLatin1Char(';'));
  VersionDate result;
  result.version = pieces.value(0);
  result.date = pieces.value(1);
  return result;
}

// Fields derived at login keep their values here; only clear() resets them.
void storeLoadValues(const LoadValues& values) {
  SessionContext& s = session();
  s.computerName = values.computer;
  s.userCodeAsPassed = values.user;
  overwrite(s.passwordAsPassed);
  s.passwordAsPassed = values.password;
  s.permissionString = values.permissions;
  s.presetFilter = values.presetFilter;
  s.connectionIdentity = values.identity;
  s.presetFilter = reducePresetFilter(s.presetFilter);
  s.protocol = values.protocol;
  s.appServerClassId = QString::fromUtf16(kAppServerClassId);
  s.appServerProgId = QString::fromUtf16(kAppServerProgId);
  s.localServerClassId = QString::fromUtf16(kLocalServerClassId);
  s.localServerProgId = QString::fromUtf16(kLocalServerProgId);
  s.localServerPublicKeyToken = QString::fromUtf16(kLocalServerPublicKeyToken);
  const VersionDate versionDate = splitVersionDate(values.versionDate);
  s.clientVersion = versionDate.version;
  s.clientDate = versionDate.date;
}

}  // namespace zentio::module
