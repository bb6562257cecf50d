// SPDX-License-Identifier: MIT
// A session written out for reading elsewhere: as a web page that looks as
// the console does, as Markdown, or as plain text.
#pragma once

#include <string>
#include <string_view>

#include "frontend/transcript.h"

namespace frontend {

enum class ExportFormat { Html, Markdown, Text };

// The format a file name asks for: .html or .htm, .md or .markdown (in
// any case), and plain text for anything else.
ExportFormat exportFormatFor(std::string_view path);

// The transcript in that format, UTF-8, every text whole; errors in
// `errorColor` in a web page.
std::string exported(const Transcript& transcript, ExportFormat format, std::string_view errorColor = "#ff0000");

// The colour of notes ("was: 3") on the console and in a web page: grey,
// readable on light and dark backgrounds alike.
inline constexpr char noteColor[] = "#808080";

}  // namespace frontend
