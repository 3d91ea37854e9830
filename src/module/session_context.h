#pragma once

// The module-wide session values: what the shell passed to the load functions, the fixed server identities, and
// the values that the master form derives at login. One instance per loaded module, read by every part of the
// module and passed around by none.
//
// Two values of the session are kept by the application object instead (zentio::ui::Application): the current
// company number (its tag) and the installation's short date format (process-wide).

#include <QString>

namespace zentio::module {

// The fixed identities of the servers this module talks to.
inline constexpr char16_t kAppServerClassId[] = u"{F7EF978D-063C-41D8-BE26-1407CCF1D215}";
inline constexpr char16_t kAppServerProgId[] = u"ZNmVorel.ZNmVorelDmr";
inline constexpr char16_t kLocalServerClassId[] = u"{76C45AD6-5F21-4783-8DF3-186A2EF137D3}";
inline constexpr char16_t kLocalServerProgId[] = u"ZNmVorelBD.ZNmVorel";
inline constexpr char16_t kLocalServerPublicKeyToken[] = u"5b19c7e4d2a86f01";

struct SessionContext {
  // Filled by the load functions.
  QString protocol;            // "DCOM": straight to the application server; else through the local server
  QString connectionIdentity;  // element 0 of the login request, passed on unchanged
  QString computerName;        // host[:port] of the application server
  QString userCodeAsPassed;
  QString passwordAsPassed;
  QString permissionString;
  QString presetFilter;  // already reduced to its piece beginning with AND
  QString clientVersion;
  QString clientDate;
  QString appServerClassId;
  QString appServerProgId;
  QString localServerClassId;
  QString localServerProgId;
  QString localServerPublicKeyToken;

  // Derived later, by the card form and the session start.
  QString programName;  // "ZNmVorel"
  QString sessionUser;
  QString sessionPassword;
  QString windowsUserName;
  QString companyCode;  // text: the digits of the permission string
  QString defaultCompany;
  QString userTypeLetter;  // "C", "D" or "A"
  QString rightEdit;       // each of the five stored rights is "S" or "N"
  QString rightInsert;
  QString rightDelete;
  QString rightConsult;
  QString rightPrint;
  bool auditor = false;
  QString databaseEngine;  // "ORA", "MSSQL", "PG" or "SQLITE"
  QString clientIpAddress;

  SessionContext() = default;
  SessionContext(const SessionContext&) = default;
  SessionContext& operator=(const SessionContext&) = default;
  // The passwords are overwritten before their memory is given back, also when the library is freed.
  ~SessionContext();
  void clear();
};

SessionContext& session();

// The version and the date of the load call's last argument: split at ";" into at most two pieces; text after a
// second ";" is dropped. Without a ";" the whole text is the version and the date is empty.
struct VersionDate {
  QString version;
  QString date;
};
VersionDate splitVersionDate(const QString& text);

// Stores the eight load values in the order the module has always stored them, reduces the preset filter and
// fills in the fixed identities.
struct LoadValues {
  QString protocol;
  QString identity;
  QString computer;
  QString user;
  QString password;
  QString permissions;
  QString presetFilter;
  QString versionDate;
};
void storeLoadValues(const LoadValues& values);

}  // namespace zentio::module
