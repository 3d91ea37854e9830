#pragma once

// One element of a SOAP message body: namespace, local name, text or child elements, the xsi:nil flag and the
// xsi:type of a value inside an any-type array. Messages are small, so a tree of values is all they need.

#include <QString>

#include <vector>

namespace zentio::net {

inline constexpr char kXmlSchemaNs[] = "http://www.w3.org/2001/XMLSchema";
inline constexpr char kXmlSchemaInstanceNs[] = "http://www.w3.org/2001/XMLSchema-instance";

struct XmlName {
  QString ns;
  QString name;
  bool operator==(const XmlName&) const = default;
};

struct XmlNode {
  XmlName tag;
  QString text;
  bool nil = false;
  XmlName type;  // xsi:type; blank when the element carries none
  std::vector<XmlNode> children;

  XmlNode() = default;
  XmlNode(QString ns, QString name, QString value = {}) : tag{std::move(ns), std::move(name)}, text(std::move(value)) {}

  XmlNode& add(XmlNode child) { return children.emplace_back(std::move(child)); }
  // The first child of that local name, whatever its namespace (services differ in how they qualify members);
  // nullptr when there is none.
  const XmlNode* child(const QString& localName) const;
};

}  // namespace zentio::net
