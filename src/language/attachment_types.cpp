/*
 * Converts the attachment messages between structs and XML elements. Each toXml chains calls on a
 * Writer, and each fromXml passes the same member names to a Reader, so a name changed in one half
 * must change in the other. Nested objects go through the same functions again: Writer::object
 * calls toXml, and Reader::object calls readXml, which calls fromXml. Members are written in
 * alphabetical order, the default order of data contracts, and a new member should keep to it.
 */
#include "language/attachment_types.h"

#include <array>
#include <limits>
#include <utility>

namespace zentio::language {

namespace {

const QString& dataContractNs() {
  static const QString ns = QString::fromLatin1(kAttachmentDataContractNs);
  return ns;
}

const QString& mtomNs() {
  static const QString ns = QString::fromLatin1(kMtomServiceNs);
  return ns;
}

// Writes the members of one element, each qualified with the element type's namespace.
class Writer {
 public:
  // The element itself takes the caller's namespace and name, its members take memberNs; that is
  // how a key type can be written under an argument name such as P_KEY_FILE.
  Writer(const QString& ns, const QString& name, QString memberNs) : node_(ns, name), memberNs_(std::move(memberNs)) {}

  // OptInt converts to the 64-bit optional, so both integer widths come through here. The optional
  // is tested, not the number, so a present 0 is written.
  Writer& integer(const char* name, const std::optional<std::int64_t>& value) {
    if (value) node_.add(net::XmlNode(memberNs_, QString::fromLatin1(name), QString::number(*value)));
    return *this;
  }
  Writer& text(const char* name, const OptText& value) {
    net::XmlNode& member = node_.add(net::XmlNode(memberNs_, QString::fromLatin1(name), value.value_or(QString())));
    // nil follows the optional, not the text: a present empty string goes out as an empty element,
    // not as nil.
    member.nil = !value;
    return *this;
  }
  Writer& bytes(const char* name, const OptBytes& value) {
    net::XmlNode& member = node_.add(
        net::XmlNode(memberNs_, QString::fromLatin1(name), value ? QString::fromLatin1(value->toBase64()) : QString()));
    member.nil = !value;
    return *this;
  }
  template <typename T>
  Writer& object(const char* name, const std::optional<T>& value) {
    // The nested element is named in the outer type's namespace, while toXml gives its members
    // their own: InfoFile is in the service's namespace and the EMPRESA inside it in the
    // data-contract one.
    if (value) node_.add(toXml(*value, memberNs_, QString::fromLatin1(name)));
    return *this;
  }
  Writer& option(const char* name, const std::optional<T_OPTIONS>& value) {
    if (value) node_.add(net::XmlNode(memberNs_, QString::fromLatin1(name), optionName(*value)));
    return *this;
  }
  // Moves the node out, so it must be the last call on a Writer.
  net::XmlNode done() { return std::move(node_); }

 private:
  net::XmlNode node_;
  QString memberNs_;
};

// Reads members by local name; what is missing, nil or not a value of its type stays absent.
class Reader {
 public:
  // Keeps a reference, so the node must outlive the Reader; each fromXml uses its Reader only
  // within its own body.
  explicit Reader(const net::XmlNode& node) : node_(node) {}

  template <typename Int>
  void integer(const char* name, std::optional<Int>& value) const {
    // Clearing first keeps a reused struct from holding the value of an earlier message.
    value.reset();
    const net::XmlNode* member = present(name);
    if (!member) return;
    bool ok = false;
    const qlonglong number = member->text.trimmed().toLongLong(&ok);
    // The range is tested on the 64-bit number before the cast: 3000000000 is above 2147483647, so
    // an OptInt stays absent, while the 64-bit IDENTIFICACION_EMPLEADO takes it.
    if (ok && number >= std::numeric_limits<Int>::min() && number <= std::numeric_limits<Int>::max()) {
      value = static_cast<Int>(number);
    }
  }
  void text(const char* name, OptText& value) const {
    value.reset();
    // Text is kept as it stands, unlike numbers, bytes and options, which are trimmed before they
    // are decoded.
    if (const net::XmlNode* member = present(name)) value = member->text;
  }
  void bytes(const char* name, OptBytes& value) const {
    value.reset();
    if (const net::XmlNode* member = present(name)) value = QByteArray::fromBase64(member->text.trimmed().toLatin1());
  }
  template <typename T>
  void object(const char* name, std::optional<T>& value) const {
    // No call to present is needed: readXml turns a missing or nil element into nullopt, and the
    // assignment replaces the old value.
    value = readXml<T>(node_.child(QString::fromLatin1(name)));
  }
  void option(const char* name, std::optional<T_OPTIONS>& value) const {
    value.reset();
    if (const net::XmlNode* member = present(name)) value = optionOf(member->text.trimmed());
  }

