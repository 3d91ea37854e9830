#pragma once

// The messages of the suite's attachment file service (two generations: IMTOMServiceManager and
// IHTTPRIOServiceManager): its complex types, written into and read from SOAP elements. Integers are optional
// (an absent one is omitted); texts and bytes are optional and nillable (an absent one is written as nil). A
// member that a message lacks, that is nil or that it does not know reads as absent; unknown members are passed
// over.

#include "net/xml_node.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace zentio::language {

inline constexpr char kMtomServiceNs[] = "Nortaveil.MTOM.Documentation";
inline constexpr char kHttpRioServiceNs[] = "Nortaveil.HTTPRIO.Documentation";
inline constexpr char kAttachmentDataContractNs[] = "http://schemas.datacontract.org/2004/07/MTOMServiceManager";

using OptInt = std::optional<std::int32_t>;
using OptText = std::optional<QString>;
using OptBytes = std::optional<QByteArray>;

struct T_SALIDA {
  OptInt CODIGO_SALIDA;
  OptText DESCRIPCION_SALIDA;
  bool operator==(const T_SALIDA&) const = default;
};

struct T_KEY_HEADER_ATACHMENT {
  OptInt EMPRESA;
  OptText GUID;
  bool operator==(const T_KEY_HEADER_ATACHMENT&) const = default;
};

struct T_KEY_DETAIL_ATACHMENT {
  OptInt DETAIL;
  OptInt EMPRESA;
  OptInt HEADER;
  bool operator==(const T_KEY_DETAIL_ATACHMENT&) const = default;
};

struct T_KEY_FILE {
  OptInt CODIGO_EMPLEADO;
  OptInt CODIGO_EMPRESA;
  OptText CODIGO_PROGRAMA;
  OptInt IDFLUJO;
  OptInt REGISTRO;
  bool operator==(const T_KEY_FILE&) const = default;
};

struct T_FILE_DATABASE {
  OptInt EMPRESA;
  OptText FILE;
  OptText GUID;
  OptText LLAVE;
  OptText PROGRAMA;
  OptText TABLA;
  OptInt Tipo;
  bool operator==(const T_FILE_DATABASE&) const = default;
};

struct T_INFO_FILE {
  OptInt CODIGO_EMPRESA;
  OptText CODIGO_MODULO;
  OptText CODIGO_PROGRAMA;
  OptText EXTENSION;
  OptText FECHA_DIGITALIZACION;
  OptText FECHA_PRODUCCION;
  std::optional<std::int64_t> IDENTIFICACION_EMPLEADO;
  OptText IP;
  OptText MAQUINA;
  OptText NOMBRE_ARCHIVO;
  OptText NOMBRE_PRESENTACION;
  OptInt NUMERO_FOLIOS;
  OptInt REGISTRO;
  OptInt TIPO_DOCUMENTO;
  OptText USUARIO;
  bool operator==(const T_INFO_FILE&) const = default;
};

enum class T_OPTIONS {
  SaveAll,
  SaveToData,
  SaveToDataFile,
  SaveToDataService,
  SaveToFile,
  SaveToFileService,
  SaveToService
};
QString optionName(T_OPTIONS option);
std::optional<T_OPTIONS> optionOf(const QString& name);

struct ObjectFileMTOM {
  std::optional<T_FILE_DATABASE> InfoFile;
  std::optional<T_SALIDA> InfoMessage;
  OptBytes ObjectFile;
  bool operator==(const ObjectFileMTOM&) const = default;
};

struct ObjectFileSOAP {
  std::optional<T_INFO_FILE> InfoFile;
  std::optional<T_SALIDA> InfoMessage;
  OptBytes ObjectFile;
  std::optional<T_OPTIONS> OptionsFile;
  bool operator==(const ObjectFileSOAP&) const = default;
};

// An element of the type named `name` in `ns`; its members are qualified with the type's own namespace (the
// data-contract one, or the service's for the two file objects).
net::XmlNode toXml(const T_SALIDA& value, const QString& ns, const QString& name);
net::XmlNode toXml(const T_KEY_HEADER_ATACHMENT& value, const QString& ns, const QString& name);
net::XmlNode toXml(const T_KEY_DETAIL_ATACHMENT& value, const QString& ns, const QString& name);
net::XmlNode toXml(const T_KEY_FILE& value, const QString& ns, const QString& name);
net::XmlNode toXml(const T_FILE_DATABASE& value, const QString& ns, const QString& name);
net::XmlNode toXml(const T_INFO_FILE& value, const QString& ns, const QString& name);
net::XmlNode toXml(const ObjectFileMTOM& value, const QString& ns, const QString& name);
net::XmlNode toXml(const ObjectFileSOAP& value, const QString& ns, const QString& name);

// Reading: a nil element reads as no value at all (nullopt), any other as the type with what it carries.
void fromXml(const net::XmlNode& node, T_SALIDA& value);
void fromXml(const net::XmlNode& node, T_KEY_HEADER_ATACHMENT& value);
void fromXml(const net::XmlNode& node, T_KEY_DETAIL_ATACHMENT& value);
void fromXml(const net::XmlNode& node, T_KEY_FILE& value);
void fromXml(const net::XmlNode& node, T_FILE_DATABASE& value);
void fromXml(const net::XmlNode& node, T_INFO_FILE& value);
void fromXml(const net::XmlNode& node, ObjectFileMTOM& value);
void fromXml(const net::XmlNode& node, ObjectFileSOAP& value);

template <typename T>
std::optional<T> readXml(const net::XmlNode* node) {
  if (!node || node->nil) return std::nullopt;
  T value;
  fromXml(*node, value);
  return value;
}

}  // namespace zentio::language
