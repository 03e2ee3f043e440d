#pragma once
// The text of a failure for the user: the server's or the data layer's own words.
#include <QString>
#include <exception>

#include "data/field.h"
#include "db/error.h"

inline QString ErrorText(const std::exception& e) {
  if (const auto* d = dynamic_cast<const db::Error*>(&e)) return d->text();
  if (const auto* d = dynamic_cast<const data::DataError*>(&e)) return d->message();
  return QString::fromUtf8(e.what());
}