 private:
  const net::XmlNode* present(const char* name) const {
    const net::XmlNode* member = node_.child(QString::fromLatin1(name));
    return member && !member->nil ? member : nullptr;
  }

  const net::XmlNode& node_;
};

// Serves both directions. A new T_OPTIONS value needs a row here and a larger array size; without
// the row the code still compiles, but optionName returns a null string and optionOf does not
// recognize the name.
constexpr std::array<std::pair<T_OPTIONS, const char*>, 7> kOptions = {{
    {T_OPTIONS::SaveAll, "SaveAll"},
    {T_OPTIONS::SaveToData, "SaveToData"},
    {T_OPTIONS::SaveToDataFile, "SaveToDataFile"},
    {T_OPTIONS::SaveToDataService, "SaveToDataService"},
    {T_OPTIONS::SaveToFile, "SaveToFile"},
    {T_OPTIONS::SaveToFileService, "SaveToFileService"},
    {T_OPTIONS::SaveToService, "SaveToService"},
}};

}  // namespace

QString optionName(T_OPTIONS option) {
  for (const auto& [value, name] : kOptions) {
    if (value == option) return QString::fromLatin1(name);
  }
  return {};
}

// The whole name must match, case included: "SaveToFile" is found, "savetofile" gives nullopt.
std::optional<T_OPTIONS> optionOf(const QString& name) {
  for (const auto& [value, text] : kOptions) {
    if (name == QLatin1String(text)) return value;
  }
  return std::nullopt;
}

// With CODIGO_SALIDA 0 and no description, the element holds CODIGO_SALIDA with the text "0" and a
// nil DESCRIPCION_SALIDA.
net::XmlNode toXml(const T_SALIDA& v, const QString& ns, const QString& name) {
  return Writer(ns, name, dataContractNs())
      .integer("CODIGO_SALIDA", v.CODIGO_SALIDA)
      .text("DESCRIPCION_SALIDA", v.DESCRIPCION_SALIDA)
      .done();
}

net::XmlNode toXml(const T_KEY_HEADER_ATACHMENT& v, const QString& ns, const QString& name) {
  return Writer(ns, name, dataContractNs()).integer("EMPRESA", v.EMPRESA).text("GUID", v.GUID).done();
}

net::XmlNode toXml(const T_KEY_DETAIL_ATACHMENT& v, const QString& ns, const QString& name) {
  return Writer(ns, name, dataContractNs())
      .integer("DETAIL", v.DETAIL)
      .integer("EMPRESA", v.EMPRESA)
      .integer("HEADER", v.HEADER)
      .done();
}

net::XmlNode toXml(const T_KEY_FILE& v, const QString& ns, const QString& name) {
  return Writer(ns, name, dataContractNs())
      .integer("CODIGO_EMPLEADO", v.CODIGO_EMPLEADO)
      .integer("CODIGO_EMPRESA", v.CODIGO_EMPRESA)
      .text("CODIGO_PROGRAMA", v.CODIGO_PROGRAMA)
      .integer("IDFLUJO", v.IDFLUJO)
      .integer("REGISTRO", v.REGISTRO)
      .done();
}

net::XmlNode toXml(const T_FILE_DATABASE& v, const QString& ns, const QString& name) {
  return Writer(ns, name, dataContractNs())
      .integer("EMPRESA", v.EMPRESA)
      .text("FILE", v.FILE)
      .text("GUID", v.GUID)
      .text("LLAVE", v.LLAVE)
      .text("PROGRAMA", v.PROGRAMA)
      .text("TABLA", v.TABLA)
      .integer("Tipo", v.Tipo)
      .done();
}

// Both dates are plain texts here and are passed on without being parsed or checked.
net::XmlNode toXml(const T_INFO_FILE& v, const QString& ns, const QString& name) {
  return Writer(ns, name, dataContractNs())
      .integer("CODIGO_EMPRESA", v.CODIGO_EMPRESA)
      .text("CODIGO_MODULO", v.CODIGO_MODULO)
      .text("CODIGO_PROGRAMA", v.CODIGO_PROGRAMA)
      .text("EXTENSION", v.EXTENSION)
      .text("FECHA_DIGITALIZACION", v.FECHA_DIGITALIZACION)
      .text("FECHA_PRODUCCION", v.FECHA_PRODUCCION)
      .integer("IDENTIFICACION_EMPLEADO", v.IDENTIFICACION_EMPLEADO)
      .text("IP", v.IP)
      .text("MAQUINA", v.MAQUINA)
      .text("NOMBRE_ARCHIVO", v.NOMBRE_ARCHIVO)
      .text("NOMBRE_PRESENTACION", v.NOMBRE_PRESENTACION)
      .integer("NUMERO_FOLIOS", v.NUMERO_FOLIOS)
      .integer("REGISTRO", v.REGISTRO)
      .integer("TIPO_DOCUMENTO", v.TIPO_DOCUMENTO)
      .text("USUARIO", v.USUARIO)
      .done();
}

// InfoFile is a T_FILE_DATABASE here but a T_INFO_FILE in ObjectFileSOAP; the compiler picks toXml
// by that type. With nothing set, the element still holds a nil ObjectFile.
net::XmlNode toXml(const ObjectFileMTOM& v, const QString& ns, const QString& name) {
  return Writer(ns, name, mtomNs())
      .object("InfoFile", v.InfoFile)
      .object("InfoMessage", v.InfoMessage)
      .bytes("ObjectFile", v.ObjectFile)
      .done();
}

net::XmlNode toXml(const ObjectFileSOAP& v, const QString& ns, const QString& name) {
  return Writer(ns, name, mtomNs())
      .object("InfoFile", v.InfoFile)
      .object("InfoMessage", v.InfoMessage)
      .bytes("ObjectFile", v.ObjectFile)
      .option("OptionsFile", v.OptionsFile)
      .done();
}

// Does not look at node.nil; readXml tests that before it calls. Each member is overwritten, so
// the old content of v is lost.
void fromXml(const net::XmlNode& node, T_SALIDA& v) {
  const Reader r(node);
  r.integer("CODIGO_SALIDA", v.CODIGO_SALIDA);
  r.text("DESCRIPCION_SALIDA", v.DESCRIPCION_SALIDA);
}

void fromXml(const net::XmlNode& node, T_KEY_HEADER_ATACHMENT& v) {
  const Reader r(node);
  r.integer("EMPRESA", v.EMPRESA);
  r.text("GUID", v.GUID);
}

void fromXml(const net::XmlNode& node, T_KEY_DETAIL_ATACHMENT& v) {
  const Reader r(node);
  r.integer("DETAIL", v.DETAIL);
  r.integer("EMPRESA", v.EMPRESA);
  r.integer("HEADER", v.HEADER);
}

void fromXml(const net::XmlNode& node, T_KEY_FILE& v) {
  const Reader r(node);
  r.integer("CODIGO_EMPLEADO", v.CODIGO_EMPLEADO);
  r.integer("CODIGO_EMPRESA", v.CODIGO_EMPRESA);
  r.text("CODIGO_PROGRAMA", v.CODIGO_PROGRAMA);
  r.integer("IDFLUJO", v.IDFLUJO);
  r.integer("REGISTRO", v.REGISTRO);
}

void fromXml(const net::XmlNode& node, T_FILE_DATABASE& v) {
  const Reader r(node);
  r.integer("EMPRESA", v.EMPRESA);
  r.text("FILE", v.FILE);
  r.text("GUID", v.GUID);
  r.text("LLAVE", v.LLAVE);
  r.text("PROGRAMA", v.PROGRAMA);
  r.text("TABLA", v.TABLA);
  r.integer("Tipo", v.Tipo);
}

void fromXml(const net::XmlNode& node, T_INFO_FILE& v) {
  const Reader r(node);
  r.integer("CODIGO_EMPRESA", v.CODIGO_EMPRESA);
  r.text("CODIGO_MODULO", v.CODIGO_MODULO);
  r.text("CODIGO_PROGRAMA", v.CODIGO_PROGRAMA);
  r.text("EXTENSION", v.EXTENSION);
  r.text("FECHA_DIGITALIZACION", v.FECHA_DIGITALIZACION);
  r.text("FECHA_PRODUCCION", v.FECHA_PRODUCCION);
  r.integer("IDENTIFICACION_EMPLEADO", v.IDENTIFICACION_EMPLEADO);
  r.text("IP", v.IP);
  r.text("MAQUINA", v.MAQUINA);
  r.text("NOMBRE_ARCHIVO", v.NOMBRE_ARCHIVO);
  r.text("NOMBRE_PRESENTACION", v.NOMBRE_PRESENTACION);
  r.integer("NUMERO_FOLIOS", v.NUMERO_FOLIOS);
  r.integer("REGISTRO", v.REGISTRO);
  r.integer("TIPO_DOCUMENTO", v.TIPO_DOCUMENTO);
  r.text("USUARIO", v.USUARIO);
}

void fromXml(const net::XmlNode& node, ObjectFileMTOM& v) {
  const Reader r(node);
  r.object("InfoFile", v.InfoFile);
  r.object("InfoMessage", v.InfoMessage);
  r.bytes("ObjectFile", v.ObjectFile);
}

// An OptionsFile with an unknown name becomes absent, and the rest of the message is still read.
void fromXml(const net::XmlNode& node, ObjectFileSOAP& v) {
  const Reader r(node);
  r.object("InfoFile", v.InfoFile);
  r.object("InfoMessage", v.InfoMessage);
  r.bytes("ObjectFile", v.ObjectFile);
  r.option("OptionsFile", v.OptionsFile);
}

}  // namespace zentio::language
