/*
 * Copies session data between the module's context and the framework's value type, field by field.
 * The way out carries the whole set the form starts with; the way back carries a smaller set, plus
 * the user's rights, which come from the framework's master form rights and not from the values
 * passed in.
 */
#include "session_bridge.h"

#include "framework/master_form_rights.h"

namespace zentio::module {

// A field left out here compiles and reaches the form with its default value, so a new session
// field has to be added by hand, and in takeStartedSession() as well if the session start can
// change it.
framework::SessionValues toSessionValues(const SessionContext& context) {
  framework::SessionValues values;
  values.protocol = context.protocol;
  values.connectionIdentity = context.connectionIdentity;
  values.computerName = context.computerName;
  values.userCodeAsPassed = context.userCodeAsPassed;
  values.passwordAsPassed = context.passwordAsPassed;
  values.permissionString = context.permissionString;
  values.presetFilter = context.presetFilter;
  values.programName = context.programName;
  values.clientVersion = context.clientVersion;
  values.clientDate = context.clientDate;
  values.clientIpAddress = context.clientIpAddress;
  values.appServerClassId = context.appServerClassId;
  values.appServerProgId = context.appServerProgId;
  values.localServerClassId = context.localServerClassId;
  values.localServerProgId = context.localServerProgId;
  values.localServerPublicKeyToken = context.localServerPublicKeyToken;
  values.windowsUserName = context.windowsUserName;
  values.sessionUser = context.sessionUser;
  values.sessionPassword = context.sessionPassword;
  values.companyCode = context.companyCode;
  values.defaultCompany = context.defaultCompany;
  values.userTypeLetter = context.userTypeLetter;
  values.databaseEngine = context.databaseEngine;
  return values;
}

void takeStartedSession(const framework::SessionValues& values, SessionContext& context) {
  // Protocol, connection identity, computer name, preset filter and the user code and password as
  // passed are not taken back, so the context keeps what it held for them.
  context.programName = values.programName;
  context.sessionUser = values.sessionUser;
  context.sessionPassword.fill(QChar(u'\0'));
  context.sessionPassword = values.sessionPassword;
  context.windowsUserName = values.windowsUserName;
  context.companyCode = values.companyCode;
  context.defaultCompany = values.defaultCompany;
  context.userTypeLetter = values.userTypeLetter;
  context.databaseEngine = values.databaseEngine;
  context.permissionString = values.permissionString;
  context.clientDate = values.clientDate;
  context.clientIpAddress = values.clientIpAddress;
  // The rights are copied at this moment, so this has to run once the session start has settled
  // them; the context does not follow a later change.
  const framework::MasterFormRights& rights = framework::masterFormRights();
  context.rightEdit = rights.edit;
  context.rightInsert = rights.insert;
  context.rightDelete = rights.deleteRecords;
  context.rightConsult = rights.consult;
  context.rightPrint = rights.print;
  context.auditor = rights.auditor;
}

}  // namespace zentio::module
