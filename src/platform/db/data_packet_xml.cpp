/*
 * Turns a data packet into XML text and back, and moves a client dataset's content to and from a
 * file with the same two conversions. Writing puts out the columns, then the key, then the rows,
 * with the column type deciding how a value becomes text. Reading walks the start tags once, so
 * the columns must come before the key list and the rows that refer to them. The two type mappings
 * and the two value conversions have to stay in step, or a saved packet would load with other
 * types or values.
 */
#include "db/data_packet_xml.h"

#include "db/client_dataset.h"
#include "db/db_errors.h"

#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace zentio::db {

namespace {

// The attribute pair that names a column type in the XML. Several field types share one fieldtype
// and are told apart by the subtype, as Memo and Blob are under bin.hex.
struct XmlType {
  const char* fieldType;
  const char* subType;  // nullptr: none
};

// Unknown leaves the switch and is written as a plain string, so such a column loads back as
// String.
XmlType xmlTypeOf(FieldType type) {
  switch (type) {
    case FieldType::String: return {"string", nullptr};
    case FieldType::FixedChar: return {"string", "FixedChar"};
    case FieldType::WideString: return {"string.uni", nullptr};
    case FieldType::SmallInt: return {"i2", nullptr};
    case FieldType::Integer: return {"i4", nullptr};
    case FieldType::LargeInt: return {"i8", nullptr};
    case FieldType::Float: return {"r8", nullptr};
    case FieldType::Currency: return {"r8", "Money"};
    case FieldType::BCD: return {"fixed", nullptr};
    case FieldType::Boolean: return {"boolean", nullptr};
    case FieldType::Date: return {"date", nullptr};
    case FieldType::Time: return {"time", nullptr};
    case FieldType::DateTime: return {"dateTime", nullptr};
    case FieldType::Memo: return {"bin.hex", "Text"};
    case FieldType::FmtMemo: return {"bin.hex", "Formatted"};
    case FieldType::Blob: return {"bin.hex", "Binary"};
    case FieldType::Graphic: return {"bin.hex", "Graphics"};
    case FieldType::Unknown: break;
  }
  return {"string", nullptr};
}

// Accepts more names than xmlTypeOf writes, such as ui2 or SQLdateTime, and maps them to the
// nearest type held here. The range of that type then applies to the values: a ui2 column is read
// as SmallInt.
FieldType fieldTypeOf(const QString& fieldType, const QString& subType) {
  if (fieldType == u"string") return subType == u"FixedChar" ? FieldType::FixedChar : FieldType::String;
  if (fieldType == u"string.uni") return FieldType::WideString;
  if (fieldType == u"i2" || fieldType == u"ui2" || fieldType == u"i1" || fieldType == u"ui1")
    return FieldType::SmallInt;
  if (fieldType == u"i4" || fieldType == u"ui4") return FieldType::Integer;
  if (fieldType == u"i8") return FieldType::LargeInt;
  if (fieldType == u"r8") return subType == u"Money" ? FieldType::Currency : FieldType::Float;
  if (fieldType == u"fixed" || fieldType == u"fixedFMT") return FieldType::BCD;
  if (fieldType == u"boolean") return FieldType::Boolean;
  if (fieldType == u"date") return FieldType::Date;
  if (fieldType == u"time") return FieldType::Time;
  if (fieldType == u"dateTime" || fieldType == u"SQLdateTime") return FieldType::DateTime;
  if (fieldType == u"bin.hex") {
    if (subType == u"Text" || subType == u"WideText") return FieldType::Memo;
    if (subType == u"Formatted") return FieldType::FmtMemo;
    if (subType == u"Graphics") return FieldType::Graphic;
    // Another subtype, or none, is kept as raw bytes, with no attempt to decode it as text.
    return FieldType::Blob;
  }
  // dataPacketFromXml treats Unknown as an error, so a name not listed above stops the load.
  return FieldType::Unknown;
}

// These patterns serve valueText and readValue alike, so a change reaches both directions. 7 March
// 2024, 14:05:09 and 30 ms becomes 20240307T14:05:09030: the milliseconds follow the seconds
// without a separator, and the quotes mark T as literal.
const QString kDateFormat = QStringLiteral("yyyyMMdd");
const QString kTimeFormat = QStringLiteral("HH:mm:sszzz");
const QString kDateTimeFormat = QStringLiteral("yyyyMMdd'T'HH:mm:sszzz");

QString numberText(double value) {
  // The shortest text that reads back as the same double, always with "." whatever the locale.
  return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Expects a value that is neither empty nor null; dataPacketToXml leaves those out before calling.
// The column type decides the form, not the kind the variant happens to hold.
QString valueText(const Variant& value, FieldType type) {
  switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: return QString::number(value.toInt64());
    case FieldType::Float: return numberText(value.toDouble());
    case FieldType::Currency:
    case FieldType::BCD: {
      // units counts ten-thousandths: -12500 gives whole -1 and part 2500, and the text becomes
      // "-1" and then "-1.25" once the trailing zeros are cut.
      const Currency c = value.toCurrency();
      const std::int64_t whole = c.units / 10000;
      const std::int64_t part = std::llabs(c.units % 10000);
      QString text = QString::number(std::llabs(whole));
      // The sign comes from units, because whole is 0 for an amount such as -5000 units and would
      // lose the minus of -0.5.
      if (c.units < 0) text.prepend(QLatin1Char('-'));
      if (part != 0) {
        // Padding to four digits must come before the zeros are cut: 50 becomes 0050 and then 005,
        // where the bare number would read as 5 tenths.
        QString decimals = QStringLiteral("%1").arg(part, 4, 10, QLatin1Char('0'));
        while (decimals.endsWith(QLatin1Char('0'))) decimals.chop(1);
        text += QLatin1Char('.') + decimals;
      }
      return text;
    }
    case FieldType::Boolean: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case FieldType::Date: return value.toDateTime().date().toString(kDateFormat);
    case FieldType::Time: return value.toDateTime().time().toString(kTimeFormat);
    case FieldType::DateTime: return value.toDateTime().toString(kDateTimeFormat);
    case FieldType::Memo:
    // Base64 keeps line breaks and control characters out of the attribute, where XML would
    // normalise or refuse them.
    case FieldType::FmtMemo: return QString::fromLatin1(value.toString().toUtf8().toBase64());
    case FieldType::Blob:
    case FieldType::Graphic: return QString::fromLatin1(value.toBytes().toBase64());
    default: return value.toString();
  }
}

// Does not return, so callers can use the value straight after their check. Both texts go into one
// arg call, which keeps a "%2" inside the value from being taken for a placeholder.
[[noreturn]] void badValue(const QString& column, const QString& text) {
  databaseError(
      QStringLiteral("Paquete de datos XML: el valor '%1' no es válido para la columna %2").arg(text, column));
}

Currency currencyOf(const QString& column, const QString& text) {
  bool ok = false;
  // Converting the whole text first rejects anything that is not a number, so the digit handling
  // below can rely on its form.
  const double number = text.toDouble(&ok);
  if (!ok) badValue(column, text);
  // Read by digits so that four decimals come back exactly.
  const qsizetype dot = text.indexOf(QLatin1Char('.'));
  // An exponent rules out cutting at the point: 1.5e3 would split into 1 and "5e3". Such texts,
  // and whole numbers, use the double.
  if (dot < 0 || text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) return Currency::fromDouble(number);
  // Digits after the fourth are dropped, not rounded: 12.34567 keeps 3456 and gives 123456 units.
  QString decimals = text.mid(dot + 1).left(4);
  while (decimals.size() < 4) decimals += QLatin1Char('0');
  // The sign is read from the text since the whole part of -0.5 is 0. The units are put together
  // as a positive 5000 and negated at the end.
  const bool negative = text.startsWith(QLatin1Char('-'));
  const QString wholeText = text.left(dot);
  const std::int64_t whole = std::llabs(wholeText.toLongLong());
  const std::int64_t units = whole * 10000 + decimals.toLongLong();
  return Currency{negative ? -units : units};
}

// Gives a variant of the column's own kind or raises through badValue. Nulls do not arrive here,
// as they have no attribute; an empty text is a valid String but is refused for a number or a
// date.
Variant readValue(const QString& column, const QString& text, FieldType type) {
  bool ok = true;
  switch (type) {
    case FieldType::SmallInt: {
      const int v = text.toInt(&ok);
      // toInt accepts the 32-bit range, so the limits must be checked before the cast: 40000 would
      // turn into -25536.
      if (!ok || v < -32768 || v > 32767) badValue(column, text);
      return Variant(static_cast<std::int16_t>(v));
    }
    case FieldType::Integer: {
      const std::int32_t v = text.toInt(&ok);
      if (!ok) badValue(column, text);
      return Variant(v);
    }
    case FieldType::LargeInt: {
      const std::int64_t v = text.toLongLong(&ok);
      if (!ok) badValue(column, text);
      return Variant(v);
    }
    case FieldType::Float: {
      const double v = text.toDouble(&ok);
      if (!ok) badValue(column, text);
      return Variant(v);
    }
    case FieldType::Currency:
    case FieldType::BCD: return Variant(currencyOf(column, text));
    case FieldType::Boolean:
      if (text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0) return Variant(true);
      if (text.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) return Variant(false);
      // Ends the case without a break, because badValue does not return.
      badValue(column, text);
    case FieldType::Date: {
      const QDate d = QDate::fromString(text, kDateFormat);
      if (!d.isValid()) badValue(column, text);
      return Variant(d);
    }
    case FieldType::Time: {
      const QTime t = QTime::fromString(text, kTimeFormat);
      if (!t.isValid()) badValue(column, text);
      // The variant holds a time as a date-time, so a day has to be supplied. valueText writes the
      // time part alone, and this day does not reach the XML.
      return Variant(QDateTime(QDate(1899, 12, 30), t));
    }
    case FieldType::DateTime: {
      const QDateTime dt = QDateTime::fromString(text, kDateTimeFormat);
      if (!dt.isValid()) badValue(column, text);
      return Variant(dt);
    }
    case FieldType::Memo:
    case FieldType::FmtMemo: {
      // By default the decoder skips characters outside the alphabet, and a damaged memo would
      // load as different text. The abort option turns that into an error.
      const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      if (!decoded) badValue(column, text.left(20));
      return Variant(QString::fromUtf8(*decoded));
    }
    case FieldType::Blob:
    case FieldType::Graphic: {
      const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
      // The text may be very long, so the message quotes its first 20 characters.
      if (!decoded) badValue(column, text.left(20));
      return Variant(*decoded);
    }
    default: return Variant(text);
  }
}

}  // namespace

