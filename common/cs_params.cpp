#include "common/cs_params.h"

#include <QBuffer>

// The XML form is read and written by the XML services; until they are in place the block
// keeps its defaults.
bool TCSParams::LoadFromBuffer(const char*, qint64) { return true; }

void TCSParams::SaveToStream(QIODevice& stream) const { stream.write(ToXml()); }

QByteArray TCSParams::ToXml() const { return {}; }
