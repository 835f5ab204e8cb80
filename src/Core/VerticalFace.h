// Faces of vertical writing. A leading "@" names a face's vertical form; the
// layout draws that form from the face itself, so every face has one here and
// the mark stands for a way of writing rather than for a font to look up.
#pragma once

#include <string>
#include <string_view>

// A face name the layout files can store: Shift-JIS can hold it and it fits
// their face field (31 bytes).
bool IsStorableFaceName(std::string_view face);

bool IsVerticalFaceName(std::string_view face);
// The face without its vertical mark.
std::string PlainFaceName(std::string_view face);
// The vertical form of the face; the face unchanged when it is empty, already
// marked, or would no longer fit the files' face field with the mark.
std::string VerticalFaceName(std::string_view face);
