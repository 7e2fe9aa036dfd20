#pragma once
// The one crossing between the core's texts (UTF-8 in std::string) and Qt's QString.
#include <QString>
#include <string>
#include <string_view>

#include "text/escape_controls.h"

namespace quillmora {

/// A core text as Qt shows it. Invalid UTF-8 bytes become U+FFFD; nothing fails.
inline QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A name or message as the user is shown it: control characters escaped (EscapeControls), then as ToQString.
inline QString ToShownQString(std::string_view text) { return ToQString(EscapeControls(text)); }

/// A field's text as the core takes it, in UTF-8. Nothing fails.
inline std::string ToUtf8(const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<size_t>(utf8.size()));
}

}  // namespace quillmora
