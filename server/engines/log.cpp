#include "engines/log.h"

#include <QDateTime>
#include <QRegularExpression>

#include <atomic>
#include <cstdio>
#include <mutex>

namespace zentio::server {

namespace {

std::atomic<bool> enabled{true};
std::atomic<int> minimumLevel{static_cast<int>(LogLevel::Info)};
std::mutex outputMutex;
std::function<void(const QByteArray&)> outputSink;

QString quoted(const QString& value) {
  bool plain = !value.isEmpty();
  for (QChar c : value) {
    if (c.isSpace() || c == u'"' || c == u'=' || c == u'\\' || !c.isPrint()) {
      plain = false;
      break;
    }
  }
  if (plain) return value;
  QString out = QStringLiteral("\"");
  for (QChar c : value) {
    if (c == u'"' || c == u'\\') {
      out += u'\\';
      out += c;
    } else if (c == u'\n') {
      out += QStringLiteral("\\n");
    } else if (c == u'\r') {
      out += QStringLiteral("\\r");
    } else if (c == u'\t') {
      out += QStringLiteral("\\t");
    } else {
      out += c;
    }
  }
  return out + u'"';
}

}  // namespace

QString maskUrlPasswords(const QString& text) {
  if (!text.contains(QLatin1String("://"))) return text;
  static const QRegularExpression password(QStringLiteral("(://[^/:@\\s]*:)[^@\\s]*@"));
  QString masked = text;
  return masked.replace(password, QStringLiteral("\\1***@"));
}

void setLogEnabled(bool on) {
  enabled = on;
}

void setLogLevel(LogLevel level) {
  minimumLevel = static_cast<int>(level);
}

bool parseLogLevel(const QString& text, LogLevel* level) {
  static const std::pair<const char*, LogLevel> names[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning}, {"error", LogLevel::Error}};
  for (const auto& [name, value] : names) {
    if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
      *level = value;
      return true;
    }
  }
  return false;
}

void setLogSink(std::function<void(const QByteArray&)> sink) {
  std::lock_guard lock(outputMutex);
  outputSink = std::move(sink);
}

void logEvent(const char* event, std::initializer_list<LogField> fields) {
  logEventAt(LogLevel::Info, event, fields);
}

void logEventAt(LogLevel level, const char* event, std::initializer_list<LogField> fields) {
  if (!enabled || static_cast<int>(level) < minimumLevel.load()) return;
  QString line = QStringLiteral("ts=") + QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs) +
                 QStringLiteral(" event=") + QString::fromUtf8(event);
  for (const LogField& f : fields) {
    line += u' ' + QString::fromUtf8(f.first) + u'=' + quoted(maskUrlPasswords(f.second));
  }
  line += u'\n';
  const QByteArray utf8 = line.toUtf8();
  std::lock_guard lock(outputMutex);
  if (outputSink) {
    outputSink(utf8);
    return;
  }
  std::fwrite(utf8.constData(), 1, static_cast<size_t>(utf8.size()), stderr);
  std::fflush(stderr);
}

}  // namespace zentio::server
