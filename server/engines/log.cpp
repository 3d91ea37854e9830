#include "engines/log.h"

#include <QDateTime>
#include <QRegularExpression>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace zentio::server {

namespace {

std::atomic<bool> enabled{true};
std::atomic<int> minimumLevel{static_cast<int>(LogLevel::Info)};

// The lines go through a queue to a thread of their own: a call only appends its line, and the writing (and the
// flush of stderr, once per batch) never holds a caller. The writer wakes as soon as a line waits, so lines reach
// the log within moments; an error is written before its call returns, and every line is written at exit.
class Writer {
 public:
  Writer() {
    thread_ = std::thread([this] { run(); });
    thread_.detach();
    std::atexit([] { flushLog(); });
  }

  void push(QByteArray line) {
    std::lock_guard lock(mutex_);
    const bool idle = queue_.empty();
    queue_.push_back(std::move(line));
    ++queued_;
    if (idle) wake_.notify_one();
  }

  // Until every line queued before the call is written.
  void flush() {
    std::unique_lock lock(mutex_);
    const std::uint64_t target = queued_;
    written_.wait(lock, [&] { return done_ >= target; });
  }

  void setSink(std::function<void(const QByteArray&)> sink) {
    flush();
    std::lock_guard lock(sinkMutex_);
    sink_ = std::move(sink);
  }

 private:
  void run() {
    std::vector<QByteArray> batch;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return !queue_.empty(); });
        batch.swap(queue_);
      }
      {
        std::lock_guard lock(sinkMutex_);
        for (const QByteArray& line : batch) {
          if (sink_) {
            sink_(line);
          } else {
            std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stderr);
          }
        }
        if (!sink_) std::fflush(stderr);
      }
      std::lock_guard lock(mutex_);
      done_ += batch.size();
      batch.clear();
      written_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::vector<QByteArray> queue_;
  std::uint64_t queued_ = 0;
  std::uint64_t done_ = 0;
  std::mutex sinkMutex_;  // held while writing: a sink is never called from two threads at once
  std::function<void(const QByteArray&)> sink_;
  std::thread thread_;
};

// Never destroyed: lines logged while the program's statics are destroyed still have somewhere to go.
Writer& writer() {
  static Writer* const instance = new Writer;  // NOLINT(cppcoreguidelines-owning-memory)
  return *instance;
}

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
  writer().setSink(std::move(sink));
}

void flushLog() {
  writer().flush();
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
  writer().push(line.toUtf8());
  if (level == LogLevel::Error) writer().flush();
}

}  // namespace zentio::server
