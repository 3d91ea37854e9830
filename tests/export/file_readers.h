#pragma once

// The independent readers of the files the exports write: python3's zipfile and the sheet XML for workbooks,
// python3's sqlite3 for database files. Each answers the reader's JSON, or fails the test with its error.

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace zentio::exporting::testing {

inline QJsonObject runReader(const char* script, const QStringList& args) {
  QProcess reader;
  reader.start(QStringLiteral("python3"),
               QStringList{QStringLiteral(ZENTIO_EXPORT_READERS "/") + QString::fromLatin1(script)} + args);
  if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
    ADD_FAILURE() << script << " failed: " << reader.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// {"sheet", "cols": {"1": width}, "cells": {"A1": {"t": "s"|"n"|"b", "v", "fmt"}}, "rows"}.
inline QJsonObject readXlsx(const QString& path) {
  return runReader("read_xlsx.py", {path});
}

// {"tables": {name: create text}, "rows": [[{"type", "v"}]]}.
inline QJsonObject readSqlite(const QString& path, const QString& table) {
  return runReader("read_sqlite.py", {path, table});
}

}  // namespace zentio::exporting::testing
