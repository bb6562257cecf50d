// SPDX-License-Identifier: MIT
// Text between the window's Unicode strings and the engine's 8-bit text.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <string_view>

#include "script/scanner/encoding.h"

// The source a typed text runs as: typographic symbols in the language's
// spelling, then Latin-1 (which turns anything else outside it into "?").
inline std::string sourceOf(const QString& typed) {
  const QByteArray utf8 = typed.toUtf8();
  return script::toSource(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

// The engine's text (names, results, messages) as the window shows it.
inline QString fromEngine(std::string_view text) { return QString::fromLatin1(text.data(), qsizetype(text.size())); }
