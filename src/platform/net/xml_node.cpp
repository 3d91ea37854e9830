/*
 * Scans the direct children in order; the pointer aims into children, so adding may invalidate it.
 */
#include "net/xml_node.h"

namespace zentio::net {

const XmlNode* XmlNode::child(const QString& localName) const {
  for (const XmlNode& c : children)
    if (c.tag.name == localName) return &c;
  return nullptr;
}

}  // namespace zentio::net