// Column names double as attribute names of the rows, so they must be valid XML names and differ
// from one another.
QByteArray dataPacketToXml(const DataPacket& packet) {
  QByteArray out;
  QXmlStreamWriter xml(&out);
  xml.writeStartDocument(QStringLiteral("1.0"), true);
  xml.writeStartElement(QStringLiteral("DATAPACKET"));
  xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
  xml.writeStartElement(QStringLiteral("METADATA"));
  xml.writeStartElement(QStringLiteral("FIELDS"));
  for (const FieldDef& def : packet.fields) {
    const XmlType type = xmlTypeOf(def.type);
    xml.writeStartElement(QStringLiteral("FIELD"));
    xml.writeAttribute(QStringLiteral("attrname"), def.name);
    xml.writeAttribute(QStringLiteral("fieldtype"), QString::fromLatin1(type.fieldType));
    if (def.required) xml.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
    if (def.readOnly) xml.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
    if (type.subType) xml.writeAttribute(QStringLiteral("SUBTYPE"), QString::fromLatin1(type.subType));
    if (def.type == FieldType::BCD) xml.writeAttribute(QStringLiteral("DECIMALS"), QString::number(4));
    if (def.size > 0 && (def.type == FieldType::String || def.type == FieldType::FixedChar ||
                         def.type == FieldType::WideString || def.type == FieldType::BCD)) {
      // The format counts a wide string's width in bytes.
      const int width = def.type == FieldType::WideString ? def.size * 2 : def.size;
      xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(width));
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();  // FIELDS
  QStringList keys;
  // Key columns are written as positions counted from 1, worked out from the element's address in
  // the vector. The loop variable must stay a reference for that. A key on the first and third
  // columns gives "1 3".
  for (const FieldDef& def : packet.fields)
    if (def.inKey) keys << QString::number(&def - packet.fields.data() + 1);
  xml.writeStartElement(QStringLiteral("PARAMS"));
  if (!keys.isEmpty()) xml.writeAttribute(QStringLiteral("PRIMARY_KEY"), keys.join(QLatin1Char(' ')));
  xml.writeEndElement();
  xml.writeEndElement();  // METADATA
  xml.writeStartElement(QStringLiteral("ROWDATA"));
  for (const std::vector<Variant>& row : packet.rows) {
    xml.writeStartElement(QStringLiteral("ROW"));
    // A row shorter than the column list is written as far as it goes; the remaining columns load
    // as null.
    for (std::size_t c = 0; c < packet.fields.size() && c < row.size(); ++c) {
      // Empty and null both go without an attribute, so an empty variant comes back as null.
      if (row[c].isEmptyOrNull()) continue;
      xml.writeAttribute(packet.fields[c].name, valueText(row[c], packet.fields[c].type));
    }
    xml.writeEndElement();
  }
  xml.writeEndElement();  // ROWDATA
  xml.writeEndElement();  // DATAPACKET
  xml.writeEndDocument();
  return out;
}

DataPacket dataPacketFromXml(const QByteArray& text) {
  DataPacket packet;
  QXmlStreamReader xml(text);
  bool sawPacket = false;
  // atEnd() also turns true after an XML error, which ends the loop and leaves the report to the
  // check below it.
  while (!xml.atEnd()) {
    if (!xml.readNext() || xml.tokenType() != QXmlStreamReader::StartElement) continue;
    const QStringView name = xml.name();
    if (name == u"DATAPACKET") {
      sawPacket = true;
    } else if (name == u"FIELD" && sawPacket) {
      const QXmlStreamAttributes a = xml.attributes();
      FieldDef def;
      def.name = a.value(QStringLiteral("attrname")).toString();
      def.type =
          fieldTypeOf(a.value(QStringLiteral("fieldtype")).toString(), a.value(QStringLiteral("SUBTYPE")).toString());
      if (def.name.isEmpty() || def.type == FieldType::Unknown) {
        databaseError(QStringLiteral("Paquete de datos XML: columna sin nombre o de tipo desconocido"));
      }
      def.size = a.value(QStringLiteral("WIDTH")).toInt();
      // Reverses the doubling done on writing: a width of 40 bytes gives a size of 20. A missing
      // width has been read as 0.
      if (def.type == FieldType::WideString) def.size /= 2;
      def.required = a.value(QStringLiteral("required")) == u"true";
      def.readOnly = a.value(QStringLiteral("readonly")) == u"true";
      packet.fields.push_back(def);
    } else if (name == u"PARAMS" && sawPacket) {
      const QStringList keys =
          xml.attributes().value(QStringLiteral("PRIMARY_KEY")).toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      for (const QString& key : keys) {
        // Back to counting from 0. A key that is not a number gives 0 - 1 = -1 and is passed over,
        // as is a position past the last column.
        const int index = key.toInt() - 1;
        if (index >= 0 && index < static_cast<int>(packet.fields.size()))
          packet.fields[static_cast<std::size_t>(index)].inKey = true;
      }
    } else if (name == u"ROW" && sawPacket) {
      // Starting with nulls gives the columns without an attribute their value. The row is sized
      // by the columns read so far.
      std::vector<Variant> row(packet.fields.size(), Variant::null());
      for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        for (std::size_t c = 0; c < packet.fields.size(); ++c) {
          // Names are compared with their case, and an attribute that fits no column is ignored.
          if (packet.fields[c].name == attribute.name()) {
            row[c] = readValue(packet.fields[c].name, attribute.value().toString(), packet.fields[c].type);
            break;
          }
        }
      }
      packet.rows.push_back(std::move(row));
    }
  }
  // Well-formed XML without a DATAPACKET element is refused too. Rows read before an error are
  // discarded with the packet.
  if (xml.hasError() || !sawPacket) {
    databaseError(QStringLiteral("El texto no es un paquete de datos XML: %1").arg(xml.errorString()));
  }
  return packet;
}

// QSaveFile writes to a temporary file that replaces the target in commit(), so a failure on the
// way leaves an earlier file of that name as it was.
void saveToXmlFile(const ClientDataSet& dataSet, const QString& fileName) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly) || file.write(dataPacketToXml(dataSet.packet())) < 0 || !file.commit()) {
    databaseError(QStringLiteral("No fue posible escribir el archivo %1: %2").arg(fileName, file.errorString()));
  }
}

void loadFromXmlFile(ClientDataSet& dataSet, const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    databaseError(QStringLiteral("No fue posible leer el archivo %1: %2").arg(fileName, file.errorString()));
  }
  // The text is parsed in full before loadPacket is called, so a bad file raises while the dataset
  // still has its former content.
  dataSet.loadPacket(dataPacketFromXml(file.readAll()));
}

}  // namespace zentio::db
