#pragma once

#include <QString>
#include <initializer_list>

namespace common {

// Turns a wanted output path into one that names no existing file by
// inserting "(1)", "(2)", ... before the extension of the last path
// component. Folders do not count as taken; a name whose output is being
// written under its temporary name does; the first free number wins.
QString MakeUniqueFileName(const QString& path);

// Splits a "/" path into stem and extension: the extension is the text of the
// last path component from its last period on, empty when it has none.
struct StemAndExtension {
  QString stem;
  QString extension;
};
StemAndExtension SplitExtension(const QString& path);

// The file-name part of a "/" path: the text after its last "/".
QString FileNamePart(const QString& path);

// `path` with its extension (as SplitExtension finds it) replaced by
// `extension`, which is appended when the path has none.
QString ReplaceExtension(const QString& path, const QString& extension);

// Appends "/" unless the text already ends with one.
QString WithTrailingDelimiter(const QString& folder);

// Whether the extension of `path` (as SplitExtension finds it) is one of
// `extensions`, given in capitals with their period. Only ASCII letters are
// compared without case, so a full-width "ＶＯＢ" never passes for ".VOB".
// A name without a period has no extension and never passes.
bool HasExtension(const QString& path, std::initializer_list<const char*> extensions);

// The files each program takes from a dialog or a drop: DVD video objects
// (".VOB") and the editor's source videos (".avi", ".wmv", ".mpg", ".mpeg"),
// any case. Folders are judged by name alike.
bool HasVobExtension(const QString& path);
bool IsAcceptedDropName(const QString& path);

}  // namespace common
