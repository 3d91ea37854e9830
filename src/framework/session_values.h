#pragma once

// The session values the session start reads and the ones it derives. The module keeps the session context;
// the framework library is linked before it, so the module copies its values into this struct before the master
// form starts and takes the derived ones back afterwards.

#include <QString>

namespace zentio::framework {

struct SessionValues {
  // What the shell passed.
  QString protocol;  // "DCOM": straight to the application server; any other text: through the local server
  QString connectionIdentity;
  QString computerName;
  QString userCodeAsPassed;
  QString passwordAsPassed;
  QString permissionString;
  QString presetFilter;
  QString programName;
  QString clientVersion;
  QString clientDate;
  QString clientIpAddress;
  QString appServerClassId;
  QString appServerProgId;
  QString localServerClassId;
  QString localServerProgId;
  QString localServerPublicKeyToken;

  // Derived by the session start.
  QString windowsUserName;
  QString sessionUser;
  QString sessionPassword;
  QString companyCode;
  QString defaultCompany;
  QString userTypeLetter;
  QString databaseEngine;

  SessionValues() = default;
  SessionValues(const SessionValues&) = default;
  SessionValues& operator=(const SessionValues&) = default;
  // The passwords are overwritten before their memory is given back.
  ~SessionValues();
};

}  // namespace zentio::framework
