#pragma once

// The client dataset's own XML data packet, as the suite's client datasets save it and load it back: the column
// metadata under METADATA/FIELDS and one ROW element per record, each value an attribute (a null value has none).
// Dates are written "yyyymmdd", times "hh:nn:sszzz", date-times "yyyymmddThh:nn:sszzz"; memos and blobs are
// bin.hex fields holding base64 text, as the format has always done.

#include "db/data_packet.h"

#include <QByteArray>
#include <QString>

namespace zentio::db {

class ClientDataSet;

QByteArray dataPacketToXml(const DataPacket& packet);
// Raises EDatabaseError for a text that is no data packet or a value that does not fit its column.
DataPacket dataPacketFromXml(const QByteArray& xml);

// The dataset's records (its stored columns) to a file, and a file back as the dataset's content. Both raise
// EDatabaseError naming the file when it cannot be written or read.
void saveToXmlFile(const ClientDataSet& dataSet, const QString& fileName);
void loadFromXmlFile(ClientDataSet& dataSet, const QString& fileName);

}  // namespace zentio::db
