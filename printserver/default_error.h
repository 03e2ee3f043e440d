#pragma once
// The print server's application title and its default error box, which shows what no
// window caught.
#include <QString>
#include <exception>

#include "common/default_error.h"

namespace brinly {

// The title of the print server as the user sees it, the same as the document viewer's: the
// caption of the default error box and the tray's tool tip. It is no window title, so it is not
// Qt's application display name.
inline const QString kApplicationTitle = QStringLiteral("Просмотр ЭД");

using ::DefaultErrorText;
// The error box with the exception's message under the print server's title.
void ShowDefaultError(const std::exception& e);

}  // namespace brinly
